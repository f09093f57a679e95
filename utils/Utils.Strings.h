#pragma once
// Text toolkit: search, count, replace, delete, trim, upper-case, character sets,
// number forms, number texts and path texts. All text is std::wstring.
#include <string>
#include <vector>

namespace Utils {

// Decimal text of an unsigned short: plain digits, no sign, no grouping.
template <typename T> std::wstring NumToStrW(const T value);
// Text of an unsigned 64-bit value; radix 0 octal ("0" prefix), 1 decimal (never a
// prefix), 2 hexadecimal with capital digits ("0x" prefix). Any other radix throws
// a bare const wchar_t* text.
template <typename T> std::wstring NumToStrW(const T value, const unsigned short radix, const bool prefix);

template <> std::wstring NumToStrW<unsigned short>(const unsigned short value);
template <> std::wstring NumToStrW<unsigned long long>(const unsigned long long value, const unsigned short radix,
                                                       const bool prefix);

namespace String {

// --- Search and count -------------------------------------------------------

// First occurrence of sub lying wholly inside [start, start + count), or npos.
unsigned long long FindDirectW(const std::wstring& text, const std::wstring& sub, const unsigned long long start,
                               unsigned long long count);
unsigned long long FindSymbolDirectW(const std::wstring& text, const wchar_t symbol, const unsigned long long start,
                                     unsigned long long count);
// Occurrences that begin inside the range, counted without overlap.
unsigned long long NumberSubStringsDirectW(const std::wstring& text, const std::wstring& sub,
                                           const unsigned long long start, unsigned long long count);
// Occurrences of one character in the whole text.
unsigned long long NumberSymbolsDirectW(const std::wstring& text, const wchar_t symbol);
// Position of the n-th occurrence counted back from start (overlaps allowed); when fewer
// are found, n becomes the number found and the result is npos.
unsigned long long PosByReverseNumberSubStringsW(const std::wstring& text, const std::wstring& sub,
                                                 unsigned long long& n, unsigned long long start,
                                                 unsigned long long count);

// --- Editing ----------------------------------------------------------------

// whole: replace occurrences of what; else replace every character that is in what.
std::wstring& ReplaceW(std::wstring& text, const unsigned long long start, unsigned long long count,
                       const std::wstring& what, const std::wstring& with, const bool whole);
std::wstring& ReplaceW(std::wstring& text, const unsigned long long start, unsigned long long count,
                       const wchar_t what, const wchar_t with);
std::wstring Replace(const std::wstring& text, const unsigned long long count, const std::wstring& what,
                     const std::wstring& with);
std::wstring Replace(const std::wstring& text, const std::wstring& what, const std::wstring& with);
std::wstring Replace(const std::wstring& text, const unsigned long long count, const wchar_t what,
                     const wchar_t with);
std::wstring Replace(const std::wstring& text, const wchar_t what, const wchar_t with);

std::wstring& DeleteW(std::wstring& text, const unsigned long long start, unsigned long long count,
                      const std::wstring& set);
std::wstring& TrimRightW(std::wstring& text, const std::wstring& set);
std::wstring& TrimLeftW(std::wstring& text, const std::wstring& set);
std::wstring& UpperW(std::wstring& text, const unsigned long start, unsigned long count);
std::wstring Upper(const std::wstring& text);

// --- Character sets and number forms ------------------------------------------

// Number of sets in the catalogue (ids 0 .. CharSetCount - 1).
constexpr unsigned short CharSetCount = 29;

std::wstring CharSetW(const unsigned short id);
std::wstring CharSet(const unsigned short id);
bool IsSymbolOfSetW(const wchar_t symbol, const unsigned short id);
bool TextOfFullSymbolsW(const std::wstring& text, const std::wstring& set, const unsigned long long start,
                        unsigned long long count);
// 0 not decimal; 1 zero; 2 negative; 3 unsigned or "+"; 4 negative "0.x"; 5 unsigned "0.x".
int IsDecimalW(const std::wstring& text);
bool IsHexW(const std::wstring& text);
bool IsOctalW(const std::wstring& text);

namespace Path {

std::wstring TrimEndSeparatorW(const std::wstring& path);
std::wstring TrimEndSeparator(const std::wstring& path);
std::wstring AddEndSeparatorW(const std::wstring& path, const wchar_t separator);
std::wstring AddEndSeparator(const std::wstring& path, const wchar_t separator);
std::wstring NameFileW(const std::wstring& path);

// False for an empty path, true when every test passes; a failed test throws its report.
bool Has(const std::wstring& path, const bool ftp);
std::wstring UniteW(const std::wstring& path1, const std::wstring& path2, const wchar_t separator);
std::wstring Unite(const std::wstring& path1, const std::wstring& path2, const wchar_t separator);
// The path cut after its n-th separator from the end; the whole path when there are fewer.
std::wstring TrimNameFileCW(const std::wstring& path, const unsigned long long n, const wchar_t separator);
std::wstring TrimNameFileC(const std::wstring& path, const unsigned long long n, const wchar_t separator);
// Appends the path's prefixes ending before each separator; returns parts.size().
unsigned long long SplitW(const std::wstring& path, std::vector<std::wstring>& parts, const wchar_t separator);

}  // namespace Path
}  // namespace String
}  // namespace Utils
