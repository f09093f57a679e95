#pragma once
// A growable buffer of characters with a stable address. A stored text is followed by one zero;
// an empty text cannot be stored.
#include <string>
#include <type_traits>
#include <vector>

#include "utils/Utils.Checking.h"
#include "utils/Utils.Error.h"

namespace Utils {

template <typename T>
class _STRINGBUF {
 public:
  explicit _STRINGBUF(std::size_t size = 0) : vBuffer(size, T(0)) {}
  virtual ~_STRINGBUF() = default;

  // Stores `count` characters of `text` from `start`, then a zero. Fails for an empty text and
  // then leaves the buffer as it was.
  void Init(std::basic_string<T> text, const unsigned long long start, unsigned long long count) {
    const unsigned long long n = Checking::CountDirect<unsigned long long, unsigned long long, unsigned long long>(
        SCRIVO_WHERE, text.size(), start, count);
    vBuffer.resize(static_cast<std::size_t>(n) + 1);
    Zero();
    text.copy(vBuffer.data(), static_cast<std::size_t>(n), static_cast<std::size_t>(start));
  }

  // The address of the first element; an empty buffer fails with "Буфер пуст.".
  template <typename U = T>
  U* Pointer(const unsigned long long index = 0) {
    static_assert(std::is_same_v<U, T>, "the buffer's own character type");
    (void)index;
    if (vBuffer.empty()) throw SCRIVO_REPORT(L"", L"Буфер пуст.", false);
    return vBuffer.data();
  }

  // Wide buffer: the counted characters from the front, zeros inside the range included.
  std::wstring Copy(const unsigned long long start, unsigned long long count) {
    static_assert(std::is_same_v<T, wchar_t>, "wide buffers only");
    const unsigned long long n = Checking::CountDirect<unsigned long long, unsigned long long, unsigned long long>(
        SCRIVO_WHERE, vBuffer.size(), start, count);
    return std::wstring(vBuffer.data() + start, static_cast<std::size_t>(n));
  }

  void Zero() {
    for (T& c : vBuffer) c = T(0);
  }

  // Wide buffer: cuts zeros, spaces, tabs, CR and LF off the end and returns the rest.
  std::wstring TrimCopy() {
    static_assert(std::is_same_v<T, wchar_t>, "wide buffers only");
    if (vBuffer.empty()) return Copy(0, static_cast<unsigned long long>(-1));
    std::size_t end = vBuffer.size();
    while (end > 0) {
      const T c = vBuffer[end - 1];
      if (c != 0 && c != L' ' && c != L'\t' && c != L'\n' && c != L'\r') break;
      --end;
    }
    if (end == 0) return std::wstring();
    vBuffer.resize(end);
    return Copy(0, vBuffer.size());
  }

  std::vector<T> vBuffer;
};

}  // namespace Utils
