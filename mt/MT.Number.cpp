#include "mt/MT.Number.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>

#include "utils/Utils.Error.h"
#include "utils/Utils.Type.h"

namespace Utils {
namespace {

// Widens ASCII characters onto the end of out.
void AppendAscii(std::wstring& out, const char* first, const char* last) {
  const size_t at = out.size();
  out.resize(at + static_cast<size_t>(last - first));
  wchar_t* to = &out[at];
  while (first != last) *to++ = static_cast<wchar_t>(static_cast<unsigned char>(*first++));
}

template <typename I> void AppendInteger(std::wstring& out, const I value) {
  char buffer[24];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
  AppendAscii(out, buffer, r.ptr);
}

// Fixed notation with exactly `digits` decimals, as printf's "%.*f" in the "C" locale writes it
// (exact binary value, ties to even), without touching any locale.
void AppendFixed(std::wstring& out, const double value, const unsigned short digits) {
  // sign, up to 309 integer digits, the point and the decimals
  const size_t need = 16 + std::numeric_limits<double>::max_exponent10 + 1 + size_t(digits);
  char small[512];
  std::unique_ptr<char[]> large;
  char* buffer = small;
  if (need > sizeof small) {
    large.reset(new char[need]);
    buffer = large.get();
  }
  const std::to_chars_result r = std::to_chars(buffer, buffer + need, value, std::chars_format::fixed, int(digits));
  AppendAscii(out, buffer, r.ptr);
}

}  // namespace

template <> std::wstring NumToStrW<bool>(const bool value) { return value ? L"1" : L"0"; }

#define SCRIVO_INTEGER_WRITER(T)                     \
  template <> std::wstring NumToStrW<T>(const T value) { \
    std::wstring text;                               \
    AppendInteger(text, value);                      \
    return text;                                     \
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
  AppendFixed(text, static_cast<double>(value), digits);
  return text;
}

template <> std::wstring NumToStrW<double>(const double value, const unsigned short digits) {
  std::wstring text;
  AppendFixed(text, value, digits);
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

double ReadDouble(const std::wstring& text, const Base base) {
  if (base != kDecimal) return static_cast<double>(ReadUnsigned(text, base));
  // Decimal text: an optional sign, then only digits and at most one '.'.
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

template const wchar_t* TypeTextW<bool>();
template const wchar_t* TypeTextW<char>();
template const wchar_t* TypeTextW<unsigned char>();
template const wchar_t* TypeTextW<short>();
template const wchar_t* TypeTextW<unsigned short>();
template const wchar_t* TypeTextW<int>();
template const wchar_t* TypeTextW<unsigned int>();
template const wchar_t* TypeTextW<long long>();
template const wchar_t* TypeTextW<unsigned long long>();
template const wchar_t* TypeTextW<float>();
template const wchar_t* TypeTextW<double>();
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

template bool StringToNumberW<bool>(const std::wstring&);
template char StringToNumberW<char>(const std::wstring&);
template unsigned char StringToNumberW<unsigned char>(const std::wstring&);
template short StringToNumberW<short>(const std::wstring&);
template unsigned short StringToNumberW<unsigned short>(const std::wstring&);
template int StringToNumberW<int>(const std::wstring&);
template unsigned int StringToNumberW<unsigned int>(const std::wstring&);
template long long StringToNumberW<long long>(const std::wstring&);
template unsigned long long StringToNumberW<unsigned long long>(const std::wstring&);
template float StringToNumberW<float>(const std::wstring&);
template double StringToNumberW<double>(const std::wstring&);

template <typename T> void AppendNumberW(std::wstring& out, const T value, const unsigned short digits) {
  if constexpr (std::is_same_v<T, bool>) {
    out.push_back(value ? L'1' : L'0');
  } else if constexpr (std::is_same_v<T, unsigned short>) {
    out += NumToStrW<unsigned short>(value);
  } else if constexpr (std::is_same_v<T, unsigned long long>) {
    out += NumToStrW<unsigned long long>(value, 1, true);
  } else if constexpr (std::is_floating_point_v<T>) {
    AppendFixed(out, static_cast<double>(value), digits);
  } else {
    AppendInteger(out, value);
  }
}

template void AppendNumberW<bool>(std::wstring&, const bool, const unsigned short);
template void AppendNumberW<char>(std::wstring&, const char, const unsigned short);
template void AppendNumberW<unsigned char>(std::wstring&, const unsigned char, const unsigned short);
template void AppendNumberW<short>(std::wstring&, const short, const unsigned short);
template void AppendNumberW<unsigned short>(std::wstring&, const unsigned short, const unsigned short);
template void AppendNumberW<int>(std::wstring&, const int, const unsigned short);
template void AppendNumberW<unsigned int>(std::wstring&, const unsigned int, const unsigned short);
template void AppendNumberW<long long>(std::wstring&, const long long, const unsigned short);
template void AppendNumberW<unsigned long long>(std::wstring&, const unsigned long long, const unsigned short);
template void AppendNumberW<float>(std::wstring&, const float, const unsigned short);
template void AppendNumberW<double>(std::wstring&, const double, const unsigned short);

}  // namespace String
}  // namespace Utils
