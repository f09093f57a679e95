#pragma once
// Typed key workers over the document engine: scalars and one-dimensional arrays. They reach the
// document only through GetKeyString and SetKeyString (each holds the document lock for its own
// run), so the value text is built before a write takes the lock and converted after a read has
// released it. The document class forwards its typed members here.
//
//   Utils::Tavrin doc;
//   MT::Values::SetKey<int>(doc, L"Count", 5);                    // Count=5
//   MT::Values::SetKey<double>(doc, L"Price", 1.5, 2);            // Price=1.50
//   MT::Values::SetKeyArray<int>(doc, L"Bars", bars, 3);           // Bars=1,2,3
//   double p = MT::Values::GetKey<double>(doc, L"Price");
//   unsigned long long n = MT::Values::GetKeyArray<int>(doc, L"Bars", out, 10);
//
// Failures (a missing key, a value that is not number text, an empty array value, a null array
// with a non-zero count) are thrown as report texts; a failed read stores nothing.
#include <string>

#include "mt/MT.NumberArray.h"

namespace Utils {
class Tavrin;
}

namespace MT {
namespace Values {

// bool, char, unsigned char, short, unsigned short, int, unsigned int, __int64, unsigned __int64.
template <typename T> void SetKey(Utils::Tavrin& doc, const std::wstring& key, const T value);
// float, double with `digits` decimals.
template <typename T>
void SetKey(Utils::Tavrin& doc, const std::wstring& key, const T value, const unsigned short digits);
// All eleven types; an empty value reads as 0.
template <typename T> T GetKey(Utils::Tavrin& doc, const std::wstring& key);

// The writers' types as for SetKey; a bool element is one byte.
template <typename T>
void SetKeyArray(Utils::Tavrin& doc, const std::wstring& key, const T* const values, const unsigned long long count);
template <typename T>
void SetKeyArray(Utils::Tavrin& doc, const std::wstring& key, const T* const values, const unsigned long long count,
                 const unsigned short digits);
// All types but bool (bool arrays are read as unsigned char). Returns the number of elements stored.
template <typename T>
unsigned long long GetKeyArray(Utils::Tavrin& doc, const std::wstring& key, T* values, const unsigned long long count);

}  // namespace Values
}  // namespace MT
