#pragma once
// Shapes of string arrays: size lists, the packed walk over nested item vectors,
// and the cut copy of one item into a caller buffer.

#include <cstring>
#include <string>
#include <vector>

#include "utils/Utils.Error.h"

namespace MT {
namespace Shape {

// Checks the sizes of a string array before anything is read or written: no size
// may be an end mark of a size list ((unsigned __int64)-1 or -2) and the product of
// the sizes must fit in 64 bits. Returns the product. where is the caller's
// place (SCRIVO_WHERE), composed only for a report, which the text form makes. The
// one-dimensional numeric writers check their count with the text form too, as the sizes
// (count, bytes an element).
unsigned __int64 CheckSizes(const Utils::Error::Site& where, const unsigned __int64* sizes,
                            unsigned count);
unsigned __int64 CheckSizes(const std::wstring& where, const unsigned __int64* sizes,
                            unsigned count);

// The size check of a reader that fills buffers or records: one size is a count, and any count
// fills min(count, items), the terminal's whole-array count 2^64-1 too; two or three sizes are
// checked as CheckSizes checks them.
inline void CheckFillSizes(const Utils::Error::Site& where, const unsigned __int64* sizes, unsigned count) {
  if (count > 1) CheckSizes(where, sizes, count);
}

// Refuses a null array that count elements would be taken from or put into.
void CheckArray(const Utils::Error::Site& where, const void* array, unsigned __int64 count);

// Refuses an item that holds CR or LF: it would split the key's line.
void CheckItem(const Utils::Error::Site& where, const std::wstring& item);
inline void CheckItems(const Utils::Error::Site& where, const std::wstring& item) {
  CheckItem(where, item);
}
template <class V>
void CheckItems(const Utils::Error::Site& where, const std::vector<V>& items) {
  for (const auto& i : items) CheckItems(where, i);
}

// Length of a text up to its first NUL.
inline size_t TextLength(const std::wstring& s) {
  size_t n = s.find(L'\0');
  return n == std::wstring::npos ? s.size() : n;
}
inline size_t TextLength(const std::string& s) {
  size_t n = s.find('\0');
  return n == std::string::npos ? s.size() : n;
}

// Copies the first min(capacity - 1, length) characters of text into buffer and
// terminates them. A capacity of 0 or a null buffer receives nothing.
template <class C>
inline void CopyCut(C* buffer, unsigned __int64 capacity, const C* text, size_t length) {
  if (buffer == nullptr || capacity == 0) return;
  unsigned __int64 m = capacity < length + 1 ? capacity : length + 1;
  std::memcpy(buffer, text, static_cast<size_t>(m - 1) * sizeof(C));
  buffer[m - 1] = 0;
}

// Number of items a packed copy stores: rows and items beyond the sizes are dropped.
inline unsigned __int64 PackedCount(const std::vector<std::wstring>& items,
                                    unsigned __int64 n) {
  return items.size() < n ? items.size() : n;
}
inline unsigned __int64 PackedCount(const std::vector<std::vector<std::wstring>>& rows,
                                    unsigned __int64 d1, unsigned __int64 d2) {
  unsigned __int64 total = 0, r1 = rows.size() < d1 ? rows.size() : d1;
  for (unsigned __int64 r = 0; r < r1; ++r)
    total += rows[r].size() < d2 ? rows[r].size() : d2;
  return total;
}
inline unsigned __int64 PackedCount(
    const std::vector<std::vector<std::vector<std::wstring>>>& planes, unsigned __int64 d1,
    unsigned __int64 d2, unsigned __int64 d3) {
  unsigned __int64 total = 0, p1 = planes.size() < d1 ? planes.size() : d1;
  for (unsigned __int64 p = 0; p < p1; ++p) total += PackedCount(planes[p], d2, d3);
  return total;
}

// Calls f(item) for every item a packed copy stores, in order; returns their number.
template <class F>
unsigned __int64 ForPacked(const std::vector<std::wstring>& items, unsigned __int64 n,
                           F&& f) {
  unsigned __int64 c = PackedCount(items, n);
  for (unsigned __int64 i = 0; i < c; ++i) f(items[i]);
  return c;
}
template <class F>
unsigned __int64 ForPacked(const std::vector<std::vector<std::wstring>>& rows,
                           unsigned __int64 d1, unsigned __int64 d2, F&& f) {
  unsigned __int64 total = 0, r1 = rows.size() < d1 ? rows.size() : d1;
  for (unsigned __int64 r = 0; r < r1; ++r) total += ForPacked(rows[r], d2, f);
  return total;
}
template <class F>
unsigned __int64 ForPacked(const std::vector<std::vector<std::vector<std::wstring>>>& planes,
                           unsigned __int64 d1, unsigned __int64 d2, unsigned __int64 d3,
                           F&& f) {
  unsigned __int64 total = 0, p1 = planes.size() < d1 ? planes.size() : d1;
  for (unsigned __int64 p = 0; p < p1; ++p) total += ForPacked(planes[p], d2, d3, f);
  return total;
}

// Nested vectors of the given sizes (one size a level, outermost first), every item empty.
inline void Reshape(std::wstring&, const unsigned __int64*) {}
template <class V>
void Reshape(std::vector<V>& v, const unsigned __int64* sizes) {
  v.assign(static_cast<size_t>(sizes[0]), V());
  for (auto& inner : v) Reshape(inner, sizes + 1);
}

// Calls f(item) for every item of nested vectors, row-major.
template <class F>
void ForEachItem(std::wstring& item, F& f) {
  f(item);
}
template <class V, class F>
void ForEachItem(std::vector<V>& v, F& f) {
  for (auto& inner : v) ForEachItem(inner, f);
}

// Reads a caller's flat array of `count` dimensions into nested vectors: the sizes are checked,
// then the array, then every item is made from its element by convert(element), row-major. The
// output is replaced only when all of it is read. Returns the element count.
template <class V, class E, class F>
unsigned __int64 Gather(const Utils::Error::Site& where, V& out, const E* array,
                        const unsigned __int64* sizes, unsigned count, F&& convert) {
  const unsigned __int64 total = CheckSizes(where, sizes, count);
  CheckArray(where, array, total);
  V items;
  Reshape(items, sizes);
  const E* next = array;
  auto take = [&](std::wstring& item) { item = convert(*next++); };
  ForEachItem(items, take);
  out.swap(items);
  return total;
}

}  // namespace Shape
}  // namespace MT
