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

namespace Detail {
// The argument checks of VectorToString and StringToVector, with their reports.
void CheckJoin1(const std::wstring& separators);
void CheckSplit1(const std::wstring& text, const std::wstring& separators);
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

}  // namespace String
}  // namespace Utils
