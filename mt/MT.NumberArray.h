#pragma once
// One-dimensional numeric arrays and their value text: the number text of every element, in
// order, joined by separators[0] ("," is what the workers pass).
//
// Writers: T = bool, char, unsigned char, short, unsigned short, int, unsigned int, __int64,
// unsigned __int64 (no digits) and float, double (with digits). A bool element is read from the
// caller's memory as a byte; any non-zero byte is "1". Zero elements give the empty text. A count
// that is an end mark of a size list ((u64)-1, the terminal's whole-array count, or (u64)-2), or
// whose elements would exceed 2^64 - 1 bytes, is refused before an element is read, as the string
// arrays refuse such sizes.
// Readers: the same types but bool (the bool arrays are read as unsigned char bytes). Every item
// is converted before the first element is stored, so a failed read leaves the caller's array
// untouched; at most `count` elements are stored, the ones after them keep their contents.
// A null array with a non-zero count is refused before anything is read or written.
#include <string>
#include <vector>

#include "mt/MT.Number.h"
#include "mt/MT.ValueText.h"

namespace Utils {
namespace String {

template <typename T>
std::wstring ArrayToString(const T* const values, const unsigned long long count, const std::wstring& separators);
template <typename T>
std::wstring ArrayToString(const T* const values, const unsigned long long count, const unsigned short digits,
                           const std::wstring& separators);

// How the elements of a flat array are joined into one text: every element after the first is
// preceded by `item`; by `row` instead when it begins a row of rowLength elements, and by `plane`
// when that row also begins a plane of planeRows rows. A length of 0 ends no row (no plane).
struct Layout {
  unsigned long long rowLength;
  unsigned long long planeRows;
  wchar_t item, row, plane;
};

// The number texts of count elements laid out as `layout` says, written straight into one text
// (digits: float and double only). The caller has checked values and count: elements are read
// from the first on, and the only check made here is that the text's least length (a character
// and a separator an element) can be had, before an element is read.
template <typename T>
std::wstring JoinLayout(const T* const values, const unsigned long long count, const unsigned short digits,
                        const Layout& layout);

template <typename T> std::wstring VectorToString(const std::vector<T>& values, const std::wstring& separators);
template <typename T>
std::wstring VectorToString(const std::vector<T>& values, const unsigned short digits, const std::wstring& separators);

// Returns the number of elements stored: min(count, items in the text).
template <typename T>
unsigned long long StringToArray(std::wstring text, T* values, const unsigned long long count,
                                 const std::wstring& separators);
// Replaces the vector's contents with every item of the text; returns the number of items.
template <typename T>
unsigned long long StringToVector(const std::wstring& text, std::vector<T>& values, const std::wstring& separators);

}  // namespace String
}  // namespace Utils
