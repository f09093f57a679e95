/*
 * Joins string vectors of one, two or three levels into one text, with one separator character per
 * level, and splits such text back into vectors through the ForEachItem walkers. Joins and splits
 * with too few separators, and splits of empty text, are reported under fixed signature texts
 * built from the macros below. Each split builds into a local result and swaps it into the
 * caller's vector only at the end. FindFirstOfSymbolsW searches a bounded range of a text for any
 * of a set of characters.
 */
#include "mt/MT.ValueText.h"

#include "utils/Utils.Checking.h"
#include "utils/Utils.Error.h"

// Signature texts of the report sites, spelled as the other reports of the library spell them.
#define WSTR L"class std::basic_string<wchar_t,struct std::char_traits<wchar_t>,class std::allocator<wchar_t> >"
// Each level wraps the one before: VEC2 is a vector of VEC1 and VEC3 a vector of VEC2, with the
// allocator spelled out each time.
#define VEC1 L"class std::vector<" WSTR L",class std::allocator<" WSTR L" > >"
#define VEC2 L"class std::vector<" VEC1 L",class std::allocator<" VEC1 L" > >"
#define VEC3 L"class std::vector<" VEC2 L",class std::allocator<" VEC2 L" > >"

namespace Utils {
namespace String {
namespace {

const wchar_t* const kVectorToString = WSTR L" __cdecl Utils::String::VectorToString(const " VEC1 L" &,const " WSTR L" &)";
const wchar_t* const kVector2ToString = WSTR L" __cdecl Utils::String::Vector2ToString(const " VEC2 L" &,const " WSTR L" &)";
const wchar_t* const kVector3ToString = WSTR L" __cdecl Utils::String::Vector3ToString(const " VEC3 L" &,const " WSTR L" &)";
const wchar_t* const kStringToVector =
    L"unsigned __int64 __cdecl Utils::String::StringToVector(const " WSTR L" &," VEC1 L" &,const " WSTR L" &)";
const wchar_t* const kStringToVector2 =
    L"unsigned __int64 __cdecl Utils::String::StringToVector2(const " WSTR L" &," VEC2 L" &,const " WSTR L" &)";
const wchar_t* const kStringToVector3 =
    L"unsigned __int64 __cdecl Utils::String::StringToVector3(const " WSTR L" &," VEC3 L" &,const " WSTR L" &)";
const wchar_t* const kFindFirstOfSymbolsW = L"unsigned __int64 __cdecl Utils::String::FindFirstOfSymbolsW(const " WSTR
                                            L" &,const " WSTR L" &,const unsigned __int64,const unsigned __int64)";

const wchar_t* const kNoText = L"Отсутствует строка для преобразования.";
const wchar_t* const kNoSeparator = L"Отсутствует разделитель значений.";
const wchar_t* const kNoSeparators = L"Отсутствует разделители значений.";

// Appends the items, every one but the last followed by `separator`.
void AppendJoined(std::wstring& text, const Items& items, const wchar_t separator) {
  // Example: items {"a","b","c"} with ',' give "a,b,c"; no items append nothing, and a single item
  // appends no separator.
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) text.push_back(separator);
    text += items[i];
  }
}

// Appends the rows joined by `rowSeparator`, the items of each by `itemSeparator`.
void AppendRows(std::wstring& text, const Rows& rows, const wchar_t rowSeparator,
                const wchar_t itemSeparator) {
  // An empty row still gets its row separators: rows {{"a","b"},{},{"c"}} with ';' and ',' give
  // "a,b;;c".
  for (size_t r = 0; r < rows.size(); ++r) {
    if (r) text.push_back(rowSeparator);
    AppendJoined(text, rows[r], itemSeparator);
  }
}

}  // namespace

namespace Detail {
// A join uses only separators[0]; any extra characters are ignored.
void CheckJoin1(const std::wstring& separators) {
  if (separators.empty()) SCRIVO_THROW_NAMED(kVectorToString, L"", kNoSeparator, false);
}

void CheckSplit1(const std::wstring& text, const std::wstring& separators) {
  if (text.empty()) SCRIVO_THROW_NAMED(kStringToVector, L"", kNoText, false);
  if (separators.empty()) SCRIVO_THROW_NAMED(kStringToVector, L"", kNoSeparator, false);
}

// Two separators are required because a two-level split needs one character for rows and one for
// items.
void CheckSplit2(const std::wstring& text, const std::wstring& separators) {
  if (text.empty()) SCRIVO_THROW_NAMED(kStringToVector2, L"", kNoText, false);
  if (separators.size() < 2) SCRIVO_THROW_NAMED(kStringToVector2, L"", kNoSeparators, false);
}

void CheckSplit3(const std::wstring& text, const std::wstring& separators) {
  if (text.empty()) SCRIVO_THROW_NAMED(kStringToVector3, L"", kNoText, false);
  if (separators.size() < 3) SCRIVO_THROW_NAMED(kStringToVector3, L"", kNoSeparators, false);
}
}  // namespace Detail

