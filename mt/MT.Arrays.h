#pragma once
// Two- and three-dimensional numeric arrays in caller memory to value text and back,
// and the key workers behind the Array2 / Array3 exports.
//
// Writers: an unnamed view checks the sizes and the data pointer, then the number texts
// of the elements are written straight into one value text, joined with ";," (two
// dimensions) or "|;," (three). Readers: a view named after the converter
// checks the sizes, the whole text is split and converted, then the rows are copied
// packed from the first element. Bool arrays are one byte per element; the readers of
// bool arrays are the unsigned char members.

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "utils/Utils.Array.Base.h"
#include "utils/Utils.Error.h"
#include "utils/Utils.Scrivo.h"
#include "mt/MT.Number.h"
#include "mt/MT.NumberArray.h"
#include "mt/MT.ValueText.h"

namespace Utils {
namespace String {

template <class T>
using Rows2 = std::vector<std::vector<T>>;
template <class T>
using Rows3 = std::vector<std::vector<std::vector<T>>>;

namespace ArrayDetail {

// The caller's d1 x d2 (x d3) elements as one value text: an unnamed view over them checks the
// sizes and the data pointer before any element is read, then the number texts are written
// straight into the text, items joined by the last separator, rows by the one before it, planes
// by the first.
template <class T>
std::wstring Text2(T* const data, const unsigned __int64 d1, const unsigned __int64 d2,
                   const unsigned short digits, const std::wstring& separators) {
  Utils::Array::Wrapper<T, 2> view(true, data, d1, d2);
  const T* const first = view.GetBasePointer(0);
  if (separators.size() < 2) return Vector2ToString(Rows(), separators);  // its own report
  return JoinLayout<T>(first, view.Size(), digits, Layout{d2, 0, separators[1], separators[0], 0});
}

template <class T>
std::wstring Text3(T* const data, const unsigned __int64 d1, const unsigned __int64 d2,
                   const unsigned __int64 d3, const unsigned short digits, const std::wstring& separators) {
  Utils::Array::Wrapper<T, 3> view(true, data, d1, d2, d3);
  const T* const first = view.GetBasePointer(0);
  if (separators.size() < 3) return Vector3ToString(Planes(), separators);  // its own report
  return JoinLayout<T>(first, view.Size(), digits,
                       Layout{d3, d2, separators[2], separators[1], separators[0]});
}

}  // namespace ArrayDetail

// The caller's array to value text.
template <class T, class = std::enable_if_t<!std::is_floating_point<T>::value>>
std::wstring Array2ToString(T* const data, const unsigned __int64 d1, const unsigned __int64 d2,
                            const std::wstring& separators) {
  return ArrayDetail::Text2<T>(data, d1, d2, 0, separators);
}

template <class T, class = std::enable_if_t<std::is_floating_point<T>::value>>
std::wstring Array2ToString(T* const data, const unsigned __int64 d1, const unsigned __int64 d2,
                            const unsigned short digits, const std::wstring& separators) {
  return ArrayDetail::Text2<T>(data, d1, d2, digits, separators);
}

template <class T, class = std::enable_if_t<!std::is_floating_point<T>::value>>
std::wstring Array3ToString(T* const data, const unsigned __int64 d1, const unsigned __int64 d2,
                            const unsigned __int64 d3, const std::wstring& separators) {
  return ArrayDetail::Text3<T>(data, d1, d2, d3, 0, separators);
}

template <class T, class = std::enable_if_t<std::is_floating_point<T>::value>>
std::wstring Array3ToString(T* const data, const unsigned __int64 d1, const unsigned __int64 d2,
                            const unsigned __int64 d3, const unsigned short digits,
                            const std::wstring& separators) {
  return ArrayDetail::Text3<T>(data, d1, d2, d3, digits, separators);
}

// Value text to nested elements: split, then every item converted. Returns the items. The
// items are converted as the splitter finds them, through one reused item text.
template <class T>
unsigned __int64 StringToVector2(const std::wstring& text, Rows2<T>& rows,
                                 const std::wstring& separators) {
  Rows2<T> out;
  std::wstring item;
  const unsigned __int64 count = ForEachItem2(
      text, separators, [&] { out.emplace_back(); },
      [&](const wchar_t* first, const wchar_t* last) {
        item.assign(first, last);
        out.back().push_back(StringToNumberW<T>(item));
      });
  rows.swap(out);
  return count;
}

template <class T>
unsigned __int64 StringToVector3(const std::wstring& text, Rows3<T>& planes,
                                 const std::wstring& separators) {
  Rows3<T> out;
  std::wstring item;
  const unsigned __int64 count = ForEachItem3(
      text, separators, [&] { out.emplace_back(); }, [&] { out.back().emplace_back(); },
      [&](const wchar_t* first, const wchar_t* last) {
        item.assign(first, last);
        out.back().back().push_back(StringToNumberW<T>(item));
      });
  planes.swap(out);
  return count;
}

// Value text into the caller's array, rows packed from the first element. Returns the
// number of elements written; nothing is written when any step fails.
template <class T>
unsigned __int64 StringToArray2(const std::wstring& text, T* array, const unsigned __int64 d1,
                                const unsigned __int64 d2, const std::wstring& separators) {
  const Utils::Error::Site name = SCRIVO_WHERE;
  Utils::Array::Wrapper<T, 2> view(name, true, array, d1, d2);
  Rows2<T> rows;
  StringToVector2<T>(text, rows, separators);
  return view.FillRows(rows, Utils::Array::Base<T, 2>::END_LIST2);
}

template <class T>
unsigned __int64 StringToArray3(const std::wstring& text, T* array, const unsigned __int64 d1,
                                const unsigned __int64 d2, const unsigned __int64 d3,
                                const std::wstring& separators) {
  const Utils::Error::Site name = SCRIVO_WHERE;
  Utils::Array::Wrapper<T, 3> view(name, true, array, d1, d2, d3);
  Rows3<T> planes;
  StringToVector3<T>(text, planes, separators);
  return view.FillRows(planes, Utils::Array::Base<T, 3>::END_LIST2);
}

}  // namespace String

namespace Array {

// Copies the rows (of every plane, in order) one after another into the view from the
// element at the start indices; a row is cut where the view ends and the fill stops
// there. Every row the fill reaches is checked as the block copy checks it (a row
// without items, a missing data pointer) before the first element is written.
template <class T, unsigned N>
template <class... I>
unsigned __int64 Base<T, N>::FillRows(const Rows& rows, I... start) {
  static_assert(AllU64<I...>::value, "Utils::Array::Base::FillRows: indices are unsigned __int64");
  std::vector<unsigned __int64> indexes;
  ReadIndexes(std::vector<unsigned __int64>{start..., END_LIST2}, indexes);
  const unsigned __int64 first = GetIndex(indexes);

  Utils::Sync::Lock<Utils::Sync::CriticalSection> lock(&cs);
  std::vector<const std::vector<T>*> list;
  if constexpr (N == 2) {
    list.reserve(rows.size());
    for (const auto& row : rows) list.push_back(&row);
  } else {
    for (const auto& plane : rows)
      for (const auto& row : plane) list.push_back(&row);
  }

  // The rows the fill reaches, checked before anything is written.
  const unsigned __int64 count = Size();
  unsigned __int64 position = first;
  size_t reached = 0;
  for (; reached < list.size() && position != count; ++reached) {
    const std::vector<T>& row = *list[reached];
    if (row.empty())
      Operations<T>(OPERATION_COPY, 0, const_cast<T*>(row.data()), 0, 0, count, position);
    GetBasePointer(position);
    const unsigned __int64 room = count - position;
    const unsigned __int64 copied = row.size() < room ? row.size() : room;
    position += copied;
    if (copied < row.size()) {
      ++reached;
      break;
    }
  }

  // The copy itself.
  position = first;
  for (size_t i = 0; i < reached; ++i) {
    const std::vector<T>& row = *list[i];
    const unsigned __int64 room = count - position;
    const unsigned __int64 copied = row.size() < room ? row.size() : room;
    std::memcpy(static_cast<void*>(pData + position), row.data(),
                static_cast<size_t>(copied) * sizeof(T));
    position += copied;
  }
  return position - first;
}

}  // namespace Array
}  // namespace Utils

