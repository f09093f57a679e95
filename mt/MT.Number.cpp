#include "mt/MT.Number.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>

#include "utils/Utils.Error.h"
#include "utils/Utils.Type.h"

namespace Utils {
namespace {

// Widens ASCII characters to `to`; returns their number.
size_t Widen(wchar_t* to, const char* first, const char* last) {
  const size_t n = static_cast<size_t>(last - first);
  while (first != last) *to++ = static_cast<wchar_t>(static_cast<unsigned char>(*first++));
  return n;
}

template <typename I> size_t WriteInteger(wchar_t* out, const I value) {
  char buffer[24];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return Widen(out, buffer, r.ptr);
}

constexpr unsigned long long kPow10[20] = {1ULL,
                                          10ULL,
                                          100ULL,
                                          1000ULL,
                                          10000ULL,
                                          100000ULL,
                                          1000000ULL,
                                          10000000ULL,
                                          100000000ULL,
                                          1000000000ULL,
                                          10000000000ULL,
                                          100000000000ULL,
                                          1000000000000ULL,
                                          10000000000000ULL,
                                          100000000000000ULL,
                                          1000000000000000ULL,
                                          10000000000000000ULL,
                                          100000000000000000ULL,
                                          1000000000000000000ULL,
                                          10000000000000000000ULL};

// The common case in integer arithmetic: value * 10^digits rounded half to even, exactly, when
// digits <= 19 and the result fits 64 bits. Writes the text and returns its length, else 0.
size_t WriteFixedShort(wchar_t* out, const double value, const unsigned short digits) {
  if (digits > 19) return 0;
  unsigned long long bits;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = bits >> 63;
  const int biased = int((bits >> 52) & 0x7FF);
  unsigned long long mantissa = bits & ((1ULL << 52) - 1);
  if (biased == 0x7FF) return 0;  // infinity, NaN
  int exponent;                    // value = mantissa * 2^exponent
  if (biased == 0) {
    exponent = -1074;
  } else {
    mantissa |= 1ULL << 52;
    exponent = biased - 1075;
  }
  unsigned long long scaled;  // value * 10^digits, rounded
  if (exponent >= 0) {
    if (exponent > 10) return 0;  // may not fit 64 bits
    const unsigned __int128 whole = static_cast<unsigned __int128>(mantissa << exponent) * kPow10[digits];
    if (whole >> 64) return 0;
    scaled = static_cast<unsigned long long>(whole);
  } else {
    const unsigned __int128 product = static_cast<unsigned __int128>(mantissa) * kPow10[digits];  // < 2^117
    const int shift = -exponent;
    if (shift >= 118) {
      scaled = 0;  // below half a unit of the last decimal
    } else {
      const unsigned __int128 quotient = product >> shift;
      const unsigned __int128 rest = product - (quotient << shift);
      const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
      unsigned __int128 rounded = quotient;
      if (rest > half || (rest == half && (quotient & 1))) ++rounded;
      if (rounded >> 64) return 0;
      scaled = static_cast<unsigned long long>(rounded);
    }
  }
  // The digits of `scaled` with the point before the last `digits` of them, zeros added in front
  // when it has fewer.
  char buffer[24];
  const char* const first = buffer;
  const char* const last = std::to_chars(buffer, buffer + sizeof buffer, scaled).ptr;
  const size_t length = static_cast<size_t>(last - first);
  wchar_t* to = out;
  if (negative) *to++ = L'-';
  if (length <= digits) {
    *to++ = L'0';
    if (digits) *to++ = L'.';
    for (size_t i = length; i < digits; ++i) *to++ = L'0';
    to += Widen(to, first, last);
  } else {
    to += Widen(to, first, last - digits);
    if (digits) {
      *to++ = L'.';
      to += Widen(to, last - digits, last);
    }
  }
  return static_cast<size_t>(to - out);
}

// Longest fixed-notation text: sign, up to 309 integer digits, the point and the decimals.
size_t MaxFixed(const unsigned short digits) {
  return 16 + std::numeric_limits<double>::max_exponent10 + 1 + size_t(digits);
}

// Fixed notation with exactly `digits` decimals, as printf's "%.*f" in the "C" locale writes it
// (exact binary value, ties to even), without touching any locale. out has MaxFixed(digits) room.
size_t WriteFixed(wchar_t* out, const double value, const unsigned short digits) {
  if (const size_t n = WriteFixedShort(out, value, digits)) return n;
  if (std::isnan(value)) return Widen(out, "nan", "nan" + 3);  // whatever its sign bit (0.0 / 0.0 sets it)
  const size_t need = MaxFixed(digits);
  char small[512];
  std::unique_ptr<char[]> large;
  char* buffer = small;
  if (need > sizeof small) {
    large.reset(new char[need]);
    buffer = large.get();
  }
  const std::to_chars_result r = std::to_chars(buffer, buffer + need, value, std::chars_format::fixed, int(digits));
  return Widen(out, buffer, r.ptr);
}

}  // namespace

template <> std::wstring NumToStrW<bool>(const bool value) { return value ? L"1" : L"0"; }

#define SCRIVO_INTEGER_WRITER(T)                         \
  template <> std::wstring NumToStrW<T>(const T value) { \
    std::wstring text;                                   \
    String::AppendNumberW<T>(text, value, 0);            \
    return text;                                         \
  }
SCRIVO_INTEGER_WRITER(char)
SCRIVO_INTEGER_WRITER(unsigned char)
SCRIVO_INTEGER_WRITER(short)
SCRIVO_INTEGER_WRITER(int)
SCRIVO_INTEGER_WRITER(unsigned int)
SCRIVO_INTEGER_WRITER(long long)
#undef SCRIVO_INTEGER_WRITER

template <> std::wstring NumToStrW<float>(const float value, const unsigned short digits) {
  std::wstring text;
  String::AppendNumberW<float>(text, value, digits);
  return text;
}

template <> std::wstring NumToStrW<double>(const double value, const unsigned short digits) {
  std::wstring text;
  String::AppendNumberW<double>(text, value, digits);
  return text;
}

namespace String {
namespace {

// The longest run of digits of `base` from `at`; false when there is none. A run beyond 64 bits
// sets overflow (the digits are still consumed).
bool ReadDigits(const wchar_t*& at, const wchar_t* end, const unsigned base, unsigned long long& value,
                bool& overflow) {
  value = 0;
  overflow = false;
  const wchar_t* start = at;
  for (; at != end; ++at) {
    const wchar_t c = *at;
    unsigned digit;
    if (c >= L'0' && c <= L'9') digit = unsigned(c - L'0');
    else if (c >= L'a' && c <= L'f') digit = unsigned(c - L'a') + 10;
    else if (c >= L'A' && c <= L'F') digit = unsigned(c - L'A') + 10;
    else break;
    if (digit >= base) break;
    if (!overflow && (__builtin_mul_overflow(value, base, &value) || __builtin_add_overflow(value, digit, &value)))
      overflow = true;
  }
  if (overflow) value = 0;
  return at != start;
}

enum Base : unsigned { kDecimal = 10, kHex = 16, kOctal = 8 };

// Sign and digit run of a checked text: '-' or '+' only in decimal text, "0x" skipped in hex.
struct Run {
  bool negative = false;
  bool digits = false;
  bool overflow = false;
  unsigned long long magnitude = 0;
};

Run ReadRun(const std::wstring& text, const Base base) {
  Run run;
  const wchar_t* at = text.data();
  const wchar_t* end = at + text.size();
  if (base == kDecimal && at != end && (*at == L'-' || *at == L'+')) run.negative = *at++ == L'-';
  if (base == kHex) at += 2;
  run.digits = ReadDigits(at, end, base, run.magnitude, run.overflow);
  return run;
}

long long ReadSigned(const std::wstring& text, const Base base) {
  const Run run = ReadRun(text, base);
  if (!run.digits || run.overflow) return 0;
  const unsigned long long limit = run.negative ? (1ULL << 63) : (1ULL << 63) - 1;
  if (run.magnitude > limit) return 0;
  const unsigned long long bits = run.negative ? 0 - run.magnitude : run.magnitude;
  return static_cast<long long>(bits);
}

unsigned long long ReadUnsigned(const std::wstring& text, const Base base) {
  const Run run = ReadRun(text, base);
  if (!run.digits || run.overflow) return 0;
  return run.negative ? 0 - run.magnitude : run.magnitude;
}

// Hexadecimal text is read as an unsigned integer first. A leading zero is no octal mark for a
// floating value: octal text ("017") is read as the decimal digits it holds (17).
double ReadDouble(const std::wstring& text, const Base base) {
  if (base == kHex) return static_cast<double>(ReadUnsigned(text, base));
  // Decimal or octal text: an optional sign, then only digits and at most one '.'.
  size_t from = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == L'-' || text[0] == L'+')) {
    negative = text[0] == L'-';
    from = 1;
  }
  const size_t length = text.size() - from;
  if (length == 0) return 0;  // a lone sign
  char small[128] = {};
  std::unique_ptr<char[]> large;
  char* buffer = small;
  if (length > sizeof small) {
    large.reset(new char[length]);
    buffer = large.get();
  }
  for (size_t i = 0; i < length; ++i) buffer[i] = static_cast<char>(text[from + i]);
  double value = 0;
  const std::from_chars_result r = std::from_chars(buffer, buffer + length, value, std::chars_format::fixed);
  if (r.ec == std::errc::invalid_argument) return 0;  // no digit at all
  if (r.ec == std::errc::result_out_of_range) {
    // Without an exponent only a non-zero integer part can overflow; anything else underflows.
    bool integerPart = false;
    for (size_t i = 0; i < length && buffer[i] != '.'; ++i)
      if (buffer[i] != '0') integerPart = true;
    value = integerPart ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

// The nearest float; beyond the float range an infinity of the sign (the direct conversion of such
// a double is undefined).
float ToFloat(const double value) {
  // Halfway between FLT_MAX and the next power of two: from here on the nearest float is infinite.
  constexpr double kOverflow = 0x1.ffffffp127;
  if (value >= kOverflow) return std::numeric_limits<float>::infinity();
  if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

}  // namespace

namespace Detail {
const wchar_t* const kWStringText =
    L"class std::basic_string<wchar_t,struct std::char_traits<wchar_t>,class std::allocator<wchar_t> >";

template <typename T> const wchar_t* TypeTextW() {
  if constexpr (std::is_same_v<T, bool>) return L"bool";
  else if constexpr (std::is_same_v<T, char>) return L"char";
  else if constexpr (std::is_same_v<T, unsigned char>) return L"unsigned char";
  else if constexpr (std::is_same_v<T, short>) return L"short";
  else if constexpr (std::is_same_v<T, unsigned short>) return L"unsigned short";
  else if constexpr (std::is_same_v<T, int>) return L"int";
  else if constexpr (std::is_same_v<T, unsigned int>) return L"unsigned int";
  else if constexpr (std::is_same_v<T, long long>) return L"__int64";
  else if constexpr (std::is_same_v<T, unsigned long long>) return L"unsigned __int64";
  else if constexpr (std::is_same_v<T, float>) return L"float";
  else return L"double";
}

#define SCRIVO_TYPE_TEXT(T) template const wchar_t* TypeTextW<T>();
SCRIVO_NUMBER_TYPES(SCRIVO_TYPE_TEXT)
#undef SCRIVO_TYPE_TEXT
}  // namespace Detail

template <typename T> T StringToNumberW(const std::wstring& text) {
  const Type::Grup grup = Type::GetGrup<T>();
  if (text.empty()) return T(0);
  Base base;
  if (IsDecimalW(text) != 0) base = kDecimal;
  else if (IsHexW(text)) base = kHex;
  else if (IsOctalW(text)) base = kOctal;
  else {
    const std::wstring name = std::wstring(Detail::TypeTextW<T>()) + L" __cdecl Utils::String::StringToNumberW<" +
                              Detail::TypeTextW<T>() + L">(const " + Detail::kWStringText + L" &)";
    SCRIVO_THROW_NAMED(name, L"", L"Строка \"" + text + L"\" не является числом.", false);
  }
  if constexpr (std::is_same_v<T, bool>) {
    return ReadUnsigned(text, base) != 0;
  } else if constexpr (std::is_floating_point_v<T>) {
    const double value = ReadDouble(text, base);
    if constexpr (std::is_same_v<T, float>) return ToFloat(value);
    else return value;
  } else {
    // Keep the low bits of the 64-bit value, two's complement.
    using U = std::make_unsigned_t<T>;
    const unsigned long long bits = grup == Type::GRUP_SIGNED ? static_cast<unsigned long long>(ReadSigned(text, base))
                                                              : ReadUnsigned(text, base);
    return static_cast<T>(static_cast<U>(bits));
  }
}

#define SCRIVO_READER(T) template T StringToNumberW<T>(const std::wstring&);
SCRIVO_NUMBER_TYPES(SCRIVO_READER)
#undef SCRIVO_READER

template <typename T> size_t MaxNumberTextW(const unsigned short digits) {
  if constexpr (std::is_floating_point_v<T>) return MaxFixed(digits);
  else return 20;  // "-9223372036854775808", "18446744073709551615"
}

template <typename T> size_t WriteNumberW(wchar_t* out, const T value, const unsigned short digits) {
  if constexpr (std::is_same_v<T, bool>) {
    *out = value ? L'1' : L'0';
    return 1;
  } else if constexpr (std::is_floating_point_v<T>) {
    return WriteFixed(out, static_cast<double>(value), digits);
  } else {
    return WriteInteger(out, value);
  }
}

template <typename T> void AppendNumberW(std::wstring& out, const T value, const unsigned short digits) {
  const size_t room = MaxNumberTextW<T>(digits);
  wchar_t small[512];
  std::unique_ptr<wchar_t[]> large;
  wchar_t* buffer = small;
  if (room > sizeof small / sizeof small[0]) {
    large.reset(new wchar_t[room]);
    buffer = large.get();
  }
  out.append(buffer, WriteNumberW<T>(buffer, value, digits));
}

#define SCRIVO_NUMBER_TEXT(T)                                                          \
  template size_t MaxNumberTextW<T>(const unsigned short);                             \
  template size_t WriteNumberW<T>(wchar_t*, const T, const unsigned short);            \
  template void AppendNumberW<T>(std::wstring&, const T, const unsigned short);
SCRIVO_NUMBER_TYPES(SCRIVO_NUMBER_TEXT)
#undef SCRIVO_NUMBER_TEXT

}  // namespace String
}  // namespace Utils