std::wstring VectorToString(const Items& items, const std::wstring& separators) {
  Detail::CheckJoin1(separators);
  std::wstring text;
  AppendJoined(text, items, separators[0]);
  return text;
}

std::wstring Vector2ToString(const Rows& rows, const std::wstring& separators) {
  // The size check comes before any indexing, so separators[1] is always in range here.
  if (separators.size() < 2) SCRIVO_THROW_NAMED(kVector2ToString, L"", kNoSeparator, false);
  std::wstring text;
  AppendRows(text, rows, separators[0], separators[1]);
  return text;
}

std::wstring Vector3ToString(const Planes& planes, const std::wstring& separators) {
  if (separators.size() < 3) SCRIVO_THROW_NAMED(kVector3ToString, L"", kNoSeparator, false);
  std::wstring text;
  // separators[0] goes between planes, [1] between rows and [2] between items. For example, planes
  // {{{"a"}},{{"b","c"}}} with "|;," give "a|b,c".
  for (size_t p = 0; p < planes.size(); ++p) {
    if (p) text.push_back(separators[0]);
    AppendRows(text, planes[p], separators[1], separators[2]);
  }
  return text;
}

unsigned long long StringToVector(const std::wstring& text, Items& items, const std::wstring& separators) {
  // Building into `out` and swapping means `items` keeps its old contents if anything throws
  // during the walk.
  Items out;
  const wchar_t* const base = text.data();
  const unsigned long long n = ForEachItem(text, separators, [&](const wchar_t* first, const wchar_t* last) {
    // The callback gets pointers into text's own buffer, so their offset from `base` and their
    // difference give the substring's position and length.
    out.emplace_back(text, size_t(first - base), size_t(last - first));
  });
  items.swap(out);
  return n;
}

unsigned long long StringToVector2(const std::wstring& text, Rows& rows, const std::wstring& separators) {
  Rows out;
  const wchar_t* const base = text.data();
  const unsigned long long n = ForEachItem2(
      text, separators, [&] { out.emplace_back(); },
      [&](const wchar_t* first, const wchar_t* last) {
        // Items are appended to out.back(), so the row callback must have opened a row before any
        // item of that row arrives.
        out.back().emplace_back(text, size_t(first - base), size_t(last - first));
      });
  rows.swap(out);
  return n;
}

unsigned long long StringToVector3(const std::wstring& text, Planes& planes, const std::wstring& separators) {
  Planes out;
  const wchar_t* const base = text.data();
  const unsigned long long n = ForEachItem3(
      text, separators, [&] { out.emplace_back(); }, [&] { out.back().emplace_back(); },
      [&](const wchar_t* first, const wchar_t* last) {
        // The same holds one level deeper: a plane and then a row must exist before each item
        // lands in out.back().back().
        out.back().back().emplace_back(text, size_t(first - base), size_t(last - first));
      });
  planes.swap(out);
  return n;
}

unsigned long long FindFirstOfSymbolsW(const std::wstring& text, const std::wstring& symbols,
                                       const unsigned long long start, const unsigned long long count) {
  // The report place is only built when the range check is going to fail.
  if (count == 0 || text.empty() || start >= text.size())
    Checking::CountDirect<unsigned long long, unsigned long long, unsigned long long>(
        SCRIVO_PLACE_NAMED(kFindFirstOfSymbolsW, L""), text.size(), start, count);
  const unsigned long long rest = text.size() - start;
  // The scan is clamped to the end of the text. For example, size 10, start 7 and count 5 give
  // rest 3 and n 3, so indices 7 to 9 are scanned.
  const unsigned long long n = count < rest ? count : rest;
  // With no symbols there is nothing to match, so this returns the all-bits-set value without
  // scanning, as a miss does.
  if (symbols.empty()) return static_cast<unsigned long long>(-1);
  for (unsigned long long i = start; i < start + n; ++i)
    if (symbols.find(text[static_cast<size_t>(i)]) != std::wstring::npos) return i;
  return static_cast<unsigned long long>(-1);
}

}  // namespace String
}  // namespace Utils
