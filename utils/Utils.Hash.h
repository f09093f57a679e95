#pragma once
// Table-driven reflected CRC and the process-wide CRC-64 (CRC-64/XZ parameters).
#include <atomic>
#include <string>

#include "utils/Utils.Error.h"
#include "utils/Utils.Smart.h"
#include "utils/Utils.Strings.h"
#include "utils/Utils.Type.h"

namespace Utils {
namespace Hash {

// T: the register type; Polynomial in reflected form; Initial and FinalXor as register values.
template <typename T, T Polynomial, T Initial, T FinalXor>
class CRC : public virtual Smart::Base {
 public:
  CRC() : nCRC(Initial) {
    for (unsigned i = 0; i < 256; ++i) {
      T a = static_cast<T>(i);
      for (int bit = 0; bit < 8; ++bit) a = (a >> 1) ^ ((a & 1) ? Polynomial : T(0));
      aTable[i] = a;
    }
  }

  // CRC of the text's characters as they lie in memory (2 bytes a character for wide texts).
  // Each evaluation runs on a register of its own; the instance may be shared by threads.
  template <typename S> T Evaluate(const S& text) const {
    // Signature and location of this evaluation; the text never changes, so it is built once.
    static const std::wstring& where = *new std::wstring(SCRIVO_PLACE(L""));
    const size_t width = Type::IsWide<S>(where) ? 2 : 1;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size() * width;
    T reg = Initial;
    for (size_t i = 0; i < size; ++i) reg = (reg >> 8) ^ aTable[(reg ^ bytes[i]) & 0xFF];
    nCRC.store(reg, std::memory_order_relaxed);
    return reg ^ FinalXor;
  }

  // The CRC in capital hexadecimal digits, without prefix and leading zeros.
  template <typename S> std::wstring EvaluateHexW(const S& text) const {
    return NumToStrW<unsigned long long>(Evaluate<S>(text), 2, false);
  }

 protected:
  mutable std::atomic<T> nCRC;  // register of the most recent evaluation, before the final xor
  T aTable[256];
};

// CRC-64 with the reflected ECMA-182 polynomial, all-ones initial value and final xor.
class CRC64_ECMA : public CRC<unsigned long long, 0xC96C5795D7870F42ull, 0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull> {
};

}  // namespace Hash
}  // namespace Utils
