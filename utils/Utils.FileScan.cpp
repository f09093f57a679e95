/*
 * Vector versions of the Plain scans, which compare sixteen bytes per SSE2 instruction and then
 * hand the remaining tail to the Plain loop, so the result equals the Plain result.
 */
#include "utils/Utils.FileScan.h"

#include <emmintrin.h>

namespace Utils {
namespace FileScan {

namespace {

// The wide scans count eight units in a 16-byte vector, which assumes 2-byte units.
static_assert(sizeof(wchar_t) == 2, "UTF-16 wchar_t");

inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline unsigned Mask(__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); }

}  // namespace

// The comparison mask has one bit per byte, so its lowest set bit is the index of the first match
// within the block.
std::size_t FindChar(const char* p, std::size_t n, char c) {
  const __m128i vc = _mm_set1_epi8(c);
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16)
    if (const unsigned m = Mask(_mm_cmpeq_epi8(Load(p + i), vc))) return i + __builtin_ctz(m);
  return i + Plain::FindChar(p + i, n - i, c);
}

std::size_t NarrowAscii(const wchar_t* p, std::size_t n, char* out) {
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80)), zero = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i a = Load(p + i), b = Load(p + i + 8);
    // Sixteen units at once while none has a bit above 0x7F; the plain loop finds the first that has.
    if (Mask(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), high), zero)) != 0xFFFF) break;
    // Packing cannot saturate here: every unit was checked to be below 0x80.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
  }
  return i + Plain::NarrowAscii(p + i, n - i, out + i);
}

std::size_t AsciiLength(const wchar_t* p, std::size_t n) {
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80)), zero = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i x = Load(p + i);
    const unsigned stop =
        Mask(_mm_cmpeq_epi16(x, zero)) | (~Mask(_mm_cmpeq_epi16(_mm_and_si128(x, high), zero)) & 0xFFFF);
    // Each 16-bit unit sets two mask bits, so the bit index is halved; a stop bit marks either a
    // NUL unit or a unit of 0x80 or above.
    if (stop) return i + __builtin_ctz(stop) / 2;
  }
  return i + Plain::AsciiLength(p + i, n - i);
}

}  // namespace FileScan
}  // namespace Utils
