#pragma once
// Value type kinds and groups, and the character width of text types.
#include <string>
#include <type_traits>
#include <typeinfo>

namespace Utils {
namespace Type {

// Kind of a value type (result of Get<T>).
using Kind = unsigned short;
enum : Kind {
  KIND_BOOL = 0,
  KIND_CHAR = 1,
  KIND_UCHAR = 2,
  KIND_SHORT = 3,
  KIND_USHORT = 4,
  KIND_INT = 5,  // int, long
  KIND_UINT = 6,  // unsigned int, unsigned long
  KIND_INT64 = 7,
  KIND_UINT64 = 8,
  KIND_FLOAT = 9,
  KIND_DOUBLE = 10,
  KIND_LDOUBLE = 11
};

// Group of a value type: how a text is read as a number of that type.
using Grup = unsigned short;
enum : Grup { GRUP_SIGNED = 0, GRUP_UNSIGNED = 1, GRUP_FLOAT = 2 };

namespace Detail {
// Readable name of a type as the run-time type information spells it.
std::wstring TypeName(const std::type_info& info);
[[noreturn]] void ThrowUnknownKind(const char* signature, const char* file, int line, const std::wstring& caller,
                                   const std::type_info& info);
[[noreturn]] void ThrowUnknownGrup(const char* signature, const char* file, int line);
[[noreturn]] void ThrowNotText(const char* signature, const char* file, int line, const std::wstring& caller);

template <typename T, typename... U> constexpr bool IsOneOf = (std::is_same_v<T, U> || ...);
template <typename T> using Bare = std::remove_cv_t<std::remove_reference_t<T>>;
}  // namespace Detail

// Kind of T; fails with a report when T is not a value type. caller names the
// calling function for the report and may be empty.
template <typename T> Kind Get(const std::wstring& caller) {
  using B = Detail::Bare<T>;
  if constexpr (std::is_same_v<B, bool>) return KIND_BOOL;
  else if constexpr (std::is_same_v<B, unsigned char>) return KIND_UCHAR;
  else if constexpr (std::is_same_v<B, short>) return KIND_SHORT;
  else if constexpr (std::is_same_v<B, unsigned short>) return KIND_USHORT;
  else if constexpr (Detail::IsOneOf<B, int, long>) return KIND_INT;
  else if constexpr (Detail::IsOneOf<B, unsigned int, unsigned long>) return KIND_UINT;
  else if constexpr (std::is_same_v<B, long long>) return KIND_INT64;
  else if constexpr (std::is_same_v<B, unsigned long long>) return KIND_UINT64;
  else if constexpr (std::is_same_v<B, float>) return KIND_FLOAT;
  else if constexpr (std::is_same_v<B, double>) return KIND_DOUBLE;
  else if constexpr (std::is_same_v<B, long double>) return KIND_LDOUBLE;
  else Detail::ThrowUnknownKind(__PRETTY_FUNCTION__, __FILE__, __LINE__, caller, typeid(T));
}

// Group of T: GRUP_SIGNED for char, short, int, long, __int64; GRUP_UNSIGNED for bool and
// the unsigned integers; GRUP_FLOAT for float, double, long double.
template <typename T> Grup GetGrup() {
  const Kind kind = std::is_same_v<Detail::Bare<T>, char> ? Kind(KIND_CHAR) : Get<T>(std::wstring());
  switch (kind) {
    case KIND_CHAR: case KIND_SHORT: case KIND_INT: case KIND_INT64:
      return GRUP_SIGNED;
    case KIND_BOOL: case KIND_UCHAR: case KIND_USHORT: case KIND_UINT: case KIND_UINT64:
      return GRUP_UNSIGNED;
    case KIND_FLOAT: case KIND_DOUBLE: case KIND_LDOUBLE:
      return GRUP_FLOAT;
    default:
      Detail::ThrowUnknownGrup(__PRETTY_FUNCTION__, __FILE__, __LINE__);
  }
}

// Whether a character or string type holds 2-byte characters; fails with a report for
// any other type. caller names the caller for the report.
template <typename T> bool IsWide(const std::wstring& caller) {
  using B = Detail::Bare<T>;
  if constexpr (Detail::IsOneOf<B, const char*, char, unsigned char, std::string>) return false;
  else if constexpr (Detail::IsOneOf<B, const wchar_t*, short, wchar_t, unsigned short, std::wstring>) return true;
  else Detail::ThrowNotText(__PRETTY_FUNCTION__, __FILE__, __LINE__, caller);
}

}  // namespace Type
}  // namespace Utils
