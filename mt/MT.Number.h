#pragma once
// Number text: the text of one scalar value inside a key's value.
//
// Writing is plain decimal ('.' as the decimal point, no grouping, no '+', no exponent):
//   bool "1"/"0"; char and unsigned char as numbers; float (widened to double) and double in fixed
//   notation with exactly `digits` decimals: the exact binary value rounded half to even, every
//   decimal exact ("-0.00" keeps the sign of a negative value; infinities "inf"/"-inf", NaN "nan").
//   The text of unsigned short and unsigned __int64 equals that of the Utils.Strings converters
//   (decimal radix).
// Reading takes decimal, hexadecimal ("0x1F") or octal ("017") text, checked in that order with
// IsDecimalW, IsHexW and IsOctalW; the empty text is 0. Integers are read as 64-bit values (an
// out-of-range run gives 0, an unsigned '-' negates modulo 2^64, a fraction is cut off) and keep
// their low bits; float and double read decimal and octal text as decimal digits ("017" is 17.0;
// beyond the range of double: an infinity of the sign) and hexadecimal text as an unsigned integer
// first ("0x1F" is 31.0).
// Anything else throws "Строка \"" + text + "\" не является числом.".
//
// No state, no locale, no streams: any thread may call any of these at any time.
#include <cstddef>
#include <string>

#include "utils/Utils.Strings.h"

// The value types in their fixed order, for explicit instantiations: X(T) for each type.
#define SCRIVO_INTEGER_TYPES_BUT_BOOL(X) \
  X(char) X(unsigned char) X(short) X(unsigned short) X(int) X(unsigned int) X(long long) X(unsigned long long)
#define SCRIVO_INTEGER_TYPES(X) X(bool) SCRIVO_INTEGER_TYPES_BUT_BOOL(X)
#define SCRIVO_REAL_TYPES(X) X(float) X(double)
#define SCRIVO_NUMBER_TYPES(X) SCRIVO_INTEGER_TYPES(X) SCRIVO_REAL_TYPES(X)
// The element types of the array readers (a bool array is read as unsigned char).
#define SCRIVO_NUMBER_TYPES_BUT_BOOL(X) SCRIVO_INTEGER_TYPES_BUT_BOOL(X) SCRIVO_REAL_TYPES(X)

namespace Utils {

// Text of a float or double with `digits` decimals (fixed notation).
template <typename T> std::wstring NumToStrW(const T value, const unsigned short digits);

template <> std::wstring NumToStrW<bool>(const bool value);
template <> std::wstring NumToStrW<char>(const char value);
template <> std::wstring NumToStrW<unsigned char>(const unsigned char value);
template <> std::wstring NumToStrW<short>(const short value);
template <> std::wstring NumToStrW<int>(const int value);
template <> std::wstring NumToStrW<unsigned int>(const unsigned int value);
template <> std::wstring NumToStrW<long long>(const long long value);
template <> std::wstring NumToStrW<float>(const float value, const unsigned short digits);
template <> std::wstring NumToStrW<double>(const double value, const unsigned short digits);

namespace String {

// The number of the text as T (bool, char, unsigned char, short, unsigned short, int,
// unsigned int, __int64, unsigned __int64, float, double).
template <typename T> T StringToNumberW(const std::wstring& text);

// Appends the number text of one value to `out`: the one writer for all eleven types that the
// workers and the array conversions use (digits is used by float and double only).
template <typename T> void AppendNumberW(std::wstring& out, const T value, const unsigned short digits);
// The longest text WriteNumberW can write for T and digits.
template <typename T> size_t MaxNumberTextW(const unsigned short digits);
// Writes the number text to out (room for MaxNumberTextW characters); returns its length.
template <typename T> size_t WriteNumberW(wchar_t* out, const T value, const unsigned short digits);

namespace Detail {
// The type as report signatures spell it: "int", "unsigned __int64", ...
template <typename T> const wchar_t* TypeTextW();
// The wide string type as report signatures spell it.
extern const wchar_t* const kWStringText;
}  // namespace Detail

}  // namespace String
}  // namespace Utils
