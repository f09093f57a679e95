/*
 * Implements the typed key workers. Each writer turns a value or an array into number text with
 * the Utils::String helpers and stores it with one SetKeyString call; each reader fetches the
 * key's text with one GetKeyString call and converts it only after that call has returned. Array
 * text uses the single "," separator, so it is the one-level form of the value text. The explicit
 * instantiations at the end fix which types link: every type has the writers and the scalar
 * reader, and every type but bool has the array reader.
 */
#include "mt/MT.Values.h"

#include "utils/Utils.Error.h"
#include "utils/Utils.Scrivo.h"

namespace MT {
namespace Values {
namespace {
// The one separator for array values; ArrayToString and StringToArray both take it, so written and
// read arrays are cut the same way.
const wchar_t* const kSeparators = L",";
}

template <typename T> void SetKey(Utils::Tavrin& doc, const std::wstring& key, const T value) {
  std::wstring text;
  // The integer overload passes zero digits; the real overload below passes the caller's count
  // instead.
  Utils::String::AppendNumberW<T>(text, value, 0);
  doc.SetKeyString(key, text);
}

template <typename T>
void SetKey(Utils::Tavrin& doc, const std::wstring& key, const T value, const unsigned short digits) {
  std::wstring text;
  Utils::String::AppendNumberW<T>(text, value, digits);
  doc.SetKeyString(key, text);
}

template <typename T> T GetKey(Utils::Tavrin& doc, const std::wstring& key) {
  return Utils::String::StringToNumberW<T>(doc.GetKeyString(key));
}

template <typename T>
void SetKeyArray(Utils::Tavrin& doc, const std::wstring& key, const T* const values, const unsigned long long count) {
  doc.SetKeyString(key, Utils::String::ArrayToString<T>(values, count, kSeparators));
}

template <typename T>
void SetKeyArray(Utils::Tavrin& doc, const std::wstring& key, const T* const values, const unsigned long long count,
                 const unsigned short digits) {
  doc.SetKeyString(key, Utils::String::ArrayToString<T>(values, count, digits, kSeparators));
}

template <typename T>
unsigned long long GetKeyArray(Utils::Tavrin& doc, const std::wstring& key, T* values, const unsigned long long count) {
  // Empty text goes to StringToArray so that its own argument check produces the null-array
  // report; the key is never looked up, so a missing key cannot be reported in its place.
  if (!values && count)  // refused before the document is read
    return Utils::String::StringToArray<T>(std::wstring(), values, count, kSeparators);
  return Utils::String::StringToArray<T>(doc.GetKeyString(key), values, count, kSeparators);
}

// Integer writers are the overloads without digits; the real writers below are the ones with
// digits.
#define SCRIVO_INTEGER_WORKERS(T)                                                                               \
  template void SetKey<T>(Utils::Tavrin&, const std::wstring&, const T);                                       \
  template void SetKeyArray<T>(Utils::Tavrin&, const std::wstring&, const T* const, const unsigned long long);
#define SCRIVO_REAL_WORKERS(T)                                                                                  \
  template void SetKey<T>(Utils::Tavrin&, const std::wstring&, const T, const unsigned short);                 \
  template void SetKeyArray<T>(Utils::Tavrin&, const std::wstring&, const T* const, const unsigned long long,  \
                               const unsigned short);
#define SCRIVO_READERS(T)                                                                                       \
  template T GetKey<T>(Utils::Tavrin&, const std::wstring&);
#define SCRIVO_ARRAY_READERS(T)                                                                                 \
  template unsigned long long GetKeyArray<T>(Utils::Tavrin&, const std::wstring&, T*, const unsigned long long);

// The templates are defined only in this file, so these explicit instantiations are what callers
// that include just the header link against; a type not listed here has no worker.
SCRIVO_INTEGER_WORKERS(bool)
SCRIVO_INTEGER_WORKERS(char)
SCRIVO_INTEGER_WORKERS(unsigned char)
SCRIVO_INTEGER_WORKERS(short)
SCRIVO_INTEGER_WORKERS(unsigned short)
SCRIVO_INTEGER_WORKERS(int)
SCRIVO_INTEGER_WORKERS(unsigned int)
SCRIVO_INTEGER_WORKERS(long long)
SCRIVO_INTEGER_WORKERS(unsigned long long)
SCRIVO_REAL_WORKERS(float)
SCRIVO_REAL_WORKERS(double)

SCRIVO_READERS(bool)
SCRIVO_READERS(char)
SCRIVO_READERS(unsigned char)
SCRIVO_READERS(short)
SCRIVO_READERS(unsigned short)
SCRIVO_READERS(int)
SCRIVO_READERS(unsigned int)
SCRIVO_READERS(long long)
SCRIVO_READERS(unsigned long long)
SCRIVO_READERS(float)
SCRIVO_READERS(double)

SCRIVO_ARRAY_READERS(char)
SCRIVO_ARRAY_READERS(unsigned char)
SCRIVO_ARRAY_READERS(short)
SCRIVO_ARRAY_READERS(unsigned short)
SCRIVO_ARRAY_READERS(int)
SCRIVO_ARRAY_READERS(unsigned int)
SCRIVO_ARRAY_READERS(long long)
SCRIVO_ARRAY_READERS(unsigned long long)
SCRIVO_ARRAY_READERS(float)
SCRIVO_ARRAY_READERS(double)

}  // namespace Values
}  // namespace MT
