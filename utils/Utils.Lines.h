#pragma once
// The lines of a document text as the engine parses them: lines end with CR LF, "//" lines and
// "/*" .. "*/" blocks are comments, a header line is named by what lies between its tags.
#include <cstddef>
#include <string>
#include <string_view>

#include "utils/Utils.TextScan.h"

namespace Utils {
namespace Lines {

// Position of the pair a b at or after `from` in s; npos when none.
inline size_t FindPairIn(const std::wstring& s, size_t from, wchar_t a, wchar_t b) {
  if (from >= s.size()) return std::wstring::npos;
  const size_t n = s.size() - from;
  const size_t i = TextScan::FindPair(s.data() + from, n, a, b);
  return i == n ? std::wstring::npos : from + i;
}

// Finds CR LF from `from`; returns the end of the line (the CR, or the text length) and sets
// `next` to the start of the following line.
inline size_t LineEnd(const std::wstring& s, size_t from, size_t& next) {
  const size_t e = FindPairIn(s, from, L'\r', L'\n');
  if (e == std::wstring::npos) {
    next = s.size();
    return s.size();
  }
  next = e + 2;
  return e;
}

// A "/*" line starts a block that runs to the line holding the first "*/" at or after its start.
// Returns the start of the line after the block, or npos when no "*/" follows.
inline size_t BlockNext(const std::wstring& s, size_t lineStart) {
  const size_t q = FindPairIn(s, lineStart, L'*', L'/');
  if (q == std::wstring::npos) return std::wstring::npos;
  size_t next;
  LineEnd(s, q + 2, next);
  return next;
}

inline bool StartsBlock(const std::wstring& s, size_t pos, size_t end) {
  return end - pos >= 2 && s[pos] == L'/' && s[pos + 1] == L'*';
}

// A header line as the check keeps it: its tabs deleted (into `buffer`, when it has any) and its
// trailing spaces cut.
inline std::wstring_view KeptHeader(const wchar_t* line, size_t len, std::wstring& buffer) {
  std::wstring_view h(line, len);
  if (TextScan::FindChar(line, len, L'\t') != len) {
    buffer.clear();
    for (size_t k = 0; k < len; ++k)
      if (line[k] != L'\t') buffer.push_back(line[k]);
    h = buffer;
  }
  while (!h.empty() && h.back() == L' ') h.remove_suffix(1);
  return h;
}

// The section name of a kept header line: the line without its first character and, when the pair
// has a closing tag, its last one; empty when nothing is left.
inline std::wstring_view HeaderName(std::wstring_view h, wchar_t close) {
  const size_t drop = close != L' ' ? 2 : 1;
  return h.size() > drop ? h.substr(1, h.size() - drop) : std::wstring_view();
}

}  // namespace Lines
}  // namespace Utils
