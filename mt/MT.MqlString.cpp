/*
 * Copies the terminal's string records into nested wide-string vectors and back. Readers pass
 * their sizes as a list to ToVector, which leaves the checks and the flat-index walk to
 * Shape::Gather and reads each record through FromRecord. Writers check the sizes, count the items
 * in packed order, check the record array against that count, and then put each item into the next
 * record. The ANSI writer converts every item before writing any record.
 */
#include "mt/MT.MqlString.h"

#include <initializer_list>

#include "mt/MT.StringShape.h"
#include "utils/Utils.CodingStr.h"
#include "utils/Utils.Error.h"

namespace MT {
namespace {

std::wstring FromRecord(const _MQLSTRA& r) {
  const char* p = r.pBuffer;
  // A null buffer gives an empty item without conversion; otherwise the ANSI bytes up to the first
  // NUL are converted to UTF-16.
  return p == nullptr ? std::wstring() : Utils::CodingStr::ToUnicode(std::string(p));
}

std::wstring FromRecord(const _MQLSTRW& r) {
  // Wide records are copied up to their first NUL, with no conversion.
  const wchar_t* p = r.pBuffer;
  return p == nullptr ? std::wstring() : std::wstring(p);
}

// Records to nested vectors: sizes and array checked first, every record read at its flat index.
template <class V, class R>
unsigned __int64 ToVector(const Utils::Error::Site& where, V& out, const R* records,
                          std::initializer_list<unsigned __int64> sizes) {
  // The list's begin pointer and length carry one, two or three sizes, so one template serves
  // every rank.
  return Shape::Gather(where, out, records, sizes.begin(), static_cast<unsigned>(sizes.size()),
                       [](const R& r) { return FromRecord(r); });
}

// One item into one record: cut to nSize - 1 characters and terminated.
void Put(_MQLSTRW& r, const std::wstring& item) {
  int size = r.nSize;
  wchar_t* buffer = r.pBuffer;
  // nSize is signed: zero or a negative value returns before the buffer is touched, and only the
  // checked value is widened for CopyCut.
  if (size < 1) return;
  Shape::CopyCut(buffer, static_cast<unsigned __int64>(size), item.data(),
                 Shape::TextLength(item));
}

void Put(_MQLSTRA& r, const std::string& item) {
  int size = r.nSize;
  char* buffer = r.pBuffer;
  if (size < 1) return;
  // Unlike the wide Put, the length passed is the converted string's byte count.
  Shape::CopyCut(buffer, static_cast<unsigned __int64>(size), item.data(), item.size());
}

// Wide records take the items as they are.
template <class... Sizes, class V>
unsigned __int64 FillW(const Utils::Error::Site& where, _MQLSTRW* records, const V& items,
                       Sizes... sizes) {
  const unsigned __int64 dims[] = {sizes...};
  // Sizes are checked before anything is counted. The array check then covers the records the
  // packed walk uses: d1 = 2 and d2 = 3 over rows {a, b} and {c, d, e, f} give 5 records, a, b, c,
  // d, e.
  Shape::CheckFillSizes(where, dims, sizeof...(sizes));
  unsigned __int64 count = Shape::PackedCount(items, sizes...);
  Shape::CheckArray(where, records, count);
  unsigned __int64 t = 0;
  Shape::ForPacked(items, sizes..., [&](const std::wstring& item) { Put(records[t++], item); });
  // The result is the number of records the walk wrote.
  return t;
}

// ANSI records: every item is converted before the first record is written.
template <class... Sizes, class V>
unsigned __int64 FillA(const Utils::Error::Site& where, _MQLSTRA* records, const V& items,
                       Sizes... sizes) {
  const unsigned __int64 dims[] = {sizes...};
  Shape::CheckFillSizes(where, dims, sizeof...(sizes));
  unsigned __int64 count = Shape::PackedCount(items, sizes...);
  Shape::CheckArray(where, records, count);
  // All items are converted into this buffer first, so a conversion that throws leaves every
  // record as it was.
  std::vector<std::string> ansi;
  ansi.reserve(static_cast<size_t>(count));
  Shape::ForPacked(items, sizes..., [&](const std::wstring& item) {
    ansi.push_back(Utils::CodingStr::ToAnsi(item));
  });
  // Reads ansi at the same flat position the walk produced, and returns count rather than a
  // running counter.
  for (unsigned __int64 t = 0; t < count; ++t) Put(records[t], ansi[t]);
  return count;
}

}  // namespace

// Named entry points: each builds its own report place.
unsigned __int64 MQLArrayToVectorA(Strings1& items, const _MQLSTRA* records,
                                   const unsigned __int64 n) {
  return ToVector(SCRIVO_WHERE, items, records, {n});
}

unsigned __int64 MQLArrayToVectorW(Strings1& items, const _MQLSTRW* records,
                                   const unsigned __int64 n) {
  return ToVector(SCRIVO_WHERE, items, records, {n});
}

unsigned __int64 MQLArrayToVector2A(Strings2& rows, const _MQLSTRA* records,
                                    const unsigned __int64 d1, const unsigned __int64 d2) {
  return ToVector(SCRIVO_WHERE, rows, records, {d1, d2});
}

unsigned __int64 MQLArrayToVector2W(Strings2& rows, const _MQLSTRW* records,
                                    const unsigned __int64 d1, const unsigned __int64 d2) {
  return ToVector(SCRIVO_WHERE, rows, records, {d1, d2});
}

unsigned __int64 MQLArrayToVector3A(Strings3& planes, const _MQLSTRA* records,
                                    const unsigned __int64 d1, const unsigned __int64 d2,
                                    const unsigned __int64 d3) {
  return ToVector(SCRIVO_WHERE, planes, records, {d1, d2, d3});
}

unsigned __int64 MQLArrayToVector3W(Strings3& planes, const _MQLSTRW* records,
                                    const unsigned __int64 d1, const unsigned __int64 d2,
                                    const unsigned __int64 d3) {
  return ToVector(SCRIVO_WHERE, planes, records, {d1, d2, d3});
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
