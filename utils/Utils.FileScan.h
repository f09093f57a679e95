#pragma once
// Scans over the whole text of a file as it is read or written, sixteen bytes at a time: the NUL
// search of the ANSI reader and the ASCII run of the ANSI writer (the wide reader uses
// TextScan::FindChar). Plain keeps the one-character loop
// that each must agree with (tests/filescan_test.cpp compares them on random texts).
#include <cstddef>

namespace Utils {
namespace FileScan {

// First i in [0, n) with p[i] == c; n when none.
std::size_t FindChar(const char* p, std::size_t n, char c);
// Copies the units of p as bytes while they are ASCII (below 0x80); returns how many it copied, n
// when all are.
std::size_t NarrowAscii(const wchar_t* p, std::size_t n, char* out);
// How many units from the start are ASCII characters other than NUL (1 to 0x7F); n when all are.
std::size_t AsciiLength(const wchar_t* p, std::size_t n);

namespace Plain {

template <typename C>
std::size_t FindChar(const C* p, std::size_t n, C c) {
  std::size_t i = 0;
  while (i < n && p[i] != c) ++i;
  return i;
}

inline std::size_t NarrowAscii(const wchar_t* p, std::size_t n, char* out) {
  std::size_t i = 0;
  for (; i < n && p[i] < 0x80; ++i) out[i] = static_cast<char>(p[i]);
  return i;
}

inline std::size_t AsciiLength(const wchar_t* p, std::size_t n) {
  std::size_t i = 0;
  while (i < n && p[i] != 0 && p[i] < 0x80) ++i;
  return i;
}

}  // namespace Plain
}  // namespace FileScan
}  // namespace Utils
