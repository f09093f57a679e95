/*
 * Wide-string utilities for Windows: number formatting, bounded search and counting, in-place
 * replacement, deletion, trimming and upper-casing, a catalogue of character sets chosen by id,
 * decimal, hex and octal tests, and path helpers. Functions that take a range first pass the text
 * size, start and count to Checking::CountDirect or CountReverse and go on with the count it
 * returns. The path helpers are built on the string functions: Has uses Upper and SplitW, UniteW
 * uses ReplaceW, and TrimNameFileCW uses PosByReverseNumberSubStringsW. Failures are thrown
 * through STR_FAIL or an error report.
 */
#include "utils/Utils.Strings.h"

#include <windows.h>

#include <string_view>

#include "utils/Utils.Checking.h"
#include "utils/Utils.Error.h"

namespace {

// All bits set. It is the "not found" result and, passed as a start or count, the "to the end"
// value.
constexpr unsigned long long npos = static_cast<unsigned long long>(-1);

// Report of a free function of this file: heading of a function, no error description.
#define STR_FAIL(message) SCRIVO_THROW(L"[f]", (message), false)

// --- The character-set catalogue, built at compile time ---------------------

#define DIGITS L"0123456789"
#define GREEK_SMALL                                                                                            \
  L"\u03B1\u03B2\u03B3\u03B4\u03B5\u03B6\u03B7\u03B8\u03B9\u03BA\u03BB\u03BC\u03BD\u03BE\u03BF\u03C0\u03C1" \
  L"\u03C3\u03C2\u03C4\u03C5\u03C6\u03C7\u03C8\u03C9"
#define GREEK_CAPITAL                                                                                          \
  L"\u0391\u0392\u0393\u0394\u0395\u0396\u0397\u0398\u0399\u039A\u039B\u039C\u039D\u039E\u039F\u03A0\u03A1" \
  L"\u03A3\u03A4\u03A5\u03A6\u03A7\u03A8\u03A9"
#define LATIN_SMALL L"abcdefghijklmnopqrstuvwxyz"
#define LATIN_CAPITAL L"ABCDEFGHIJKLMNOPQRSTUVWXYZ"
#define CYRILLIC_SMALL                                                                                         \
  L"\u0430\u0431\u0432\u0433\u0434\u0435\u0451\u0436\u0437\u0438\u0439\u043A\u043B\u043C\u043D\u043E\u043F" \
  L"\u0440\u0441\u0442\u0443\u0444\u0445\u0446\u0447\u0448\u0449\u044A\u044B\u044C\u044D\u044E\u044F"
#define CYRILLIC_CAPITAL                                                                                       \
  L"\u0410\u0411\u0412\u0413\u0414\u0415\u0401\u0416\u0417\u0418\u0419\u041A\u041B\u041C\u041D\u041E\u041F" \
  L"\u0420\u0421\u0422\u0423\u0424\u0425\u0426\u0427\u0428\u0429\u042A\u042B\u042C\u042D\u042E\u042F"
#define CURRENCY                                                                                               \
  L"\u00A4\u20B3\u0E3F\u20B5\u00A2\u20A1\u20A2\u20A0$\u20AB\u09F3\u20AF\u20AC\u0192\u20A3\u20B2\u20B4\u20AD" \
  L"\u20A5\u20A6\u20A7\u20B1\u20B0\u00A3\u20A8\u20AA\u20AE\u20A9\u00A5\u17DB"

// Indexed by set id, with CharSetCount entries. Each entry is adjacent wide literals joined at
// compile time, so id 1 is "." followed by DIGITS. CharSetW and IsSymbolOfSetW reject ids at or
// past CharSetCount before indexing.
constexpr std::wstring_view kSets[Utils::String::CharSetCount] = {
    /* 0 */ DIGITS,
    /* 1 */ L"." DIGITS,
    /* 2 */ DIGITS L"abcdefABCDEF",
    /* 3 */ L"01234567",
    /* 4 */ GREEK_SMALL GREEK_CAPITAL,
    /* 5 */ GREEK_SMALL GREEK_CAPITAL DIGITS,
    /* 6 */ GREEK_SMALL,
    /* 7 */ GREEK_SMALL DIGITS,
    /* 8 */ GREEK_CAPITAL,
    /* 9 */ GREEK_CAPITAL DIGITS,
    /* 10 */ L":.\"/[];|=",
    /* 11 */ L":/*?\"<>|",
    /* 12 */ LATIN_SMALL LATIN_CAPITAL,
    /* 13 */ LATIN_SMALL LATIN_CAPITAL DIGITS,
    /* 14 */ LATIN_SMALL,
    /* 15 */ LATIN_SMALL DIGITS,
    /* 16 */ LATIN_CAPITAL,
    /* 17 */ LATIN_CAPITAL DIGITS,
    /* 18 */ CYRILLIC_SMALL CYRILLIC_CAPITAL,
    /* 19 */ CYRILLIC_SMALL CYRILLIC_CAPITAL DIGITS,
    /* 20 */ CYRILLIC_SMALL,
    /* 21 */ CYRILLIC_SMALL DIGITS,
    /* 22 */ CYRILLIC_CAPITAL,
    /* 23 */ CYRILLIC_CAPITAL DIGITS,
    /* 24 */
    L"\u2019'[](){}\u27E8\u27E9:,\u2012\u2013\u2014\u2015\u2026!.-\u2010?\u2018\u2019\u201C\u201D\u00AB\u00BB;/",
    /* 25 */ L" \u2002\u2003\u2420\u2422\u2423\u00B7",
    /* 26 */
    L"&@*\\\u2022^\u00A9" CURRENCY
    L"\u2020\u2021\u00B0\u00A1\u00BF#\u2116\u00BA\u00AA%\u2030\u2031\u00B6\u2032\u2033\u2034\u00AE\u00A7\u2120"
    L"\u2117~\u2122_|\u00A6\u2042\u203D",
    /* 27 */ CURRENCY,
    /* 28 */
    L"+\u2212\u00D7\u2219:\u2215/\u00F7^=\u2248\u2260\u2261<>~\u00B1\u221A!\u21D2\u21D4\u2227\u2228\u00AC\u2200"
    L"\u2203{}\u2205\u2208\u2209\u2286\u2282\u2ACB\u222A\u22C2\\\u2192\u21A6\u2115\u2124\u211A\u211D\u2102"
    L"\u2264\u2265\u221A\u221E|\u2211\u220F\u222B%",
};

// Named views into the catalogue for the number and path tests.
constexpr std::wstring_view kDecimalSet = kSets[1];
constexpr std::wstring_view kHexSet = kSets[2];
constexpr std::wstring_view kOctalSet = kSets[3];
constexpr std::wstring_view kForbiddenPath = kSets[11];
// Set 11 without '/', so addresses checked in Has may contain forward slashes.
constexpr std::wstring_view kForbiddenAddress = L":*?\"<>|";

// Reserved device names, compared whole and case-sensitively.
constexpr std::wstring_view kReservedNames[] = {
    L"con",  L"nul",  L"prn",  L"AUX",  L"COM1", L"COM2", L"COM3", L"COM4", L"COM5", L"COM6", L"COM7",
    L"COM8", L"COM9", L"LPT1", L"LPT2", L"LPT3", L"LPT4", L"LPT5", L"LPT6", L"LPT7", L"LPT8", L"LPT9"};

// Limit applied by Has only when the path is neither ftp nor prefixed with the long-path marker.
constexpr unsigned short kMaxPathLength = 255;

inline bool InSet(const wchar_t c, const std::wstring_view set) { return set.find(c) != std::wstring_view::npos; }

// Every character of text from position from on belongs to set.
inline bool AllInSet(const std::wstring& text, size_t from, const std::wstring_view set) {
  // A start at or past the end checks nothing and yields true.
  for (; from < text.size(); ++from)
    if (!InSet(text[from], set)) return false;
  return true;
}

const wchar_t* const kNoSet = L"Выбран не существующий набор символов.";
const wchar_t* const kNoSub = L"Отсутсвует искомая подстрока.";

}  // namespace

