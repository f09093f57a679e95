#pragma once
// String arrays of one to three dimensions: texts from pointer arrays and records to
// value text and back, and the key workers behind the string-array exports.

#include <string>
#include <vector>

#include "mt/MT.MqlString.h"

namespace Utils {
class Tavrin;

namespace String {

// Pointer arrays to value text. Elements are NUL-terminated texts in row-major order
// (ANSI ones converted from the ANSI code page, like the separators of the A forms); a
// null element is an empty item. An item holding CR or LF is refused.
std::wstring StringArrayToStringA(const char** array, const unsigned __int64 n,
                                  const std::string& separators);
std::wstring StringArrayToStringW(const wchar_t** array, const unsigned __int64 n,
                                  const std::wstring& separators);
std::wstring StringArray2ToStringA(const char** array, const unsigned __int64 d1,
                                   const unsigned __int64 d2, const std::string& separators);
std::wstring StringArray2ToStringW(const wchar_t** array, const unsigned __int64 d1,
                                   const unsigned __int64 d2, const std::wstring& separators);
std::wstring StringArray3ToStringA(const char** array, const unsigned __int64 d1,
                                   const unsigned __int64 d2, const unsigned __int64 d3,
                                   const std::string& separators);
std::wstring StringArray3ToStringW(const wchar_t** array, const unsigned __int64 d1,
                                   const unsigned __int64 d2, const unsigned __int64 d3,
                                   const std::wstring& separators);

// Value text to pointer arrays: the text (up to its first NUL) is split, and the
// items are copied packed into consecutive buffers, each cut to capacity - 1
// characters and terminated; a null buffer receives nothing. Return the number of
// buffers used. One size n is a count: any n fills min(n, items) buffers. The A forms convert text and separators from the ANSI code page and
// every item back to it.
unsigned __int64 StringToStringArrayA(const std::string& text, char** array,
                                      const unsigned __int64 n, const unsigned __int64 capacity,
                                      const std::string& separators);
unsigned __int64 StringToStringArrayW(const std::wstring& text, wchar_t** array,
                                      const unsigned __int64 n, const unsigned __int64 capacity,
                                      const std::wstring& separators);
unsigned __int64 StringToStringArray2A(const std::string& text, char** array,
                                       const unsigned __int64 d1, const unsigned __int64 d2,
                                       const unsigned __int64 capacity,
                                       const std::string& separators);
unsigned __int64 StringToStringArray2W(const std::wstring& text, wchar_t** array,
                                       const unsigned __int64 d1, const unsigned __int64 d2,
                                       const unsigned __int64 capacity,
                                       const std::wstring& separators);
unsigned __int64 StringToStringArray3A(const std::string& text, char** array,
                                       const unsigned __int64 d1, const unsigned __int64 d2,
                                       const unsigned __int64 d3, const unsigned __int64 capacity,
                                       const std::string& separators);
unsigned __int64 StringToStringArray3W(const std::wstring& text, wchar_t** array,
                                       const unsigned __int64 d1, const unsigned __int64 d2,
                                       const unsigned __int64 d3, const unsigned __int64 capacity,
                                       const std::wstring& separators);

}  // namespace String
}  // namespace Utils