namespace MT {
namespace Values {

// Writers: the whole value text is built before the document is touched.
template <class T, class = std::enable_if_t<!std::is_floating_point<T>::value>>
void SetKeyArray2(Utils::Tavrin& doc, const std::wstring& key, T* const data,
                  const unsigned __int64 d1, const unsigned __int64 d2) {
  const std::wstring separators = L";,";
  doc.SetKeyString(key, Utils::String::Array2ToString<T>(data, d1, d2, separators));
}

template <class T, class = std::enable_if_t<std::is_floating_point<T>::value>>
void SetKeyArray2(Utils::Tavrin& doc, const std::wstring& key, T* const data,
                  const unsigned __int64 d1, const unsigned __int64 d2,
                  const unsigned short digits) {
  const std::wstring separators = L";,";
  doc.SetKeyString(key, Utils::String::Array2ToString<T>(data, d1, d2, digits, separators));
}

template <class T, class = std::enable_if_t<!std::is_floating_point<T>::value>>
void SetKeyArray3(Utils::Tavrin& doc, const std::wstring& key, T* const data,
                  const unsigned __int64 d1, const unsigned __int64 d2,
                  const unsigned __int64 d3) {
  const std::wstring separators = L"|;,";
  doc.SetKeyString(key, Utils::String::Array3ToString<T>(data, d1, d2, d3, separators));
}

template <class T, class = std::enable_if_t<std::is_floating_point<T>::value>>
void SetKeyArray3(Utils::Tavrin& doc, const std::wstring& key, T* const data,
                  const unsigned __int64 d1, const unsigned __int64 d2,
                  const unsigned __int64 d3, const unsigned short digits) {
  const std::wstring separators = L"|;,";
  doc.SetKeyString(key,
                   Utils::String::Array3ToString<T>(data, d1, d2, d3, digits, separators));
}

// Readers: return the number of elements written into the caller's array.
template <class T>
unsigned __int64 GetKeyArray2(Utils::Tavrin& doc, const std::wstring& key, T* array,
                              const unsigned __int64 d1, const unsigned __int64 d2) {
  const std::wstring text = doc.GetKeyString(key);
  const std::wstring separators = L";,";
  return Utils::String::StringToArray2<T>(text, array, d1, d2, separators);
}

template <class T>
unsigned __int64 GetKeyArray3(Utils::Tavrin& doc, const std::wstring& key, T* array,
                              const unsigned __int64 d1, const unsigned __int64 d2,
                              const unsigned __int64 d3) {
  const std::wstring text = doc.GetKeyString(key);
  const std::wstring separators = L"|;,";
  return Utils::String::StringToArray3<T>(text, array, d1, d2, d3, separators);
}

}  // namespace Values
}  // namespace MT
