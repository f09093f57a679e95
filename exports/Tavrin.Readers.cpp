// The key-reading exports: their work, then the table, one row per export.
//
// Every reader runs one typed worker on the document with the key as wide text and the caller's
// other arguments unchanged. The numeric readers of two and three dimensions return the element
// count of the caller's array (the product of its sizes); all others return what the worker returns.
#include <functional>
#include <utility>

#include "exports/Scrivo.h"
#include "exports/Tavrin.h"

namespace Scrivo {
namespace {

// Runs `Worker` on the document with the key as wide text, then the other arguments.
template <auto Worker, class C, class... A>
auto OnKey(const C* key, A&&... args) {
  // Both exports of a reader arrive here with the same wide key: the A export passes a char key
  // and the W export a wchar_t key, and Text turns either into a std::wstring. The key is
  // converted before the document is taken. As a named local, the key lives until OnKey returns,
  // so it outlasts the worker call and any reference the worker takes to it.
  const std::wstring wKey = Text(key, 1);
  // doc lives until the function returns, so the document stays held through the worker call and
  // is let go only after the return value exists. With this line above the key conversion, the
  // document would also be held while the key is converted. Every reader in this file follows the
  // same order: key first, then document.
  Document doc = Doc();
  // std::invoke calls Worker, a pointer into MT::Values, with *doc.pObject as its object, then
  // wKey, then the caller's remaining arguments. Those arguments are forwarded with their value
  // categories kept. The auto return type is deduced from the worker, so its result passes back
  // unchanged. Example: ScrivoGetKeyStringArrayW(key, array, 5, 64) arrives here as
  // GetKeyStringArrayW(wKey, array, 5, 64). It returns that call's value, and the capacity reaches
  // the worker untouched.
  return std::invoke(Worker, *doc.pObject, wKey, std::forward<A>(args)...);
}

// T comes first and is always given explicitly, as in Scalar<int>(key). C is then deduced from the
// key: char for the A exports and wchar_t for the W exports. So each pair of scalar exports, such
// as ScrivoGetKeyIntA and ScrivoGetKeyIntW, shares the one worker GetKey<int>.
template <class T, class C>
T Scalar(const C* key) {
  // No argument follows the key, so the worker sees only the wide key. The declared return type T
  // matches the export's return type. Example: ScrivoGetKeyDoubleA calls Scalar<double, char>,
  // which returns what GetKey<double> gives back for that key, converted to double if it is not
  // one already.
  return OnKey<&MT::Values::GetKey<T>>(key);
}

// The empty value's text. The result texts hold no empty text, and an empty value is no failure.
template <class C>
C* EmptyText() {
  // Static storage keeps the array alive after the function returns, so the pointer handed out
  // stays valid for the rest of the program. The one-element array is zero-initialized, so its
  // only element is the terminator. Each character type has its own array: EmptyText<char> and
  // EmptyText<wchar_t> are two distinct objects.
  static C empty[1] = {};
  // Every call for the same C returns the same address. A caller of ScrivoGetKeyStringA therefore
  // gets one fixed pointer for every empty value, whatever the key.
  return empty;
}

// The value text, handed to the result texts while the document is held.
template <class C>
C* KeyText(const C* key) {
  // This is the same order as OnKey: the key is converted to wide text first, then the document is
  // taken.
  const std::wstring wKey = Text(key, 1);
  // doc stays held until this function returns. It covers the read below and also the Result<C>
  // call, so the result text is built before the document is let go.
  Document doc = Doc();
  // The value is stored in a local std::wstring that ends when the function returns. The read, the
  // empty check and the hand-off to Result<C> all therefore happen inside this one scope, while
  // both the value and the held document still exist. The pointer returned comes from EmptyText<C>
  // or from Result<C>.
  const std::wstring value = doc.pObject->GetKeyString(wKey);
  // empty() is tested first, so value[0] is read only when the value has at least one character.
  // Two kinds of value take this early return. One is a value of length 0. The other is a value
  // whose first character is NUL: for example, NUL followed by 'a', 'b', 'c' has length 4, but a
  // caller reading up to the terminator sees nothing. Both give EmptyText<C>() and never reach
  // Result<C>.
  if (value.empty() || value[0] == L'\0') return EmptyText<C>();  // the text ends at its first NUL
  // Only a value whose first character is not NUL gets here. The export's character type picks
  // Result<C>, so ScrivoGetKeyStringA gets a char* and ScrivoGetKeyStringW gets a wchar_t* built
  // from the same wide value. The document is still held at this point.
  return Result<C>(value);
}

// The caller's elements as the worker's type: a bool array is filled byte by byte as unsigned char.
template <class T, class E>
T* Cells(E* array) {
  // sizeof(bool) is implementation-defined. The bool exports pass T = unsigned char with E = bool,
  // so they compile only where bool takes one byte. Any pairing of unequal sizes, such as an int
  // array read as short, stops the build. Otherwise the worker would step through the caller's
  // array with the wrong element width, and n would count the wrong number of bytes.
  static_assert(sizeof(T) == sizeof(E), "an element is read as a type of its own size");
  // For every numeric export except the bool ones, T and E are the same type and the cast changes
  // nothing. For the bool exports, the worker's unsigned char elements land in the caller's bool
  // cells one byte each.
  return reinterpret_cast<T*>(array);
}

// T is the worker's element type and is named at each use. C and E are deduced from the key and
// the array, so Array<unsigned char>(key, array, n) serves both the bool and the unsigned char
// exports, each in its A and W form.
template <class T, class C, class E>
unsigned long long Array(const C* key, E* array, const unsigned long long n) {
  // n goes to the worker unchanged, and the worker's return value is returned as is, unlike Array2
  // and Array3, which return a product. Example: ScrivoGetKeyIntArrayA with key "k", a buffer and
  // n = 8 becomes GetKeyArray<int>(wKey, buffer, 8). The export returns whatever that call
  // returns.
  return OnKey<&MT::Values::GetKeyArray<T>>(key, Cells<T>(array), n);
}

// The worker's view has refused a zero size, an end mark and a product beyond 64 bits.
template <class T, class C, class E>
unsigned long long Array2(const C* key, E* array, const unsigned long long d1, const unsigned long long d2) {
  // The sizes reach the worker in the caller's order, d1 then d2. Its return value is dropped, so
  // nothing the worker reports reaches the export's caller through the count.
  OnKey<&MT::Values::GetKeyArray2<T>>(key, Cells<T>(array), d1, d2);
  // The count comes from the caller's sizes alone, not from what the worker filled. A 3 by 4 array
  // returns 12 whatever the key held. The multiplication is unsigned 64-bit, and the export's
  // return type is the same unsigned long long.
  return d1 * d2;
}

// Array3 has the same shape as Array2, with a third size. T is explicit and C and E are deduced,
// so Array3<unsigned char> again serves both the bool and the unsigned char exports.
template <class T, class C, class E>
unsigned long long Array3(const C* key, E* array, const unsigned long long d1, const unsigned long long d2,
                          const unsigned long long d3) {
  // The worker receives d1, d2 and d3 in the caller's order, after the key and the retyped array.
  // Its result is discarded, as in Array2.
  OnKey<&MT::Values::GetKeyArray3<T>>(key, Cells<T>(array), d1, d2, d3);
  // The product is evaluated left to right as (d1 * d2) * d3. For sizes 2, 3 and 4 the export
  // returns 6 * 4 = 24, the full element count of the caller's array, even if the key's value held
  // fewer or more elements.
  return d1 * d2 * d3;
}

// Two-dimensional records: the value split into rows, then copied into the records while the
// document is still held.
template <auto Copy, class C, class R>
unsigned long long Records2(const C* key, R* records, const unsigned long long d1, const unsigned long long d2) {
  // Copy is a plain function fixed at compile time, not a member called through the document. The
  // key is converted before the document is taken, in the same order as OnKey and KeyText.
  const std::wstring wKey = Text(key, 1);
  // doc stays held until after Copy has returned, so the split and the copy into the records both
  // happen while the document is held.
  Document doc = Doc();
  // rows starts empty and is filled through the reference passed to GetKeyVector2. It is declared
  // after doc, so it is destroyed before doc when the function returns.
  MT::Strings2 rows;
  // The rows reach Copy only through the out parameter. Nothing GetKeyVector2 returns is looked at
  // here.
  doc.pObject->GetKeyVector2(wKey, rows);
  // The table passes MT::Vector2ToMQLArrayA for MT::_MQLSTRA records and MT::Vector2ToMQLArrayW
  // for MT::_MQLSTRW records. Copy's return value is what the export returns, unlike Array2, which
  // returns d1 * d2. Only the two-dimensional record exports come here. The one- and
  // three-dimensional record exports call GetKeyStringArrayMA, GetKeyStringArrayMW,
  // GetKeyStringArray3MA and GetKeyStringArray3MW directly through OnKey.
  return Copy(records, d1, d2, rows);
}

}  // namespace
}  // namespace Scrivo

