#pragma once
// Searches over UTF-16 text, eight code units at a time (SSE2), for the line loops of the document
// engine. Each has a plain version in TextScan::Plain, one code unit at a time, that gives the same
// results: the tests compare the two on random texts.
//
//   const size_t at = Utils::TextScan::FindPair(text.data(), text.size(), L'\r', L'\n');  // first CR LF
#include <emmintrin.h>

#include <cstddef>

namespace Utils {
namespace TextScan {

static_assert(sizeof(wchar_t) == 2, "UTF-16 wchar_t");

inline unsigned Mask(__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); }
inline size_t Bit(unsigned m) { return static_cast<size_t>(__builtin_ctz(m)) / 2; }

// One line from `p` (n characters to the end of the text): where it ends and where its first
// "=", first `tag` and first NUL stand. Positions are counted from p; n means none.
struct LineScan {
  size_t end, next, eq, tag, nul;
};

// The searches one code unit at a time: the reference that the fast versions below must match.
namespace Plain {

inline size_t FindChar(const wchar_t* p, size_t n, wchar_t c) {
  size_t i = 0;
  while (i < n && p[i] != c) ++i;
  return i;
}

inline size_t FindAny(const wchar_t* p, size_t n, wchar_t a, wchar_t b, wchar_t c) {
  size_t i = 0;
  while (i < n && p[i] != a && p[i] != b && p[i] != c) ++i;
  return i;
}

inline size_t FindPair(const wchar_t* p, size_t n, wchar_t a, wchar_t b) {
  for (size_t i = 0; i + 1 < n; ++i)
    if (p[i] == a && p[i + 1] == b) return i;
  return n;
}

inline size_t FindSplitPoint(const wchar_t* p, size_t n) {
  for (size_t i = 0; i + 1 < n; ++i) {
    const wchar_t c = p[i], next = p[i + 1];
    if ((c == L'\n' && (next == L' ' || next == L'\t')) || (c == L'/' && (next == L'/' || next == L'*')) ||
        (c == L'*' && next == L'/'))
      return i;
  }
  return n;
}

inline size_t FindLoneBreak(const wchar_t* p, size_t n, size_t from) {
  for (size_t i = from; i < n; ++i) {
    if (p[i] == L'\r' && (i + 1 == n || p[i + 1] != L'\n')) return i;
    if (p[i] == L'\n' && (i == 0 || p[i - 1] != L'\r')) return i;
  }
  return n;
}

inline size_t FindNotAscii(const wchar_t* p, size_t n, wchar_t x, wchar_t y) {
  size_t i = 0;
  while (i < n && p[i] >= L' ' && p[i] <= L'~' && p[i] != x && p[i] != y) ++i;
  return i;
}

inline size_t CountChar(const wchar_t* p, size_t n, wchar_t c) {
  size_t count = 0;
  for (size_t i = 0; i < n; ++i) count += p[i] == c;
  return count;
}

inline void ScanLine(const wchar_t* p, size_t n, wchar_t tag, LineScan& s) {
  const size_t end = FindPair(p, n, L'\r', L'\n');
  s.end = end;
  s.next = end == n ? n : end + 2;
  s.eq = FindChar(p, end, L'=');
  s.tag = FindChar(p, end, tag);
  s.nul = FindChar(p, end, L'\0');
  // Positions not found in the line are n, as in the fast version.
  if (s.eq == end) s.eq = n;
  if (s.tag == end) s.tag = n;
  if (s.nul == end) s.nul = n;
}

}  // namespace Plain

// First i in [0, n) with p[i] == c; n when none.
inline size_t FindChar(const wchar_t* p, size_t n, wchar_t c) {
  const __m128i vc = _mm_set1_epi16(static_cast<short>(c));
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const unsigned m = Mask(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), vc));
    if (m) return i + Bit(m);
  }
  return i + Plain::FindChar(p + i, n - i, c);
}

// The number of i in [0, n) with p[i] == c.
inline size_t CountChar(const wchar_t* p, size_t n, wchar_t c) {
  const __m128i vc = _mm_set1_epi16(static_cast<short>(c));
  size_t count = 0, i = 0;
  for (; i + 8 <= n; i += 8)
    count += static_cast<size_t>(
                 __builtin_popcount(Mask(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), vc)))) /
             2;
  return count + Plain::CountChar(p + i, n - i, c);
}

// First i in [0, n) where p[i] is no printable ASCII character (space to '~'), or is x or y; n
// when none.
inline size_t FindNotAscii(const wchar_t* p, size_t n, wchar_t x, wchar_t y) {
  const __m128i space = _mm_set1_epi16(L' '), tilde = _mm_set1_epi16(L'~'), vx = _mm_set1_epi16(static_cast<short>(x)),
                vy = _mm_set1_epi16(static_cast<short>(y));
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    // Signed compares: code units from 0x8000 on are negative, below the space.
    const __m128i outside = _mm_or_si128(_mm_cmplt_epi16(v, space), _mm_cmpgt_epi16(v, tilde));
    const unsigned m = Mask(_mm_or_si128(outside, _mm_or_si128(_mm_cmpeq_epi16(v, vx), _mm_cmpeq_epi16(v, vy))));
    if (m) return i + Bit(m);
  }
  return i + Plain::FindNotAscii(p + i, n - i, x, y);
}

