#pragma once
// Range checks: a start and a count (all ones: to the end; may reach past the end) turned into the
// count that can really be used, or a thrown report naming the caller (`where`: the caller's
// signature and location block) and the three numbers.
//
// Callers pass SCRIVO_WHERE, an Error::Site: a range that is fine costs no text, and a refused one
// is reported by the form that takes the composed text, so the report is the same either way.
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include "utils/Utils.Error.h"

namespace Utils {
namespace Checking {

// The heading of a range check's reports: its own composed report with message "\r\n" + "В методе".
std::wstring Heading(const std::wstring& place);
std::wstring Decimal(unsigned long long value);
std::wstring Decimal(long long value);

template <typename T>
std::wstring NumberText(T value) {
  if constexpr (std::is_signed_v<T>)
    return Decimal(static_cast<long long>(value));
  else
    return Decimal(static_cast<unsigned long long>(value));
}

// Ends a long report with the three numbers, writes it to the standard output and throws it.
template <typename TTotal, typename TStart, typename TCount>
[[noreturn]] void ThrowWithNumbers(std::wstring text, TTotal total, TStart start, TCount count) {
  text += L"Количество всех элементов: " + NumberText(total) + L"\n";
  text += L"Стартовый элемент: " + NumberText(start) + L"\n";
  text += L"Количество элементов: " + NumberText(count) + L"\n";
  Error::WriteStdOut(text);
  throw text;
}

// Whether CountDirect accepts the range, and the count it gives for an accepted one.
template <typename TTotal, typename TStart, typename TCount>
bool DirectRange(TTotal total, TStart start, TCount count, TCount& usable) {
  using U = std::make_unsigned_t<TCount>;
  if (count == 0 || total == 0 || static_cast<unsigned long long>(start) >= static_cast<unsigned long long>(total))
    return false;
  const unsigned long long rest = static_cast<unsigned long long>(total) - static_cast<unsigned long long>(start);
  const unsigned long long max = static_cast<unsigned long long>(std::numeric_limits<TCount>::max());
  const bool toEnd = static_cast<U>(count) == static_cast<U>(~U(0));
  const bool overflow = static_cast<unsigned long long>(start) > max ||
                        static_cast<unsigned long long>(count) > max - static_cast<unsigned long long>(start);
  usable = (toEnd || overflow || static_cast<unsigned long long>(count) > rest) ? static_cast<TCount>(rest) : count;
  return true;
}

// Counts forwards from `start`.
template <typename TTotal, typename TStart, typename TCount>
TCount CountDirect(const std::wstring& where, TTotal total, TStart start, TCount count) {
  if (count == 0) throw Heading(SCRIVO_PLACE(L"[f][d]")) + where + L"\r\nОтсутствует количество элементов.";
  TCount usable = 0;
  if (DirectRange(total, start, count, usable)) return usable;
  std::wstring text = L"\n" + Heading(SCRIVO_PLACE(L"[f][d]")) + where;
  if (total == 0) text += L"Количество всех элементов равно нулю.\n";
  text += L"Номер стартового элемента больше или равен количеству всех элементов.\n";
  text += L"\n\n";
  ThrowWithNumbers(std::move(text), total, start, count);
}

template <typename TTotal, typename TStart, typename TCount>
TCount CountDirect(const Error::Site& where, TTotal total, TStart start, TCount count) {
  TCount usable = 0;
  if (DirectRange(total, start, count, usable)) return usable;
  return CountDirect<TTotal, TStart, TCount>(where.Text(), total, start, count);
}

// The count CountReverse gives for a range it accepts (a count and a total that are not 0).
template <typename TTotal, typename TStart, typename TCount>
TCount ReverseRange(TTotal total, TStart& start, TCount count) {
  const TCount all = static_cast<TCount>(~TCount(0));
  if (start == static_cast<TStart>(~TStart(0)) || start >= total) {
    start = static_cast<TStart>(total - 1);
    return (count == all || count >= total) ? static_cast<TCount>(total) : count;
  }
  return (count == all || count >= start + 1) ? static_cast<TCount>(start + 1) : count;
}

// Counts backwards from `start` towards the first element; a start at or past the end (or all
// ones) becomes the last element, which the caller sees.
template <typename TTotal, typename TStart, typename TCount>
TCount CountReverse(const std::wstring& where, TTotal total, TStart& start, TCount count) {
  if (count == 0) throw Heading(SCRIVO_PLACE(L"[f][d]")) + where + L"\r\nОтсутствует количество элементов.";
  if (total == 0) {
    std::wstring text = L"\n" + Heading(SCRIVO_PLACE(L"[f][d]")) + where;
    text += L"\n\nКоличество всех элементов равно нулю.\n\n";
    ThrowWithNumbers(std::move(text), total, start, count);
  }
  return ReverseRange(total, start, count);
}

template <typename TTotal, typename TStart, typename TCount>
TCount CountReverse(const Error::Site& where, TTotal total, TStart& start, TCount count) {
  if (count != 0 && total != 0) return ReverseRange(total, start, count);
  return CountReverse<TTotal, TStart, TCount>(where.Text(), total, start, count);
}

}  // namespace Checking
}  // namespace Utils
