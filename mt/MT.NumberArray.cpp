#include "mt/MT.NumberArray.h"

#include <algorithm>
#include <type_traits>

#include "mt/MT.StringShape.h"
#include "utils/Utils.Error.h"

namespace Utils {
namespace String {
namespace {

const wchar_t* const kNullArray = L"Указатель на первую ячейку массива не инициализирован!";

template <typename T> std::wstring ArrayToStringName(const bool withDigits) {
  const std::wstring type = Detail::TypeTextW<T>();
  return std::wstring(Detail::kWStringText) + L" __cdecl Utils::String::ArrayToString<" + type + L">(const " + type +
         L" *const ,const unsigned __int64," + (withDigits ? L"const unsigned short," : L"") + L"const " +
         Detail::kWStringText + L" &)";
}

template <typename T> std::wstring StringToArrayName() {
  const std::wstring type = Detail::TypeTextW<T>();
  return std::wstring(L"unsigned __int64 __cdecl Utils::String::StringToArray<") + type + L">(" +
         Detail::kWStringText + L"," + type + L" *,const unsigned __int64,const " + Detail::kWStringText + L" &)";
}

// The count of a one-dimensional writer, checked as the string arrays check their sizes: as the
// sizes of count elements of sizeof(T) bytes. An end mark is no size; the bytes must fit 64 bits.
template <typename T> void CheckCount(const unsigned long long count) {
  const unsigned long long sizes[2] = {count, sizeof(T)};
  if (count >= static_cast<unsigned long long>(-2) || count > static_cast<unsigned long long>(-1) / sizeof(T))
    MT::Shape::CheckSizes(SCRIVO_PLACE_NAMED(ArrayToStringName<T>(std::is_floating_point_v<T>), L""), sizes, 2);
}

// Number texts of count elements read through `element`, joined as `layout` says. Room for the
// least text (a character and a separator an element) is taken first, so that a count whose text
// no string could hold fails before an element is read. The texts are written straight into the
// result's storage: sized once from the first texts, then doubled if that was short.
template <typename T, typename Get>
std::wstring Join(const unsigned long long count, const unsigned short digits, const Layout& layout,
                  Get&& element) {
  constexpr unsigned long long kSample = 256;
  const size_t room = MaxNumberTextW<T>(digits) + 1;
  std::wstring text;
  text.reserve(count > text.max_size() / 2 ? text.max_size() + 1 : size_t(2 * count));
  size_t used = 0;
  unsigned long long inRow = 0, inPlane = 0;
  for (unsigned long long i = 0; i < count; ++i) {
    if (i == kSample) {
      const double estimate = double(used) / kSample * double(count) * 1.05 + double(room);
      if (estimate >= double(text.max_size())) text.reserve(text.max_size() + 1);
      if (size_t(estimate) > text.size()) text.resize(size_t(estimate));
    }
    if (text.size() - used < room) text.resize(std::max(2 * text.size(), used + std::max<size_t>(room, 64)));
    if (i) {
      wchar_t separator = layout.item;
      if (++inRow == layout.rowLength) {
        inRow = 0;
        separator = layout.row;
        if (++inPlane == layout.planeRows) {
          inPlane = 0;
          separator = layout.plane;
        }
      }
      text[used++] = separator;
    }
    used += WriteNumberW<T>(&text[used], element(i), digits);
  }
  text.resize(used);
  return text;
}

template <typename T>
std::wstring JoinArray(const T* const values, const unsigned long long count, const unsigned short digits,
                       const std::wstring& separators) {
  CheckCount<T>(count);
  if (!values && count) SCRIVO_THROW_NAMED(ArrayToStringName<T>(std::is_floating_point_v<T>), L"", kNullArray, false);
  Detail::CheckJoin1(separators);
  return JoinLayout<T>(values, count, digits, Layout{0, 0, separators[0], 0, 0});
}

// Converts every item of the text; keeps the first `keep` values.
template <typename T>
unsigned long long Convert(const std::wstring& text, const std::wstring& separators, const unsigned long long keep,
                           std::vector<T>& out) {
  std::wstring item;
  return ForEachItem(text, separators, [&](const wchar_t* first, const wchar_t* last) {
    item.assign(first, last);
    const T value = StringToNumberW<T>(item);
    if (out.size() < keep) out.push_back(value);
  });
}

}  // namespace

template <typename T>
std::wstring JoinLayout(const T* const values, const unsigned long long count, const unsigned short digits,
                        const Layout& layout) {
  if constexpr (std::is_same_v<T, bool>) {
    // A bool element is its byte; a byte other than 0 and 1 is no valid C++ bool.
    const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(values);
    return Join<bool>(count, digits, layout, [bytes](unsigned long long i) { return bytes[i] != 0; });
  } else {
    return Join<T>(count, digits, layout, [values](unsigned long long i) { return values[i]; });
  }
}

template <typename T>
std::wstring ArrayToString(const T* const values, const unsigned long long count, const std::wstring& separators) {
  return JoinArray<T>(values, count, 0, separators);
}

template <typename T>
std::wstring ArrayToString(const T* const values, const unsigned long long count, const unsigned short digits,
                           const std::wstring& separators) {
  return JoinArray<T>(values, count, digits, separators);
}

template <typename T> std::wstring VectorToString(const std::vector<T>& values, const std::wstring& separators) {
  Detail::CheckJoin1(separators);
  return Join<T>(values.size(), 0, Layout{0, 0, separators[0], 0, 0},
                 [&values](unsigned long long i) { return T(values[size_t(i)]); });
}

template <typename T>
std::wstring VectorToString(const std::vector<T>& values, const unsigned short digits, const std::wstring& separators) {
  Detail::CheckJoin1(separators);
  return Join<T>(values.size(), digits, Layout{0, 0, separators[0], 0, 0},
                 [&values](unsigned long long i) { return values[size_t(i)]; });
}

template <typename T>
unsigned long long StringToArray(std::wstring text, T* values, const unsigned long long count,
                                 const std::wstring& separators) {
  if (!values && count) SCRIVO_THROW_NAMED(StringToArrayName<T>(), L"", kNullArray, false);
  std::vector<T> converted;
  Convert<T>(text, separators, count, converted);
  std::copy(converted.begin(), converted.end(), values);
  return converted.size();
}

template <typename T>
unsigned long long StringToVector(const std::wstring& text, std::vector<T>& values, const std::wstring& separators) {
  std::vector<T> converted;
  const unsigned long long n = Convert<T>(text, separators, static_cast<unsigned long long>(-1), converted);
  values.swap(converted);
  return n;
}

#define SCRIVO_WRITERS(T)                                                                                       \
  template std::wstring JoinLayout<T>(const T* const, const unsigned long long, const unsigned short,            \
                                      const Layout&);                                                           \
  template std::wstring ArrayToString<T>(const T* const, const unsigned long long, const std::wstring&);        \
  template std::wstring VectorToString<T>(const std::vector<T>&, const std::wstring&);
#define SCRIVO_REAL_WRITERS(T)                                                                                   \
  template std::wstring JoinLayout<T>(const T* const, const unsigned long long, const unsigned short,            \
                                      const Layout&);                                                           \
  template std::wstring ArrayToString<T>(const T* const, const unsigned long long, const unsigned short,        \
                                         const std::wstring&);                                                  \
  template std::wstring VectorToString<T>(const std::vector<T>&, const unsigned short, const std::wstring&);
#define SCRIVO_READERS(T)                                                                                        \
  template unsigned long long StringToArray<T>(std::wstring, T*, const unsigned long long, const std::wstring&); \
  template unsigned long long StringToVector<T>(const std::wstring&, std::vector<T>&, const std::wstring&);

SCRIVO_INTEGER_TYPES(SCRIVO_WRITERS)
SCRIVO_REAL_TYPES(SCRIVO_REAL_WRITERS)
SCRIVO_NUMBER_TYPES_BUT_BOOL(SCRIVO_READERS)

#undef SCRIVO_WRITERS
#undef SCRIVO_REAL_WRITERS
#undef SCRIVO_READERS

}  // namespace String
}  // namespace Utils
