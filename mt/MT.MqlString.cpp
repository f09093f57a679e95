#include "mt/MT.MqlString.h"

#include "mt/MT.StringShape.h"
#include "utils/Utils.CodingStr.h"
#include "utils/Utils.Error.h"

namespace MT {
namespace {

std::wstring FromRecord(const _MQLSTRA& r) {
  const char* p = r.pBuffer;
  return p == nullptr ? std::wstring() : Utils::CodingStr::ToUnicode(std::string(p));
}

std::wstring FromRecord(const _MQLSTRW& r) {
  const wchar_t* p = r.pBuffer;
  return p == nullptr ? std::wstring() : std::wstring(p);
}

// Records to a vector: the sizes are checked, then every record is read at its flat index.
template <class R>
unsigned __int64 ToVector1(const std::wstring& where, Strings1& items, const R* records,
                           unsigned __int64 n) {
  Shape::CheckSizes(where, &n, 1);
  Shape::CheckArray(where, records, n);
  Strings1 out;
  Shape::Shape1(out, n);
  for (unsigned __int64 i = 0; i < n; ++i) out[i] = FromRecord(records[i]);
  items.swap(out);
  return n;
}

template <class R>
unsigned __int64 ToVector2(const std::wstring& where, Strings2& rows, const R* records,
                           unsigned __int64 d1, unsigned __int64 d2) {
  const unsigned __int64 sizes[] = {d1, d2};
  unsigned __int64 total = Shape::CheckSizes(where, sizes, 2);
  Shape::CheckArray(where, records, total);
  Strings2 out;
  Shape::Shape2(out, d1, d2);
  unsigned __int64 t = 0;
  for (auto& row : out)
    for (auto& item : row) item = FromRecord(records[t++]);
  rows.swap(out);
  return total;
}

template <class R>
unsigned __int64 ToVector3(const std::wstring& where, Strings3& planes, const R* records,
                           unsigned __int64 d1, unsigned __int64 d2, unsigned __int64 d3) {
  const unsigned __int64 sizes[] = {d1, d2, d3};
  unsigned __int64 total = Shape::CheckSizes(where, sizes, 3);
  Shape::CheckArray(where, records, total);
  Strings3 out;
  Shape::Shape3(out, d1, d2, d3);
  unsigned __int64 t = 0;
  for (auto& plane : out)
    for (auto& row : plane)
      for (auto& item : row) item = FromRecord(records[t++]);
  planes.swap(out);
  return total;
}

// One item into one record: cut to nSize - 1 characters and terminated.
void Put(_MQLSTRW& r, const std::wstring& item) {
  int size = r.nSize;
  wchar_t* buffer = r.pBuffer;
  if (size < 1) return;
  Shape::CopyCut(buffer, static_cast<unsigned __int64>(size), item.data(),
                 Shape::TextLength(item));
}

void Put(_MQLSTRA& r, const std::string& item) {
  int size = r.nSize;
  char* buffer = r.pBuffer;
  if (size < 1) return;
  Shape::CopyCut(buffer, static_cast<unsigned __int64>(size), item.data(), item.size());
}

// Wide records take the items as they are.
template <class... Sizes, class V>
unsigned __int64 FillW(const std::wstring& where, _MQLSTRW* records, const V& items,
                       Sizes... sizes) {
  const unsigned __int64 dims[] = {sizes...};
  Shape::CheckSizes(where, dims, sizeof...(sizes));
  unsigned __int64 count = Shape::PackedCount(items, sizes...);
  Shape::CheckArray(where, records, count);
  unsigned __int64 t = 0;
  Shape::ForPacked(items, sizes..., [&](const std::wstring& item) { Put(records[t++], item); });
  return t;
}

// ANSI records: every item is converted before the first record is written.
template <class... Sizes, class V>
unsigned __int64 FillA(const std::wstring& where, _MQLSTRA* records, const V& items,
                       Sizes... sizes) {
  const unsigned __int64 dims[] = {sizes...};
  Shape::CheckSizes(where, dims, sizeof...(sizes));
  unsigned __int64 count = Shape::PackedCount(items, sizes...);
  Shape::CheckArray(where, records, count);
  std::vector<std::string> ansi;
  ansi.reserve(static_cast<size_t>(count));
  Shape::ForPacked(items, sizes..., [&](const std::wstring& item) {
    ansi.push_back(Utils::CodingStr::ToAnsi(item));
  });
  for (unsigned __int64 t = 0; t < count; ++t) Put(records[t], ansi[t]);
  return count;
}

}  // namespace

// Named entry points: each builds its own report place.
unsigned __int64 MQLArrayToVectorA(Strings1& items, const _MQLSTRA* records,
                                   const unsigned __int64 n) {
  return ToVector1(SCRIVO_WHERE, items, records, n);
}

unsigned __int64 MQLArrayToVectorW(Strings1& items, const _MQLSTRW* records,
                                   const unsigned __int64 n) {
  return ToVector1(SCRIVO_WHERE, items, records, n);
}

unsigned __int64 MQLArrayToVector2A(Strings2& rows, const _MQLSTRA* records,
                                    const unsigned __int64 d1, const unsigned __int64 d2) {
  return ToVector2(SCRIVO_WHERE, rows, records, d1, d2);
}

unsigned __int64 MQLArrayToVector2W(Strings2& rows, const _MQLSTRW* records,
                                    const unsigned __int64 d1, const unsigned __int64 d2) {
  return ToVector2(SCRIVO_WHERE, rows, records, d1, d2);
}

unsigned __int64 MQLArrayToVector3A(Strings3& planes, const _MQLSTRA* records,
                                    const unsigned __int64 d1, const unsigned __int64 d2,
                                    const unsigned __int64 d3) {
  return ToVector3(SCRIVO_WHERE, planes, records, d1, d2, d3);
}

unsigned __int64 MQLArrayToVector3W(Strings3& planes, const _MQLSTRW* records,
                                    const unsigned __int64 d1, const unsigned __int64 d2,
                                    const unsigned __int64 d3) {
  return ToVector3(SCRIVO_WHERE, planes, records, d1, d2, d3);
}

unsigned __int64 VectorToMQLArrayA(_MQLSTRA* records, const unsigned __int64 n,
                                   const Strings1& items) {
  return FillA(SCRIVO_WHERE, records, items, n);
}

unsigned __int64 VectorToMQLArrayW(_MQLSTRW* records, const unsigned __int64 n,
                                   const Strings1& items) {
  return FillW(SCRIVO_WHERE, records, items, n);
}

unsigned __int64 Vector2ToMQLArrayA(_MQLSTRA* records, const unsigned __int64 d1,
                                    const unsigned __int64 d2, const Strings2& rows) {
  return FillA(SCRIVO_WHERE, records, rows, d1, d2);
}

unsigned __int64 Vector2ToMQLArrayW(_MQLSTRW* records, const unsigned __int64 d1,
                                    const unsigned __int64 d2, const Strings2& rows) {
  return FillW(SCRIVO_WHERE, records, rows, d1, d2);
}

unsigned __int64 Vector3ToMQLArrayA(_MQLSTRA* records, const unsigned __int64 d1,
                                    const unsigned __int64 d2, const unsigned __int64 d3,
                                    const Strings3& planes) {
  return FillA(SCRIVO_WHERE, records, planes, d1, d2, d3);
}

unsigned __int64 Vector3ToMQLArrayW(_MQLSTRW* records, const unsigned __int64 d1,
                                    const unsigned __int64 d2, const unsigned __int64 d3,
                                    const Strings3& planes) {
  return FillW(SCRIVO_WHERE, records, planes, d1, d2, d3);
}

}  // namespace MT
