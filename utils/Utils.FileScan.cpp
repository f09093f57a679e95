#include "utils/Utils.FileScan.h"

#include <emmintrin.h>

namespace Utils {
namespace FileScan {

namespace {

static_assert(sizeof(wchar_t) == 2, "UTF-16 wchar_t");

inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline unsigned Mask(__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); }

}  // namespace

std::size_t FindChar(const char* p, std::size_t n, char c) {
  const __m128i vc = _mm_set1_epi8(c);
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16)
    if (const unsigned m = Mask(_mm_cmpeq_epi8(Load(p + i), vc))) return i + __builtin_ctz(m);
  return i + Plain::FindChar(p + i, n - i, c);
}

std::size_t FindChar(const wchar_t* p, std::size_t n, wchar_t c) {
  const __m128i vc = _mm_set1_epi16(static_cast<short>(c));
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8)
    if (const unsigned m = Mask(_mm_cmpeq_epi16(Load(p + i), vc))) return i + __builtin_ctz(m) / 2;
  return i + Plain::FindChar(p + i, n - i, c);
}

}  // namespace FileScan
}  // namespace Utils