namespace MT {
namespace Values {

// Nested vectors to a key and back, with the separators of their dimension count.
void SetKeyVector(Utils::Tavrin& doc, const std::wstring& key, const Strings1& items);
void SetKeyVector2(Utils::Tavrin& doc, const std::wstring& key, const Strings2& rows);
void SetKeyVector3(Utils::Tavrin& doc, const std::wstring& key, const Strings3& planes);
unsigned __int64 GetKeyVector(Utils::Tavrin& doc, const std::wstring& key, Strings1& items);
unsigned __int64 GetKeyVector2(Utils::Tavrin& doc, const std::wstring& key, Strings2& rows);
unsigned __int64 GetKeyVector3(Utils::Tavrin& doc, const std::wstring& key, Strings3& planes);

// Writers.
void SetKeyStringArrayA(Utils::Tavrin& doc, const std::wstring& key, const char** array,
                        const unsigned __int64 n);
void SetKeyStringArrayW(Utils::Tavrin& doc, const std::wstring& key, const wchar_t** array,
                        const unsigned __int64 n);
void SetKeyStringArrayMA(Utils::Tavrin& doc, const std::wstring& key, _MQLSTRA* array,
                         const unsigned __int64 n);
void SetKeyStringArrayMW(Utils::Tavrin& doc, const std::wstring& key, _MQLSTRW* array,
                         const unsigned __int64 n);
void SetKeyStringArray2A(Utils::Tavrin& doc, const std::wstring& key, const char** array,
                         const unsigned __int64 d1, const unsigned __int64 d2);
void SetKeyStringArray2W(Utils::Tavrin& doc, const std::wstring& key, const wchar_t** array,
                         const unsigned __int64 d1, const unsigned __int64 d2);
void SetKeyStringArray2MA(Utils::Tavrin& doc, const std::wstring& key, _MQLSTRA* array,
                          const unsigned __int64 d1, const unsigned __int64 d2);
void SetKeyStringArray2MW(Utils::Tavrin& doc, const std::wstring& key, _MQLSTRW* array,
                          const unsigned __int64 d1, const unsigned __int64 d2);
void SetKeyStringArray3A(Utils::Tavrin& doc, const std::wstring& key, const char** array,
                         const unsigned __int64 d1, const unsigned __int64 d2,
                         const unsigned __int64 d3);
void SetKeyStringArray3W(Utils::Tavrin& doc, const std::wstring& key, const wchar_t** array,
                         const unsigned __int64 d1, const unsigned __int64 d2,
                         const unsigned __int64 d3);
void SetKeyStringArray3MA(Utils::Tavrin& doc, const std::wstring& key, _MQLSTRA* array,
                          const unsigned __int64 d1, const unsigned __int64 d2,
                          const unsigned __int64 d3);
void SetKeyStringArray3MW(Utils::Tavrin& doc, const std::wstring& key, _MQLSTRW* array,
                          const unsigned __int64 d1, const unsigned __int64 d2,
                          const unsigned __int64 d3);

// Readers; each returns the number of items copied. The two-dimensional record
// readers are GetKeyVector2 followed by MT::Vector2ToMQLArrayA / W.
unsigned __int64 GetKeyStringArrayA(Utils::Tavrin& doc, const std::wstring& key, char** array,
                                    const unsigned __int64 n, const unsigned __int64 capacity);
unsigned __int64 GetKeyStringArrayW(Utils::Tavrin& doc, const std::wstring& key,
                                    wchar_t** array, const unsigned __int64 n,
                                    const unsigned __int64 capacity);
unsigned __int64 GetKeyStringArrayMA(Utils::Tavrin& doc, const std::wstring& key,
                                     _MQLSTRA* array, const unsigned __int64 n);
unsigned __int64 GetKeyStringArrayMW(Utils::Tavrin& doc, const std::wstring& key,
                                     _MQLSTRW* array, const unsigned __int64 n);
unsigned __int64 GetKeyStringArray2A(Utils::Tavrin& doc, const std::wstring& key,
                                     char** array, const unsigned __int64 d1,
                                     const unsigned __int64 d2, const unsigned __int64 capacity);
unsigned __int64 GetKeyStringArray2W(Utils::Tavrin& doc, const std::wstring& key,
                                     wchar_t** array, const unsigned __int64 d1,
                                     const unsigned __int64 d2, const unsigned __int64 capacity);
unsigned __int64 GetKeyStringArray3A(Utils::Tavrin& doc, const std::wstring& key,
                                     char** array, const unsigned __int64 d1,
                                     const unsigned __int64 d2, const unsigned __int64 d3,
                                     const unsigned __int64 capacity);
unsigned __int64 GetKeyStringArray3W(Utils::Tavrin& doc, const std::wstring& key,
                                     wchar_t** array, const unsigned __int64 d1,
                                     const unsigned __int64 d2, const unsigned __int64 d3,
                                     const unsigned __int64 capacity);
unsigned __int64 GetKeyStringArray3MA(Utils::Tavrin& doc, const std::wstring& key,
                                      _MQLSTRA* array, const unsigned __int64 d1,
                                      const unsigned __int64 d2, const unsigned __int64 d3);
unsigned __int64 GetKeyStringArray3MW(Utils::Tavrin& doc, const std::wstring& key,
                                      _MQLSTRW* array, const unsigned __int64 d1,
                                      const unsigned __int64 d2, const unsigned __int64 d3);

}  // namespace Values
}  // namespace MT