namespace Utils {

// Radix id 1 selects decimal, whose head is empty, so the prefix flag adds nothing here.
template <> std::wstring NumToStrW<unsigned short>(const unsigned short value) {
  return NumToStrW<unsigned long long>(value, 1, true);
}

template <>
std::wstring NumToStrW<unsigned long long>(unsigned long long value, const unsigned short radix, const bool prefix) {
  unsigned base;
  const wchar_t* head;
  // radix is an id, not a base: 0 gives octal with head "0", 1 decimal, 2 hex with head "0x". Any
  // other id throws a bare wide string, not a report.
  switch (radix) {
    case 0: base = 8; head = L"0"; break;
    case 1: base = 10; head = L""; break;
    case 2: base = 16; head = L"0x"; break;
    default:
      throw L"Ошибка в функции \"Utils::NumToStrA()\"\n\nНеправильно выбран идентификатор системы счисления.";
  }
  // 24 slots cover the longest case, 22 octal digits for a 64-bit value. Digits are written from
  // the back, so no reversal is needed.
  wchar_t digits[24];
  wchar_t* p = digits + 24;
  // The do-while makes value 0 yield "0". For example, 255 with radix 2 and prefix gives "F", "F",
  // then "0xFF".
  do {
    *--p = L"0123456789ABCDEF"[value % base];
    value /= base;
  } while (value != 0);
  std::wstring text = prefix ? head : L"";
  text.append(p, digits + 24);
  return text;
}

namespace String {

// --- Search and count -------------------------------------------------------

unsigned long long FindDirectW(const std::wstring& text, const std::wstring& sub, const unsigned long long start,
                               unsigned long long count) {
  const Error::Site where = SCRIVO_WHERE;
  if (sub.empty()) STR_FAIL(kNoSub);
  count = Checking::CountDirect<unsigned long long, unsigned long long, unsigned long long>(where, text.size(), start,
                                                                                          count);
  // find scans from start to the end of the text. The next check rejects a hit whose end passes
  // start + count. For "abcabc", "bc" and start 0, count 3 accepts hit 1 (1 + 2 ≤ 3), while count
  // 2 returns npos.
  const size_t pos = text.find(sub, start);
  if (pos == std::wstring::npos || pos + sub.size() > start + count) return npos;
  return pos;
}

unsigned long long FindSymbolDirectW(const std::wstring& text, const wchar_t symbol, const unsigned long long start,
                                     unsigned long long count) {
  return FindDirectW(text, std::wstring(1, symbol), start, count);
}

unsigned long long NumberSubStringsDirectW(const std::wstring& text, const std::wstring& sub,
                                           const unsigned long long start, unsigned long long count) {
  const Error::Site where = SCRIVO_WHERE;
  count = Checking::CountDirect<unsigned long long, unsigned long long, unsigned long long>(where,
                                                                                          text.size(), start, count);
  if (sub.empty()) STR_FAIL(kNoSub);
  const unsigned long long end = start + count;
  unsigned long long number = 0;
  // Hits do not overlap because each search resumes past the previous hit. A hit counts when it
  // starts before end, so "aaaa" with "aa" over the whole text counts 2.
  for (size_t pos = text.find(sub, start); pos != std::wstring::npos && pos < end;
       pos = text.find(sub, pos + sub.size()))
    ++number;
  return number;
}

unsigned long long NumberSymbolsDirectW(const std::wstring& text, const wchar_t symbol) {
  return NumberSubStringsDirectW(text, std::wstring(1, symbol), 0, npos);
}

unsigned long long PosByReverseNumberSubStringsW(const std::wstring& text, const std::wstring& sub,
                                                 unsigned long long& n, unsigned long long start,
                                                 unsigned long long count) {
  const Error::Site where = SCRIVO_WHERE;
  count = Checking::CountReverse<unsigned long long, unsigned long long, unsigned long long>(where,
                                                                                           text.size(), start, count);
  if (sub.empty()) STR_FAIL(kNoSub);
  // n is in/out. Zero returns start unchanged and leaves n alone.
  if (n == 0) return start;
  // The reverse range runs down from start to low, both included.
  const unsigned long long low = start + 1 - count;
  unsigned long long found = 0;
  size_t pos = start;
  for (;;) {
    // rfind returns a hit beginning at or before pos. Stepping pos to hit - 1 lets hits overlap.
    // For "a/b/c" over the whole text, the first hit is 3 and the second is 1.
    const size_t hit = text.rfind(sub, pos);
    if (hit == std::wstring::npos || hit < low) break;
    if (++found == n) return hit;
    // Stops at position 0 so hit - 1 cannot wrap around.
    if (hit == 0) break;
    pos = hit - 1;
  }
  // On a miss, n is set to the number of hits actually found.
  n = found;
  return npos;
}

// --- Editing ----------------------------------------------------------------

std::wstring& ReplaceW(std::wstring& text, const unsigned long long start, unsigned long long count,
                       const std::wstring& what, const std::wstring& with, const bool whole) {
  const Error::Site where = SCRIVO_WHERE;
  count = Checking::CountDirect<unsigned long long, unsigned long long, unsigned long long>(where,
                                                                                          text.size(), start, count);
  // An empty what has no occurrence to replace.
  if (what.empty()) return text;
  // behind counts the characters after the range. It stays fixed while replacements change the
  // length, so the range always ends at text.size() - behind.
  const size_t behind = text.size() - (start + count);
  size_t pos = start;
  for (;;) {
    // A hit that swallowed characters behind the range leaves no range at all.
    if (text.size() <= behind) break;
    // With whole, the full what is matched and replaced. Otherwise any single character of what is
    // matched and only that character is replaced. For "a/b\c" with what "/\" and with "\", the
    // hits at 1 and 3 both become "\".
    const size_t hit = whole ? text.find(what, pos) : text.find_first_of(what, pos);
    if (hit == std::wstring::npos || hit >= text.size() - behind) break;
    text.replace(hit, whole ? what.size() : 1, with);
    // Searching resumes after the inserted text, so the replacement is never rescanned.
    pos = hit + with.size();
  }
  return text;
}

std::wstring& ReplaceW(std::wstring& text, const unsigned long long start, unsigned long long count,
                       const wchar_t what, const wchar_t with) {
  const Error::Site where = SCRIVO_WHERE;
  count = Checking::CountDirect<unsigned long long, unsigned long long, unsigned long long>(where,
                                                                                          text.size(), start, count);
  // Single-character replacement in place inside the range, so the length never changes.
  for (size_t i = start, end = start + count; i < end; ++i)
    if (text[i] == what) text[i] = with;
  return text;
}

std::wstring Replace(const std::wstring& text, const unsigned long long count, const std::wstring& what,
                     const std::wstring& with) {
  std::wstring copy = text;
  // Works on a copy. An empty text or a zero count returns the copy without calling ReplaceW.
  if (!copy.empty() && count != 0) ReplaceW(copy, 0, count, what, with, true);
  return copy;
}

std::wstring Replace(const std::wstring& text, const std::wstring& what, const std::wstring& with) {
  return Replace(text, text.size(), what, with);
}

std::wstring Replace(const std::wstring& text, const unsigned long long count, const wchar_t what,
                     const wchar_t with) {
  std::wstring copy = text;
  if (!copy.empty() && count != 0) ReplaceW(copy, 0, count, what, with);
  return copy;
}

std::wstring Replace(const std::wstring& text, const wchar_t what, const wchar_t with) {
  return Replace(text, text.size(), what, with);
}

std::wstring& DeleteW(std::wstring& text, const unsigned long long start, unsigned long long count,
                      const std::wstring& set) {
  const Error::Site where = SCRIVO_WHERE;
  count = Checking::CountDirect<unsigned long long, unsigned long long, unsigned long long>(where,
                                                                                          text.size(), start, count);
  size_t end = start + count;
  // After an erase the next character shifts into pos, so the search resumes there. end shrinks by
  // one to keep the range bound. "a-b-c" with set "-" over the whole text becomes "abc".
  for (size_t pos = text.find_first_of(set, start); pos != std::wstring::npos && pos < end;
       pos = text.find_first_of(set, pos)) {
    text.erase(pos, 1);
    --end;
  }
  return text;
}

std::wstring& TrimRightW(std::wstring& text, const std::wstring& set) {
  // The text is first cut at its first embedded zero, then set characters are trimmed from the
  // end. If every character is in the set, the text becomes empty. An empty set does only the zero
  // cut.
  const size_t zero = text.find(L'\0');
  if (zero != std::wstring::npos) text.erase(zero);
  if (!set.empty()) {
    const size_t last = text.find_last_not_of(set);
    text.erase(last == std::wstring::npos ? 0 : last + 1);
  }
  return text;
}

std::wstring& TrimLeftW(std::wstring& text, const std::wstring& set) {
  // An empty set returns at once, without even removing zeros. Otherwise leading zeros are removed
  // together with set characters.
  if (set.empty()) return text;
  size_t first = 0;
  while (first < text.size() && (text[first] == L'\0' || set.find(text[first]) != std::wstring::npos)) ++first;
  text.erase(0, first);
  return text;
}

std::wstring& UpperW(std::wstring& text, const unsigned long start, unsigned long count) {
  const Error::Site where = SCRIVO_WHERE;
  count = Checking::CountDirect<unsigned long long, unsigned long, unsigned long>(where, text.size(),
                                                                                 start, count);
  // CharUpperBuffW upper-cases count characters in place, starting at start.
  CharUpperBuffW(&text[start], count);
  return text;
}

std::wstring Upper(const std::wstring& text) {
  std::wstring copy = text;
  // The largest 32-bit count stands for the whole text. The count returned by CountDirect is what
  // reaches CharUpperBuffW.
  if (!copy.empty()) UpperW(copy, 0, 0xFFFFFFFFul);
  return copy;
}

// --- Character sets and number forms ------------------------------------------

std::wstring CharSetW(const unsigned short id) {
  if (id >= CharSetCount) STR_FAIL(kNoSet);
  return std::wstring(kSets[id]);
}

std::wstring CharSet(const unsigned short id) { return CharSetW(id); }

bool IsSymbolOfSetW(const wchar_t symbol, const unsigned short id) {
  // A bad id calls CharSetW only for its throw, so both functions report the same message and
  // kSets is never indexed out of range.
  if (id >= CharSetCount) CharSetW(id);  // throws the catalogue's own report
  return InSet(symbol, kSets[id]);
}

bool TextOfFullSymbolsW(const std::wstring& text, const std::wstring& set, const unsigned long long start,
                        unsigned long long count) {
  const Error::Site where = SCRIVO_WHERE;
  count = Checking::CountDirect<unsigned long long, unsigned long long, unsigned long long>(where,
                                                                                          text.size(), start, count);
  // An empty set gives false even for an empty range.
  if (set.empty()) return false;
  for (size_t i = start, end = start + count; i < end; ++i)
    if (set.find(text[i]) == std::wstring::npos) return false;
  return true;
}

// Returns 0 for not decimal, 1 for a zero value such as "-0.00", 2 for negative, 3 for
// non-negative, 4 for a negative value starting with 0 such as "-0.5", and 5 for a value starting
// with 0 such as "0.5". For "12" it returns 3; for "-12" it returns 2.
int IsDecimalW(const std::wstring& text) {
  // A sign counts when it is the only one of its kind and stands first.
  size_t minus = 0, plus = 0, dots = 0;
  for (const wchar_t c : text) {
    if (c == L'-') ++minus;
    else if (c == L'+') ++plus;
    else if (c == L'.') ++dots;
  }
  // A sign that does not count stays in the text and fails the digit check below, as in "1-2".
  const bool negative = minus == 1 && text[0] == L'-';
  const bool positive = plus == 1 && text[0] == L'+';
  if (dots > 1) return 0;
  const size_t s = (negative || positive) ? 1 : 0;
  const bool zero = s < text.size() && text[s] == L'0';
  // A leading 0 must be followed only by zeros and one dot before any other digit. "007" returns 0
  // because no dot comes before the 7.
  if (zero) {
    bool dot = false;
    size_t i = s + 1;
    for (; i < text.size(); ++i) {
      if (text[i] == L'0') continue;
      if (text[i] == L'.') {
        if (dot) return 0;
        dot = true;
        continue;
      }
      break;
    }
    if (i == text.size()) return 1;
    if (!dot) return 0;
  }
  // The check starts after a counted sign. kDecimalSet holds a dot, so "5." passes.
  if (!AllInSet(text, s, kDecimalSet)) return 0;
  if (negative) return zero ? 4 : 2;
  return zero ? 5 : 3;
}

bool IsHexW(const std::wstring& text) {
  // Needs "0x" or "0X" plus at least one hex digit: "0x1F" is true and "0x" is false.
  return text.size() >= 3 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X') && AllInSet(text, 2, kHexSet);
}

bool IsOctalW(const std::wstring& text) {
  // Needs a leading 0 plus at least one octal digit: "017" is true, while "0" and "08" are false.
  return text.size() >= 2 && text[0] == L'0' && AllInSet(text, 1, kOctalSet);
}

// --- Path texts ---------------------------------------------------------------

namespace Path {

std::wstring TrimEndSeparatorW(const std::wstring& path) {
  // Removes at most one trailing backslash. A trailing '/' stays.
  if (!path.empty() && path.back() == L'\\') return path.substr(0, path.size() - 1);
  return path;
}

std::wstring TrimEndSeparator(const std::wstring& path) { return TrimEndSeparatorW(path); }

std::wstring AddEndSeparatorW(const std::wstring& path, const wchar_t separator) {
  // Only a trailing backslash prevents the append, whatever separator is passed. An empty path
  // becomes the lone separator.
  if (!path.empty() && path.back() == L'\\') return path;
  return path + separator;
}

std::wstring AddEndSeparator(const std::wstring& path, const wchar_t separator) {
  return AddEndSeparatorW(path, separator);
}

std::wstring NameFileW(const std::wstring& path) {
  // The trailing separator is ignored only for the search. For "C:\dir\", the search in "C:\dir"
  // finds 2, and the original path from 3 gives "dir\".
  const size_t last = TrimEndSeparatorW(path).rfind(L'\\');
  if (last == std::wstring::npos) return path;
  return path.substr(last + 1);
}

bool Has(const std::wstring& path, const bool ftp) {
  const std::wstring upper = Upper(path);
  // The address form is chosen by the ftp flag or by an upper-cased start of FTP or HTTP. It only
  // changes which forbidden set applies.
  const bool address = ftp || upper.compare(0, 3, L"FTP") == 0 || upper.compare(0, 4, L"HTTP") == 0;
  // The "\\?\" prefix lifts the 255-character limit.
  const bool longPath = path.size() >= 4 && path.compare(0, 4, L"\\\\?\\") == 0;
  // An empty path returns false. Every other failure throws, and passing all checks returns true.
  if (path.empty()) return false;

  // Every failure is also written to the standard output.
  const char* const signature = __PRETTY_FUNCTION__;
  // Builds a report naming this function and the failing line, writes it to standard output, then
  // throws the report text.
  auto failure = [&](const int line, const std::wstring& message) {
    const std::wstring report =
        Error::ReportW<bool>(Error::Place(signature, L"[f]", __FILE__, line), message, false);
    Error::WriteStdOut(report + L"\n");
    throw report;
  };
  const std::wstring quoted = L" в пути:\n\"" + path + L"\".";

  // Only characters after the last colon are checked, so a drive such as "C:" is passed over. In
  // "C:\a?b", '?' fails at position 4, printed in decimal.
  const size_t colon = path.rfind(L':');
  const std::wstring_view forbidden = address ? kForbiddenAddress : kForbiddenPath;
  for (size_t i = colon == std::wstring::npos ? 0 : colon + 1; i < path.size(); ++i)
    if (InSet(path[i], forbidden))
      failure(__LINE__, L"Обнаружен запрещённый символ '" + std::wstring(1, path[i]) + L"' в позиции " +
              NumToStrW<unsigned long long>(i, 1, true) + quoted);

  // A trailing dot fails with the same message as a trailing space.
  if (path.back() == L'.' || path.back() == L' ') failure(__LINE__, L"Пробел в конце пути:\n\"" + path + L"\"");

  if (!ftp && !longPath && path.size() > kMaxPathLength)
    failure(__LINE__, L"Боле 255 символов в пути:\n\"" + path + L"\"");

  std::vector<std::wstring> parts;
  // SplitW yields prefixes of the path, each compared whole below, so "con\a" fails on part 1,
  // "con".
  SplitW(path, parts, ftp ? L'/' : L'\\');
  for (size_t i = 0; i < parts.size(); ++i)
    for (const std::wstring_view name : kReservedNames)
      if (parts[i] == name)
        failure(__LINE__, L"Использовано зарезервированное в Windows имя \"" + std::wstring(name) +
                L"\" с порядковым номером " + NumToStrW<unsigned long long>(i + 1, 1, true) + quoted);
  return true;
}

std::wstring UniteW(const std::wstring& path1, const std::wstring& path2, const wchar_t separator) {
  if (path1.empty()) STR_FAIL(L"Отсутствует путь 1.");
  if (path2.empty()) STR_FAIL(L"Отсутствует путь 2.");
  // When path2 starts with a slash, one trailing backslash of path1 is dropped. Otherwise a
  // separator is added.
  std::wstring united = (path2[0] == L'/' || path2[0] == L'\\') ? TrimEndSeparatorW(path1) + path2
                                                                 : AddEndSeparatorW(path1, separator) + path2;
  // Then every '/' or '\' becomes separator: "C:\a" plus "b/c" with '\' gives "C:\a\b\c".
  return ReplaceW(united, 0, npos, L"/\\", std::wstring(1, separator), false);
}

std::wstring Unite(const std::wstring& path1, const std::wstring& path2, const wchar_t separator) {
  return UniteW(path1, path2, separator);
}

std::wstring TrimNameFileCW(const std::wstring& path, const unsigned long long n, const wchar_t separator) {
  const std::wstring rest = TrimEndSeparatorW(path);
  if (rest.empty()) STR_FAIL(L"Отсутствует путь.");
  unsigned long long number = n;
  // n selects which separator counting back from the end. The copy keeps n itself unchanged.
  const unsigned long long pos = PosByReverseNumberSubStringsW(rest, std::wstring(1, separator), number, npos, npos);
  // When no such separator is found, the original path comes back, trailing separator included.
  if (pos == npos) return path;
  // Keeps rest up to and including the separator found.
  return rest.substr(0, pos + 1);
}

std::wstring TrimNameFileC(const std::wstring& path, const unsigned long long n, const wchar_t separator) {
  return TrimNameFileCW(path, n, separator);
}

unsigned long long SplitW(const std::wstring& path, std::vector<std::wstring>& parts, const wchar_t separator) {
  const std::wstring copy = AddEndSeparatorW(path, separator);
  // Each part is the prefix before a separator, not a single component: "C:\con\x" gives "C:",
  // "C:\con" and "C:\con\x". Searching from index 2, and from i + 2 onward, skips a separator that
  // directly follows the previous split point.
  for (size_t i = copy.find(separator, 2); i != std::wstring::npos; i = copy.find(separator, i + 2))
    parts.push_back(copy.substr(0, i));
  // Parts are appended to whatever parts already holds, and the total size is returned.
  return parts.size();
}

}  // namespace Path
}  // namespace String
}  // namespace Utils
