#pragma once
// Array value text: items joined by one separator character per level, outermost first
// ("," for one level, ";," for two, "|;," for three). No escaping, no brackets, no counts, no
// separator after the last item. So an item cannot hold a separator of its level or of an outer
// level, a trailing empty item (row, plane) does not survive a round trip, and an empty array
// joins to the empty text, which does not split back (splitting it fails).
//
// Splitting: the text gets the outermost separator appended when it does not end with it, then
// is cut at every separator. Two levels: every row holds at least one item. Three levels: every
// plane gets (count of row separators / count of plane separators + 1) rows; rows beyond that
// in a plane are skipped. The splitters return the number of items stored and replace what the
// output held; a failure leaves the output as it was.
//
// A separators text shorter than the number of levels an operation uses is refused with the
// missing-separator report. All operations are linear in the text and keep no state.
#include <string>
#include <vector>

namespace Utils {
namespace String {

using Items = std::vector<std::wstring>;
using Rows = std::vector<Items>;
using Planes = std::vector<Rows>;

std::wstring VectorToString(const Items& items, const std::wstring& separators);
std::wstring Vector2ToString(const Rows& rows, const std::wstring& separators);
std::wstring Vector3ToString(const Planes& planes, const std::wstring& separators);

unsigned long long StringToVector(const std::wstring& text, Items& items, const std::wstring& separators);
// Returns the number of items in all rows (not the number of rows).
unsigned long long StringToVector2(const std::wstring& text, Rows& rows, const std::wstring& separators);
// Returns the number of items in all rows of all planes.
unsigned long long StringToVector3(const std::wstring& text, Planes& planes, const std::wstring& separators);

// First position in [start, start + count) whose character is one of symbols, or (u64)-1.
// The range is checked by Utils::Checking::CountDirect (a zero count, an empty text or a start at
// or past the end throw; a count of (u64)-1 or past the end reaches to the end).
unsigned long long FindFirstOfSymbolsW(const std::wstring& text, const std::wstring& symbols,
                                       const unsigned long long start, const unsigned long long count);

// One-level split without building item strings: calls item(first, last) for every item in
// order, with the same cuts as StringToVector. Checks text and separators as StringToVector does
// (its reports) and returns the number of items. The typed array readers use it.
template <typename F>
unsigned long long ForEachItem(const std::wstring& text, const std::wstring& separators, F&& item);

// Two-level split without item strings: row() at the start of every row, then item(first, last)
// for each of its items, with the same cuts as StringToVector2 (its checks and reports). Returns
// the number of items.
template <typename R, typename F>
unsigned long long ForEachItem2(const std::wstring& text, const std::wstring& separators, R&& row, F&& item);

// Three-level split without item strings: plane() at the start of every plane, then row() for
// each of the plane's rows (the rows-per-plane number of them, those without text too) with
// item(first, last) for each of the row's items; the same cuts as StringToVector3 (its checks
// and reports). Returns the number of items.
template <typename P, typename R, typename F>
unsigned long long ForEachItem3(const std::wstring& text, const std::wstring& separators, P&& plane, R&& row,
                                F&& item);

namespace Detail {
// The argument checks of VectorToString and of the splitters, with their reports.
void CheckJoin1(const std::wstring& separators);
void CheckSplit1(const std::wstring& text, const std::wstring& separators);
void CheckSplit2(const std::wstring& text, const std::wstring& separators);
void CheckSplit3(const std::wstring& text, const std::wstring& separators);
}  // namespace Detail

template <typename F>
unsigned long long ForEachItem(const std::wstring& text, const std::wstring& separators, F&& item) {
  Detail::CheckSplit1(text, separators);
  const wchar_t s = separators[0];
  const wchar_t* const begin = text.data();
  const wchar_t* const end = begin + text.size();
  unsigned long long n = 0;
  const wchar_t* from = begin;
  for (;;) {
    const wchar_t* to = from;
    while (to != end && *to != s) ++to;
    item(from, to);
    ++n;
    if (to == end || to + 1 == end) break;  // no separator left, or the text's own final one
    from = to + 1;
  }
  return n;
}

template <typename R, typename F>
unsigned long long ForEachItem2(const std::wstring& text, const std::wstring& separators, R&& row, F&& item) {
  Detail::CheckSplit2(text, separators);
  const wchar_t r = separators[0], i = separators[1];
  const wchar_t* const end = text.data() + text.size();
  unsigned long long n = 0;
  const wchar_t* from = text.data();
  for (;;) {
    row();
    const wchar_t* to;
    for (;;) {  // the row's items: cut at i up to the row's r (or the text's end)
      to = from;
      while (to != end && *to != r && *to != i) ++to;
      item(from, to);
      ++n;
      if (to == end || *to == r) break;
      from = to + 1;
    }
    if (to == end || to + 1 == end) break;  // no r left, or the text's own final one
    from = to + 1;
  }
  return n;
}

template <typename P, typename R, typename F>
unsigned long long ForEachItem3(const std::wstring& text, const std::wstring& separators, P&& plane, R&& row,
                                F&& item) {
  Detail::CheckSplit3(text, separators);
  const wchar_t p = separators[0], r = separators[1], i = separators[2];
  const wchar_t* const begin = text.data();
  const wchar_t* const end = begin + text.size();
  // Counted as in the text with p appended when it does not end with p.
  unsigned long long planes = 0, rows = 0;
  for (const wchar_t* c = begin; c != end; ++c) {
    planes += *c == p;
    rows += *c == r;
  }
  if (end[-1] != p) {
    ++planes;
    rows += r == p;
  }
  const unsigned long long rowsPerPlane = rows / planes + 1;
  unsigned long long n = 0;
  const wchar_t* start = begin;
  for (;;) {
    plane();
    const wchar_t* planeEnd = start;  // the plane's p (or the text's end)
    while (planeEnd != end && *planeEnd != p) ++planeEnd;
    const wchar_t* from = start;
    unsigned long long taken = 0;
    while (taken < rowsPerPlane) {
      row();
      ++taken;
      const wchar_t* to;
      for (;;) {  // the row's items: cut at i up to the row's r or p (or the text's end)
        to = from;
        while (to != end && *to != p && *to != r && *to != i) ++to;
        item(from, to);
        ++n;
        if (to == end || *to == p || *to == r) break;
        from = to + 1;
      }
      if (to >= planeEnd) break;
      from = to + 1;
    }
    for (; taken < rowsPerPlane; ++taken) row();  // rows the plane's text does not hold
    if (planeEnd == end || planeEnd + 1 == end) break;
    start = planeEnd + 1;
  }
  return n;
}

}  // namespace String
}  // namespace Utils