// First i in [0, n) with p[i] one of a, b, c; n when none.
inline size_t FindAny(const wchar_t* p, size_t n, wchar_t a, wchar_t b, wchar_t c) {
  const __m128i va = _mm_set1_epi16(static_cast<short>(a)), vb = _mm_set1_epi16(static_cast<short>(b)),
                vc = _mm_set1_epi16(static_cast<short>(c));
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const unsigned m =
        Mask(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(x, va), _mm_cmpeq_epi16(x, vb)), _mm_cmpeq_epi16(x, vc)));
    if (m) return i + Bit(m);
  }
  return i + Plain::FindAny(p + i, n - i, a, b, c);
}

// First i with p[i] == a and p[i + 1] == b, i + 1 < n; n when none.
inline size_t FindPair(const wchar_t* p, size_t n, wchar_t a, wchar_t b) {
  if (n < 2) return n;
  const __m128i va = _mm_set1_epi16(static_cast<short>(a)), vb = _mm_set1_epi16(static_cast<short>(b));
  size_t i = 0;
  for (; i + 9 <= n; i += 8) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
    const unsigned m = Mask(_mm_and_si128(_mm_cmpeq_epi16(x, va), _mm_cmpeq_epi16(y, vb)));
    if (m) return i + Bit(m);
  }
  return i + Plain::FindPair(p + i, n - i, a, b);
}

// First i with i + 1 < n where the split of lines has work: LF before a blank, or a comment
// mark ("//", "/*", "*/"); n when none.
inline size_t FindSplitPoint(const wchar_t* p, size_t n) {
  const __m128i vlf = _mm_set1_epi16(L'\n'), vsp = _mm_set1_epi16(L' '), vtab = _mm_set1_epi16(L'\t'),
                vsl = _mm_set1_epi16(L'/'), vst = _mm_set1_epi16(L'*');
  size_t i = 0;
  for (; i + 9 <= n; i += 8) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
    const __m128i ySlash = _mm_cmpeq_epi16(y, vsl);
    const __m128i blank = _mm_and_si128(_mm_cmpeq_epi16(x, vlf),
                                        _mm_or_si128(_mm_cmpeq_epi16(y, vsp), _mm_cmpeq_epi16(y, vtab)));
    const __m128i open = _mm_and_si128(_mm_cmpeq_epi16(x, vsl), _mm_or_si128(ySlash, _mm_cmpeq_epi16(y, vst)));
    const __m128i close = _mm_and_si128(_mm_cmpeq_epi16(x, vst), ySlash);
    const unsigned m = Mask(_mm_or_si128(blank, _mm_or_si128(open, close)));
    if (m) return i + Bit(m);
  }
  return i + Plain::FindSplitPoint(p + i, n - i);
}

// First i in [from, n) where p[i] is a lone line end: a CR not followed by LF, or an LF not
// following a CR; n when none.
inline size_t FindLoneBreak(const wchar_t* p, size_t n, size_t from) {
  size_t i = from;
  if (i == 0) {  // the blocks below look at the character before theirs
    if (n == 0 || Plain::FindLoneBreak(p, n < 2 ? n : 2, 0) == 0) return 0;
    i = 1;
  }
  const __m128i vcr = _mm_set1_epi16(L'\r'), vlf = _mm_set1_epi16(L'\n');
  for (; i + 9 <= n; i += 8) {  // p[i - 1] to p[i + 8]
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 1));
    const __m128i loneCr = _mm_andnot_si128(_mm_cmpeq_epi16(next, vlf), _mm_cmpeq_epi16(x, vcr));
    const __m128i loneLf = _mm_andnot_si128(_mm_cmpeq_epi16(before, vcr), _mm_cmpeq_epi16(x, vlf));
    const unsigned m = Mask(_mm_or_si128(loneCr, loneLf));
    if (m) return i + Bit(m);
  }
  return Plain::FindLoneBreak(p, n, i);
}


inline void ScanLine(const wchar_t* p, size_t n, wchar_t tag, LineScan& s) {
  s.eq = s.tag = s.nul = n;
  const __m128i vcr = _mm_set1_epi16(L'\r'), vlf = _mm_set1_epi16(L'\n'), veq = _mm_set1_epi16(L'='),
                vtag = _mm_set1_epi16(static_cast<short>(tag)), vnul = _mm_setzero_si128();
  size_t i = 0;
  for (; i + 9 <= n; i += 8) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
    const unsigned end = Mask(_mm_and_si128(_mm_cmpeq_epi16(x, vcr), _mm_cmpeq_epi16(y, vlf)));
    const unsigned below = end ? (end & (0u - end)) - 1 : ~0u;
    const unsigned eq = Mask(_mm_cmpeq_epi16(x, veq)) & below;
    const unsigned tg = Mask(_mm_cmpeq_epi16(x, vtag)) & below;
    const unsigned nul = Mask(_mm_cmpeq_epi16(x, vnul)) & below;
    if (eq && s.eq == n) s.eq = i + Bit(eq);
    if (tg && s.tag == n) s.tag = i + Bit(tg);
    if (nul && s.nul == n) s.nul = i + Bit(nul);
    if (end) {
      s.end = i + Bit(end);
      s.next = s.end + 2;
      return;
    }
  }
  for (; i < n; ++i) {
    const wchar_t c = p[i];
    if (c == L'\r' && i + 1 < n && p[i + 1] == L'\n') {
      s.end = i;
      s.next = i + 2;
      return;
    }
    if (c == L'=' && s.eq == n) s.eq = i;
    if (c == tag && s.tag == n) s.tag = i;
    if (c == L'\0' && s.nul == n) s.nul = i;
  }
  s.end = s.next = n;
}

}  // namespace TextScan
}  // namespace Utils
