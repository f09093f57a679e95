#pragma once
// Scans over the whole text of a file as it is read, sixteen bytes at a time: the NUL searches of
// the readers. Plain keeps the one-character loop that each must agree with
// (tests/filescan_test.cpp compares them on random texts).
#include <cstddef>

namespace Utils {
namespace FileScan {

// First i in [0, n) with p[i] == c; n when none.
std::size_t FindChar(const char* p, std::size_t n, char c);
std::size_t FindChar(const wchar_t* p, std::size_t n, wchar_t c);

namespace Plain {

template <typename C>
std::size_t FindChar(const C* p, std::size_t n, C c) {
  std::size_t i = 0;
  while (i < n && p[i] != c) ++i;
  return i;
}

}  // namespace Plain
}  // namespace FileScan
}  // namespace Utils
