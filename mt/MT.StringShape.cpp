/*
 * Checks the shape of string arrays and throws the report that Utils::Error::ReportW builds when a
 * check fails. Product computes the element count, and CheckSizes walks the sizes again only after
 * Product has failed, to pick the message.
 */
#include "mt/MT.StringShape.h"

#include "utils/Utils.Error.h"

namespace MT {
namespace Shape {

namespace {
std::wstring Decimal(unsigned __int64 v) { return std::to_wstring(v); }

// The product of the sizes, or false for sizes CheckSizes refuses.
bool Product(const unsigned __int64* sizes, unsigned count, unsigned __int64& product) {
  product = 1;
  // End marks are refused before zeros are looked at, so sizes {3, 0, -1} fail instead of giving
  // 0.
  for (unsigned i = 0; i < count; ++i)
    if (sizes[i] == static_cast<unsigned __int64>(-1) || sizes[i] == static_cast<unsigned __int64>(-2)) return false;
  // A zero size makes the product 0, whatever the other sizes are.
  for (unsigned i = 0; i < count; ++i)
    if (sizes[i] == 0) {
      product = 0;
      return true;
    }
  for (unsigned i = 0; i < count; ++i) {
    // Checks for overflow before multiplying. For sizes {2^32, 2^32}, the product after the first
    // size is 2^32, which exceeds (2^64-1)/2^32 = 2^32-1, so the sizes are refused.
    if (product > static_cast<unsigned __int64>(-1) / sizes[i]) return false;
    product *= sizes[i];
  }
  return true;
}

}  // namespace

unsigned __int64 CheckSizes(const std::wstring& where, const unsigned __int64* sizes,
                            unsigned count) {
  unsigned __int64 product = 0;
  if (Product(sizes, count, product)) return product;
  // Reached only after Product failed. If no size is an end mark, the failure was an overflow.
  for (unsigned i = 0; i < count; ++i) {
    const unsigned __int64 s = sizes[i];
    if (s == static_cast<unsigned __int64>(-1) || s == static_cast<unsigned __int64>(-2))
      throw Utils::Error::ReportW<bool>(
          where, L"Измерение " + Decimal(i) + L" не имеет размера!", false);
  }
  throw Utils::Error::ReportW<bool>(
      where, L"Произведение размеров измерений превышает " + Decimal(static_cast<unsigned __int64>(-1)) + L"!",
      false);
}

unsigned __int64 CheckSizes(const Utils::Error::Site& where, const unsigned __int64* sizes,
                            unsigned count) {
  unsigned __int64 product = 0;
  if (Product(sizes, count, product)) return product;
  // where.Text() is composed only on this failing path.
  return CheckSizes(where.Text(), sizes, count);
}

void CheckArray(const Utils::Error::Site& where, const void* array, unsigned __int64 count) {
  // A null array is accepted when no elements are taken.
  if (array == nullptr && count != 0)
    throw Utils::Error::ReportW<bool>(where.Text(), L"Указатель на массив строк не инициализирован!",
                                      false);
}

void CheckItem(const Utils::Error::Site& where, const std::wstring& item) {
  if (item.find_first_of(L"\r\n") != std::wstring::npos)
    throw Utils::Error::ReportW<bool>(
        where.Text(), L"Элемент массива строк \"" + item + L"\" содержит символ конца строки (CR или LF).",
        false);
}

}  // namespace Shape
}  // namespace MT