using namespace Scrivo;

// clang-format off
// --- The table: one row per export, with the line its reports show ------------------------------
SCRIVO_EXPORT_AT(1651, bool, ScrivoGetKeyBoolA, (const char* key), "bool __cdecl ScrivoGetKeyBoolA(const char *)", Scalar<bool>(key))
SCRIVO_EXPORT_AT(1661, bool, ScrivoGetKeyBoolW, (const wchar_t* key), "bool __cdecl ScrivoGetKeyBoolW(const wchar_t *)", Scalar<bool>(key))
SCRIVO_EXPORT_AT(1671, char, ScrivoGetKeyCharA, (const char* key), "char __cdecl ScrivoGetKeyCharA(const char *)", Scalar<char>(key))
SCRIVO_EXPORT_AT(1681, char, ScrivoGetKeyCharW, (const wchar_t* key), "char __cdecl ScrivoGetKeyCharW(const wchar_t *)", Scalar<char>(key))
SCRIVO_EXPORT_AT(1691, unsigned char, ScrivoGetKeyUCharA, (const char* key), "unsigned char __cdecl ScrivoGetKeyUCharA(const char *)", Scalar<unsigned char>(key))
SCRIVO_EXPORT_AT(1701, unsigned char, ScrivoGetKeyUCharW, (const wchar_t* key), "unsigned char __cdecl ScrivoGetKeyUCharW(const wchar_t *)", Scalar<unsigned char>(key))
SCRIVO_EXPORT_AT(1711, short, ScrivoGetKeyShortA, (const char* key), "short __cdecl ScrivoGetKeyShortA(const char *)", Scalar<short>(key))
SCRIVO_EXPORT_AT(1721, short, ScrivoGetKeyShortW, (const wchar_t* key), "short __cdecl ScrivoGetKeyShortW(const wchar_t *)", Scalar<short>(key))
SCRIVO_EXPORT_AT(1731, unsigned short, ScrivoGetKeyUShortA, (const char* key), "unsigned short __cdecl ScrivoGetKeyUShortA(const char *)", Scalar<unsigned short>(key))
SCRIVO_EXPORT_AT(1741, unsigned short, ScrivoGetKeyUShortW, (const wchar_t* key), "unsigned short __cdecl ScrivoGetKeyUShortW(const wchar_t *)", Scalar<unsigned short>(key))
SCRIVO_EXPORT_AT(1751, int, ScrivoGetKeyIntA, (const char* key), "int __cdecl ScrivoGetKeyIntA(const char *)", Scalar<int>(key))
SCRIVO_EXPORT_AT(1761, int, ScrivoGetKeyIntW, (const wchar_t* key), "int __cdecl ScrivoGetKeyIntW(const wchar_t *)", Scalar<int>(key))
SCRIVO_EXPORT_AT(1771, unsigned int, ScrivoGetKeyUIntA, (const char* key), "unsigned int __cdecl ScrivoGetKeyUIntA(const char *)", Scalar<unsigned int>(key))
SCRIVO_EXPORT_AT(1781, unsigned int, ScrivoGetKeyUIntW, (const wchar_t* key), "unsigned int __cdecl ScrivoGetKeyUIntW(const wchar_t *)", Scalar<unsigned int>(key))
SCRIVO_EXPORT_AT(1791, long long, ScrivoGetKeyLong64A, (const char* key), "__int64 __cdecl ScrivoGetKeyLong64A(const char *)", Scalar<long long>(key))
SCRIVO_EXPORT_AT(1801, long long, ScrivoGetKeyLong64W, (const wchar_t* key), "__int64 __cdecl ScrivoGetKeyLong64W(const wchar_t *)", Scalar<long long>(key))
SCRIVO_EXPORT_AT(1811, unsigned long long, ScrivoGetKeyULong64A, (const char* key), "unsigned __int64 __cdecl ScrivoGetKeyULong64A(const char *)", Scalar<unsigned long long>(key))
SCRIVO_EXPORT_AT(1821, unsigned long long, ScrivoGetKeyULong64W, (const wchar_t* key), "unsigned __int64 __cdecl ScrivoGetKeyULong64W(const wchar_t *)", Scalar<unsigned long long>(key))
SCRIVO_EXPORT_AT(1831, float, ScrivoGetKeyFloatA, (const char* key), "float __cdecl ScrivoGetKeyFloatA(const char *)", Scalar<float>(key))
SCRIVO_EXPORT_AT(1841, float, ScrivoGetKeyFloatW, (const wchar_t* key), "float __cdecl ScrivoGetKeyFloatW(const wchar_t *)", Scalar<float>(key))
SCRIVO_EXPORT_AT(1851, double, ScrivoGetKeyDoubleA, (const char* key), "double __cdecl ScrivoGetKeyDoubleA(const char *)", Scalar<double>(key))
SCRIVO_EXPORT_AT(1861, double, ScrivoGetKeyDoubleW, (const wchar_t* key), "double __cdecl ScrivoGetKeyDoubleW(const wchar_t *)", Scalar<double>(key))
SCRIVO_EXPORT_AT(1871, char*, ScrivoGetKeyStringA, (const char* key), "char *__cdecl ScrivoGetKeyStringA(const char *)", KeyText(key))
SCRIVO_EXPORT_AT(1881, wchar_t*, ScrivoGetKeyStringW, (const wchar_t* key), "wchar_t *__cdecl ScrivoGetKeyStringW(const wchar_t *)", KeyText(key))
// One dimension.
SCRIVO_EXPORT_AT(1895, unsigned long long, ScrivoGetKeyBoolArrayA, (const char* key, bool* array, const unsigned long long n), "unsigned __int64 __cdecl ScrivoGetKeyBoolArrayA(const char *,bool *,const unsigned __int64)", Array<unsigned char>(key, array, n))
SCRIVO_EXPORT_AT(1907, unsigned long long, ScrivoGetKeyBoolArrayW, (const wchar_t* key, bool* array, const unsigned long long n), "unsigned __int64 __cdecl ScrivoGetKeyBoolArrayW(const wchar_t *,bool *,const unsigned __int64)", Array<unsigned char>(key, array, n))
SCRIVO_EXPORT_AT(1919, unsigned long long, ScrivoGetKeyCharArrayA, (const char* key, char* array, const unsigned long long n), "unsigned __int64 __cdecl ScrivoGetKeyCharArrayA(const char *,char *,const unsigned __int64)", Array<char>(key, array, n))
SCRIVO_EXPORT_AT(1931, unsigned long long, ScrivoGetKeyCharArrayW, (const wchar_t* key, char* array, const unsigned long long n), "unsigned __int64 __cdecl ScrivoGetKeyCharArrayW(const wchar_t *,char *,const unsigned __int64)", Array<char>(key, array, n))
SCRIVO_EXPORT_AT(1943, unsigned long long, ScrivoGetKeyUCharArrayA, (const char* key, unsigned char* array, const unsigned long long n), "unsigned __int64 __cdecl ScrivoGetKeyUCharArrayA(const char *,unsigned char *,const unsigned __int64)", Array<unsigned char>(key, array, n))
SCRIVO_EXPORT_AT(1955, unsigned long long, ScrivoGetKeyUCharArrayW, (const wchar_t* key, unsigned char* array, const unsigned long long n), "unsigned __int64 __cdecl ScrivoGetKeyUCharArrayW(const wchar_t *,unsigned char *,const unsigned __int64)", Array<unsigned char>(key, array, n))
SCRIVO_EXPORT_AT(1967, unsigned long long, ScrivoGetKeyShortArrayA, (const char* key, short* array, const unsigned long long n), "unsigned __int64 __cdecl ScrivoGetKeyShortArrayA(const char *,short *,const unsigned __int64)", Array<short>(key, array, n))
SCRIVO_EXPORT_AT(1979, unsigned long long, ScrivoGetKeyShortArrayW, (const wchar_t* key, short* array, const unsigned long long n), "unsigned __int64 __cdecl ScrivoGetKeyShortArrayW(const wchar_t *,short *,const unsigned __int64)", Array<short>(key, array, n))
SCRIVO_EXPORT_AT(1991, unsigned long long, ScrivoGetKeyUShortArrayA, (const char* key, unsigned short* array, const unsigned long long n), "unsigned __int64 __cdecl ScrivoGetKeyUShortArrayA(const char *,unsigned short *,const unsigned __int64)", Array<unsigned short>(key, array, n))
SCRIVO_EXPORT_AT(2003, unsigned long long, ScrivoGetKeyUShortArrayW, (const wchar_t* key, unsigned short* array, const unsigned long long n), "unsigned __int64 __cdecl ScrivoGetKeyUShortArrayW(const wchar_t *,unsigned short *,const unsigned __int64)", Array<unsigned short>(key, array, n))
SCRIVO_EXPORT_AT(2015, unsigned long long, ScrivoGetKeyIntArrayA, (const char* key, int* array, const unsigned long long n), "unsigned __int64 __cdecl ScrivoGetKeyIntArrayA(const char *,int *,const unsigned __int64)", Array<int>(key, array, n))
SCRIVO_EXPORT_AT(2027, unsigned long long, ScrivoGetKeyIntArrayW, (const wchar_t* key, int* array, const unsigned long long n), "unsigned __int64 __cdecl ScrivoGetKeyIntArrayW(const wchar_t *,int *,const unsigned __int64)", Array<int>(key, array, n))
SCRIVO_EXPORT_AT(2039, unsigned long long, ScrivoGetKeyUIntArrayA, (const char* key, unsigned int* array, const unsigned long long n), "unsigned __int64 __cdecl ScrivoGetKeyUIntArrayA(const char *,unsigned int *,const unsigned __int64)", Array<unsigned int>(key, array, n))
SCRIVO_EXPORT_AT(2051, unsigned long long, ScrivoGetKeyUIntArrayW, (const wchar_t* key, unsigned int* array, const unsigned long long n), "unsigned __int64 __cdecl ScrivoGetKeyUIntArrayW(const wchar_t *,unsigned int *,const unsigned __int64)", Array<unsigned int>(key, array, n))
SCRIVO_EXPORT_AT(2063, unsigned long long, ScrivoGetKeyLong64ArrayA, (const char* key, long long* array, const unsigned long long n), "unsigned __int64 __cdecl ScrivoGetKeyLong64ArrayA(const char *,__int64 *,const unsigned __int64)", Array<long long>(key, array, n))
SCRIVO_EXPORT_AT(2075, unsigned long long, ScrivoGetKeyLong64ArrayW, (const wchar_t* key, long long* array, const unsigned long long n), "unsigned __int64 __cdecl ScrivoGetKeyLong64ArrayW(const wchar_t *,__int64 *,const unsigned __int64)", Array<long long>(key, array, n))
SCRIVO_EXPORT_AT(2087, unsigned long long, ScrivoGetKeyULong64ArrayA, (const char* key, unsigned long long* array, const unsigned long long n), "unsigned __int64 __cdecl ScrivoGetKeyULong64ArrayA(const char *,unsigned __int64 *,const unsigned __int64)", Array<unsigned long long>(key, array, n))
SCRIVO_EXPORT_AT(2099, unsigned long long, ScrivoGetKeyULong64ArrayW, (const wchar_t* key, unsigned long long* array, const unsigned long long n), "unsigned __int64 __cdecl ScrivoGetKeyULong64ArrayW(const wchar_t *,unsigned __int64 *,const unsigned __int64)", Array<unsigned long long>(key, array, n))
SCRIVO_EXPORT_AT(2111, unsigned long long, ScrivoGetKeyFloatArrayA, (const char* key, float* array, const unsigned long long n), "unsigned __int64 __cdecl ScrivoGetKeyFloatArrayA(const char *,float *,const unsigned __int64)", Array<float>(key, array, n))
SCRIVO_EXPORT_AT(2123, unsigned long long, ScrivoGetKeyFloatArrayW, (const wchar_t* key, float* array, const unsigned long long n), "unsigned __int64 __cdecl ScrivoGetKeyFloatArrayW(const wchar_t *,float *,const unsigned __int64)", Array<float>(key, array, n))
SCRIVO_EXPORT_AT(2135, unsigned long long, ScrivoGetKeyDoubleArrayA, (const char* key, double* array, const unsigned long long n), "unsigned __int64 __cdecl ScrivoGetKeyDoubleArrayA(const char *,double *,const unsigned __int64)", Array<double>(key, array, n))
SCRIVO_EXPORT_AT(2147, unsigned long long, ScrivoGetKeyDoubleArrayW, (const wchar_t* key, double* array, const unsigned long long n), "unsigned __int64 __cdecl ScrivoGetKeyDoubleArrayW(const wchar_t *,double *,const unsigned __int64)", Array<double>(key, array, n))
SCRIVO_EXPORT_AT(2160, unsigned long long, ScrivoGetKeyStringArrayA, (const char* key, char** array, const unsigned long long n, const unsigned long long capacity), "unsigned __int64 __cdecl ScrivoGetKeyStringArrayA(const char *,char **,const unsigned __int64,const unsigned __int64)", OnKey<&MT::Values::GetKeyStringArrayA>(key, array, n, capacity))
SCRIVO_EXPORT_AT(2173, unsigned long long, ScrivoGetKeyStringArrayW, (const wchar_t* key, wchar_t** array, const unsigned long long n, const unsigned long long capacity), "unsigned __int64 __cdecl ScrivoGetKeyStringArrayW(const wchar_t *,wchar_t **,const unsigned __int64,const unsigned __int64)", OnKey<&MT::Values::GetKeyStringArrayW>(key, array, n, capacity))
SCRIVO_EXPORT_AT(2185, unsigned long long, ScrivoGetKeyStringArrayMA, (const char* key, MT::_MQLSTRA* array, const unsigned long long n), "unsigned __int64 __cdecl ScrivoGetKeyStringArrayMA(const char *,struct MT::_MQLSTRA *,const unsigned __int64)", OnKey<&MT::Values::GetKeyStringArrayMA>(key, array, n))
SCRIVO_EXPORT_AT(2197, unsigned long long, ScrivoGetKeyStringArrayMW, (const wchar_t* key, MT::_MQLSTRW* array, const unsigned long long n), "unsigned __int64 __cdecl ScrivoGetKeyStringArrayMW(const wchar_t *,struct MT::_MQLSTRW *,const unsigned __int64)", OnKey<&MT::Values::GetKeyStringArrayMW>(key, array, n))
// Two dimensions.
SCRIVO_EXPORT_AT(2212, unsigned long long, ScrivoGetKeyBoolArray2A, (const char* key, bool* array, const unsigned long long d1, const unsigned long long d2), "unsigned __int64 __cdecl ScrivoGetKeyBoolArray2A(const char *,bool *,const unsigned __int64,const unsigned __int64)", Array2<unsigned char>(key, array, d1, d2))
SCRIVO_EXPORT_AT(2225, unsigned long long, ScrivoGetKeyBoolArray2W, (const wchar_t* key, bool* array, const unsigned long long d1, const unsigned long long d2), "unsigned __int64 __cdecl ScrivoGetKeyBoolArray2W(const wchar_t *,bool *,const unsigned __int64,const unsigned __int64)", Array2<unsigned char>(key, array, d1, d2))
SCRIVO_EXPORT_AT(2238, unsigned long long, ScrivoGetKeyCharArray2A, (const char* key, char* array, const unsigned long long d1, const unsigned long long d2), "unsigned __int64 __cdecl ScrivoGetKeyCharArray2A(const char *,char *,const unsigned __int64,const unsigned __int64)", Array2<char>(key, array, d1, d2))
SCRIVO_EXPORT_AT(2251, unsigned long long, ScrivoGetKeyCharArray2W, (const wchar_t* key, char* array, const unsigned long long d1, const unsigned long long d2), "unsigned __int64 __cdecl ScrivoGetKeyCharArray2W(const wchar_t *,char *,const unsigned __int64,const unsigned __int64)", Array2<char>(key, array, d1, d2))
SCRIVO_EXPORT_AT(2264, unsigned long long, ScrivoGetKeyUCharArray2A, (const char* key, unsigned char* array, const unsigned long long d1, const unsigned long long d2), "unsigned __int64 __cdecl ScrivoGetKeyUCharArray2A(const char *,unsigned char *,const unsigned __int64,const unsigned __int64)", Array2<unsigned char>(key, array, d1, d2))
SCRIVO_EXPORT_AT(2277, unsigned long long, ScrivoGetKeyUCharArray2W, (const wchar_t* key, unsigned char* array, const unsigned long long d1, const unsigned long long d2), "unsigned __int64 __cdecl ScrivoGetKeyUCharArray2W(const wchar_t *,unsigned char *,const unsigned __int64,const unsigned __int64)", Array2<unsigned char>(key, array, d1, d2))
SCRIVO_EXPORT_AT(2290, unsigned long long, ScrivoGetKeyShortArray2A, (const char* key, short* array, const unsigned long long d1, const unsigned long long d2), "unsigned __int64 __cdecl ScrivoGetKeyShortArray2A(const char *,short *,const unsigned __int64,const unsigned __int64)", Array2<short>(key, array, d1, d2))
SCRIVO_EXPORT_AT(2303, unsigned long long, ScrivoGetKeyShortArray2W, (const wchar_t* key, short* array, const unsigned long long d1, const unsigned long long d2), "unsigned __int64 __cdecl ScrivoGetKeyShortArray2W(const wchar_t *,short *,const unsigned __int64,const unsigned __int64)", Array2<short>(key, array, d1, d2))
SCRIVO_EXPORT_AT(2316, unsigned long long, ScrivoGetKeyUShortArray2A, (const char* key, unsigned short* array, const unsigned long long d1, const unsigned long long d2), "unsigned __int64 __cdecl ScrivoGetKeyUShortArray2A(const char *,unsigned short *,const unsigned __int64,const unsigned __int64)", Array2<unsigned short>(key, array, d1, d2))
SCRIVO_EXPORT_AT(2329, unsigned long long, ScrivoGetKeyUShortArray2W, (const wchar_t* key, unsigned short* array, const unsigned long long d1, const unsigned long long d2), "unsigned __int64 __cdecl ScrivoGetKeyUShortArray2W(const wchar_t *,unsigned short *,const unsigned __int64,const unsigned __int64)", Array2<unsigned short>(key, array, d1, d2))
SCRIVO_EXPORT_AT(2342, unsigned long long, ScrivoGetKeyIntArray2A, (const char* key, int* array, const unsigned long long d1, const unsigned long long d2), "unsigned __int64 __cdecl ScrivoGetKeyIntArray2A(const char *,int *,const unsigned __int64,const unsigned __int64)", Array2<int>(key, array, d1, d2))
SCRIVO_EXPORT_AT(2355, unsigned long long, ScrivoGetKeyIntArray2W, (const wchar_t* key, int* array, const unsigned long long d1, const unsigned long long d2), "unsigned __int64 __cdecl ScrivoGetKeyIntArray2W(const wchar_t *,int *,const unsigned __int64,const unsigned __int64)", Array2<int>(key, array, d1, d2))
SCRIVO_EXPORT_AT(2368, unsigned long long, ScrivoGetKeyUIntArray2A, (const char* key, unsigned int* array, const unsigned long long d1, const unsigned long long d2), "unsigned __int64 __cdecl ScrivoGetKeyUIntArray2A(const char *,unsigned int *,const unsigned __int64,const unsigned __int64)", Array2<unsigned int>(key, array, d1, d2))
SCRIVO_EXPORT_AT(2381, unsigned long long, ScrivoGetKeyUIntArray2W, (const wchar_t* key, unsigned int* array, const unsigned long long d1, const unsigned long long d2), "unsigned __int64 __cdecl ScrivoGetKeyUIntArray2W(const wchar_t *,unsigned int *,const unsigned __int64,const unsigned __int64)", Array2<unsigned int>(key, array, d1, d2))
SCRIVO_EXPORT_AT(2394, unsigned long long, ScrivoGetKeyLong64Array2A, (const char* key, long long* array, const unsigned long long d1, const unsigned long long d2), "unsigned __int64 __cdecl ScrivoGetKeyLong64Array2A(const char *,__int64 *,const unsigned __int64,const unsigned __int64)", Array2<long long>(key, array, d1, d2))
SCRIVO_EXPORT_AT(2407, unsigned long long, ScrivoGetKeyLong64Array2W, (const wchar_t* key, long long* array, const unsigned long long d1, const unsigned long long d2), "unsigned __int64 __cdecl ScrivoGetKeyLong64Array2W(const wchar_t *,__int64 *,const unsigned __int64,const unsigned __int64)", Array2<long long>(key, array, d1, d2))
SCRIVO_EXPORT_AT(2420, unsigned long long, ScrivoGetKeyULong64Array2A, (const char* key, unsigned long long* array, const unsigned long long d1, const unsigned long long d2), "unsigned __int64 __cdecl ScrivoGetKeyULong64Array2A(const char *,unsigned __int64 *,const unsigned __int64,const unsigned __int64)", Array2<unsigned long long>(key, array, d1, d2))
SCRIVO_EXPORT_AT(2433, unsigned long long, ScrivoGetKeyULong64Array2W, (const wchar_t* key, unsigned long long* array, const unsigned long long d1, const unsigned long long d2), "unsigned __int64 __cdecl ScrivoGetKeyULong64Array2W(const wchar_t *,unsigned __int64 *,const unsigned __int64,const unsigned __int64)", Array2<unsigned long long>(key, array, d1, d2))
SCRIVO_EXPORT_AT(2446, unsigned long long, ScrivoGetKeyFloatArray2A, (const char* key, float* array, const unsigned long long d1, const unsigned long long d2), "unsigned __int64 __cdecl ScrivoGetKeyFloatArray2A(const char *,float *,const unsigned __int64,const unsigned __int64)", Array2<float>(key, array, d1, d2))
SCRIVO_EXPORT_AT(2459, unsigned long long, ScrivoGetKeyFloatArray2W, (const wchar_t* key, float* array, const unsigned long long d1, const unsigned long long d2), "unsigned __int64 __cdecl ScrivoGetKeyFloatArray2W(const wchar_t *,float *,const unsigned __int64,const unsigned __int64)", Array2<float>(key, array, d1, d2))
SCRIVO_EXPORT_AT(2472, unsigned long long, ScrivoGetKeyDoubleArray2A, (const char* key, double* array, const unsigned long long d1, const unsigned long long d2), "unsigned __int64 __cdecl ScrivoGetKeyDoubleArray2A(const char *,double *,const unsigned __int64,const unsigned __int64)", Array2<double>(key, array, d1, d2))
SCRIVO_EXPORT_AT(2485, unsigned long long, ScrivoGetKeyDoubleArray2W, (const wchar_t* key, double* array, const unsigned long long d1, const unsigned long long d2), "unsigned __int64 __cdecl ScrivoGetKeyDoubleArray2W(const wchar_t *,double *,const unsigned __int64,const unsigned __int64)", Array2<double>(key, array, d1, d2))
SCRIVO_EXPORT_AT(2499, unsigned long long, ScrivoGetKeyStringArray2A, (const char* key, char** array, const unsigned long long d1, const unsigned long long d2, const unsigned long long capacity), "unsigned __int64 __cdecl ScrivoGetKeyStringArray2A(const char *,char **,const unsigned __int64,const unsigned __int64,const unsigned __int64)", OnKey<&MT::Values::GetKeyStringArray2A>(key, array, d1, d2, capacity))
SCRIVO_EXPORT_AT(2513, unsigned long long, ScrivoGetKeyStringArray2W, (const wchar_t* key, wchar_t** array, const unsigned long long d1, const unsigned long long d2, const unsigned long long capacity), "unsigned __int64 __cdecl ScrivoGetKeyStringArray2W(const wchar_t *,wchar_t **,const unsigned __int64,const unsigned __int64,const unsigned __int64)", OnKey<&MT::Values::GetKeyStringArray2W>(key, array, d1, d2, capacity))
SCRIVO_EXPORT_AT(2526, unsigned long long, ScrivoGetKeyStringArray2MA, (const char* key, MT::_MQLSTRA* array, const unsigned long long d1, const unsigned long long d2), "unsigned __int64 __cdecl ScrivoGetKeyStringArray2MA(const char *,struct MT::_MQLSTRA *,const unsigned __int64,const unsigned __int64)", Records2<&MT::Vector2ToMQLArrayA>(key, array, d1, d2))
SCRIVO_EXPORT_AT(2539, unsigned long long, ScrivoGetKeyStringArray2MW, (const wchar_t* key, MT::_MQLSTRW* array, const unsigned long long d1, const unsigned long long d2), "unsigned __int64 __cdecl ScrivoGetKeyStringArray2MW(const wchar_t *,struct MT::_MQLSTRW *,const unsigned __int64,const unsigned __int64)", Records2<&MT::Vector2ToMQLArrayW>(key, array, d1, d2))
// Three dimensions.
SCRIVO_EXPORT_AT(2555, unsigned long long, ScrivoGetKeyBoolArray3A, (const char* key, bool* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3), "unsigned __int64 __cdecl ScrivoGetKeyBoolArray3A(const char *,bool *,const unsigned __int64,const unsigned __int64,const unsigned __int64)", Array3<unsigned char>(key, array, d1, d2, d3))
SCRIVO_EXPORT_AT(2569, unsigned long long, ScrivoGetKeyBoolArray3W, (const wchar_t* key, bool* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3), "unsigned __int64 __cdecl ScrivoGetKeyBoolArray3W(const wchar_t *,bool *,const unsigned __int64,const unsigned __int64,const unsigned __int64)", Array3<unsigned char>(key, array, d1, d2, d3))
SCRIVO_EXPORT_AT(2583, unsigned long long, ScrivoGetKeyCharArray3A, (const char* key, char* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3), "unsigned __int64 __cdecl ScrivoGetKeyCharArray3A(const char *,char *,const unsigned __int64,const unsigned __int64,const unsigned __int64)", Array3<char>(key, array, d1, d2, d3))
SCRIVO_EXPORT_AT(2597, unsigned long long, ScrivoGetKeyCharArray3W, (const wchar_t* key, char* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3), "unsigned __int64 __cdecl ScrivoGetKeyCharArray3W(const wchar_t *,char *,const unsigned __int64,const unsigned __int64,const unsigned __int64)", Array3<char>(key, array, d1, d2, d3))
SCRIVO_EXPORT_AT(2611, unsigned long long, ScrivoGetKeyUCharArray3A, (const char* key, unsigned char* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3), "unsigned __int64 __cdecl ScrivoGetKeyUCharArray3A(const char *,unsigned char *,const unsigned __int64,const unsigned __int64,const unsigned __int64)", Array3<unsigned char>(key, array, d1, d2, d3))
SCRIVO_EXPORT_AT(2625, unsigned long long, ScrivoGetKeyUCharArray3W, (const wchar_t* key, unsigned char* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3), "unsigned __int64 __cdecl ScrivoGetKeyUCharArray3W(const wchar_t *,unsigned char *,const unsigned __int64,const unsigned __int64,const unsigned __int64)", Array3<unsigned char>(key, array, d1, d2, d3))
SCRIVO_EXPORT_AT(2639, unsigned long long, ScrivoGetKeyShortArray3A, (const char* key, short* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3), "unsigned __int64 __cdecl ScrivoGetKeyShortArray3A(const char *,short *,const unsigned __int64,const unsigned __int64,const unsigned __int64)", Array3<short>(key, array, d1, d2, d3))
SCRIVO_EXPORT_AT(2653, unsigned long long, ScrivoGetKeyShortArray3W, (const wchar_t* key, short* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3), "unsigned __int64 __cdecl ScrivoGetKeyShortArray3W(const wchar_t *,short *,const unsigned __int64,const unsigned __int64,const unsigned __int64)", Array3<short>(key, array, d1, d2, d3))
SCRIVO_EXPORT_AT(2667, unsigned long long, ScrivoGetKeyUShortArray3A, (const char* key, unsigned short* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3), "unsigned __int64 __cdecl ScrivoGetKeyUShortArray3A(const char *,unsigned short *,const unsigned __int64,const unsigned __int64,const unsigned __int64)", Array3<unsigned short>(key, array, d1, d2, d3))
SCRIVO_EXPORT_AT(2681, unsigned long long, ScrivoGetKeyUShortArray3W, (const wchar_t* key, unsigned short* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3), "unsigned __int64 __cdecl ScrivoGetKeyUShortArray3W(const wchar_t *,unsigned short *,const unsigned __int64,const unsigned __int64,const unsigned __int64)", Array3<unsigned short>(key, array, d1, d2, d3))
SCRIVO_EXPORT_AT(2695, unsigned long long, ScrivoGetKeyIntArray3A, (const char* key, int* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3), "unsigned __int64 __cdecl ScrivoGetKeyIntArray3A(const char *,int *,const unsigned __int64,const unsigned __int64,const unsigned __int64)", Array3<int>(key, array, d1, d2, d3))
SCRIVO_EXPORT_AT(2709, unsigned long long, ScrivoGetKeyIntArray3W, (const wchar_t* key, int* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3), "unsigned __int64 __cdecl ScrivoGetKeyIntArray3W(const wchar_t *,int *,const unsigned __int64,const unsigned __int64,const unsigned __int64)", Array3<int>(key, array, d1, d2, d3))
SCRIVO_EXPORT_AT(2723, unsigned long long, ScrivoGetKeyUIntArray3A, (const char* key, unsigned int* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3), "unsigned __int64 __cdecl ScrivoGetKeyUIntArray3A(const char *,unsigned int *,const unsigned __int64,const unsigned __int64,const unsigned __int64)", Array3<unsigned int>(key, array, d1, d2, d3))
SCRIVO_EXPORT_AT(2737, unsigned long long, ScrivoGetKeyUIntArray3W, (const wchar_t* key, unsigned int* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3), "unsigned __int64 __cdecl ScrivoGetKeyUIntArray3W(const wchar_t *,unsigned int *,const unsigned __int64,const unsigned __int64,const unsigned __int64)", Array3<unsigned int>(key, array, d1, d2, d3))
SCRIVO_EXPORT_AT(2751, unsigned long long, ScrivoGetKeyLong64Array3A, (const char* key, long long* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3), "unsigned __int64 __cdecl ScrivoGetKeyLong64Array3A(const char *,__int64 *,const unsigned __int64,const unsigned __int64,const unsigned __int64)", Array3<long long>(key, array, d1, d2, d3))
SCRIVO_EXPORT_AT(2765, unsigned long long, ScrivoGetKeyLong64Array3W, (const wchar_t* key, long long* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3), "unsigned __int64 __cdecl ScrivoGetKeyLong64Array3W(const wchar_t *,__int64 *,const unsigned __int64,const unsigned __int64,const unsigned __int64)", Array3<long long>(key, array, d1, d2, d3))
SCRIVO_EXPORT_AT(2779, unsigned long long, ScrivoGetKeyULong64Array3A, (const char* key, unsigned long long* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3), "unsigned __int64 __cdecl ScrivoGetKeyULong64Array3A(const char *,unsigned __int64 *,const unsigned __int64,const unsigned __int64,const unsigned __int64)", Array3<unsigned long long>(key, array, d1, d2, d3))
SCRIVO_EXPORT_AT(2793, unsigned long long, ScrivoGetKeyULong64Array3W, (const wchar_t* key, unsigned long long* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3), "unsigned __int64 __cdecl ScrivoGetKeyULong64Array3W(const wchar_t *,unsigned __int64 *,const unsigned __int64,const unsigned __int64,const unsigned __int64)", Array3<unsigned long long>(key, array, d1, d2, d3))
SCRIVO_EXPORT_AT(2807, unsigned long long, ScrivoGetKeyFloatArray3A, (const char* key, float* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3), "unsigned __int64 __cdecl ScrivoGetKeyFloatArray3A(const char *,float *,const unsigned __int64,const unsigned __int64,const unsigned __int64)", Array3<float>(key, array, d1, d2, d3))
SCRIVO_EXPORT_AT(2821, unsigned long long, ScrivoGetKeyFloatArray3W, (const wchar_t* key, float* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3), "unsigned __int64 __cdecl ScrivoGetKeyFloatArray3W(const wchar_t *,float *,const unsigned __int64,const unsigned __int64,const unsigned __int64)", Array3<float>(key, array, d1, d2, d3))
SCRIVO_EXPORT_AT(2835, unsigned long long, ScrivoGetKeyDoubleArray3A, (const char* key, double* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3), "unsigned __int64 __cdecl ScrivoGetKeyDoubleArray3A(const char *,double *,const unsigned __int64,const unsigned __int64,const unsigned __int64)", Array3<double>(key, array, d1, d2, d3))
SCRIVO_EXPORT_AT(2849, unsigned long long, ScrivoGetKeyDoubleArray3W, (const wchar_t* key, double* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3), "unsigned __int64 __cdecl ScrivoGetKeyDoubleArray3W(const wchar_t *,double *,const unsigned __int64,const unsigned __int64,const unsigned __int64)", Array3<double>(key, array, d1, d2, d3))
SCRIVO_EXPORT_AT(2864, unsigned long long, ScrivoGetKeyStringArray3A, (const char* key, char** array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3, const unsigned long long capacity), "unsigned __int64 __cdecl ScrivoGetKeyStringArray3A(const char *,char **,const unsigned __int64,const unsigned __int64,const unsigned __int64,const unsigned __int64)", OnKey<&MT::Values::GetKeyStringArray3A>(key, array, d1, d2, d3, capacity))
SCRIVO_EXPORT_AT(2879, unsigned long long, ScrivoGetKeyStringArray3W, (const wchar_t* key, wchar_t** array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3, const unsigned long long capacity), "unsigned __int64 __cdecl ScrivoGetKeyStringArray3W(const wchar_t *,wchar_t **,const unsigned __int64,const unsigned __int64,const unsigned __int64,const unsigned __int64)", OnKey<&MT::Values::GetKeyStringArray3W>(key, array, d1, d2, d3, capacity))
SCRIVO_EXPORT_AT(2893, unsigned long long, ScrivoGetKeyStringArray3MA, (const char* key, MT::_MQLSTRA* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3), "unsigned __int64 __cdecl ScrivoGetKeyStringArray3MA(const char *,struct MT::_MQLSTRA *,const unsigned __int64,const unsigned __int64,const unsigned __int64)", OnKey<&MT::Values::GetKeyStringArray3MA>(key, array, d1, d2, d3))
SCRIVO_EXPORT_AT(2907, unsigned long long, ScrivoGetKeyStringArray3MW, (const wchar_t* key, MT::_MQLSTRW* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3), "unsigned __int64 __cdecl ScrivoGetKeyStringArray3MW(const wchar_t *,struct MT::_MQLSTRW *,const unsigned __int64,const unsigned __int64,const unsigned __int64)", OnKey<&MT::Values::GetKeyStringArray3MW>(key, array, d1, d2, d3))
// clang-format on
