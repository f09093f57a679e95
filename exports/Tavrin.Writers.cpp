// The key-writing exports: comment, title and keys of every value type, scalar and as arrays of
// one to three dimensions. Each is a row of the table below; its work converts the text arguments
// and makes one call on the document, and its reports show the fixed line of its row.
#include "exports/Tavrin.h"

#include "exports/Scrivo.h"

namespace Scrivo {
namespace {

// Comment and title: the text as a wide string, then the engine's writer.
template <class C>
void SetText(const C* text, void (Utils::Tavrin::*write)(const std::wstring&)) {
  // The text is the export's first parameter, so Text gets position 1 for it, and it is converted
  // before the document is reached. The engine call goes through the member pointer picked by the
  // table row, SetComment or SetTitle. The parentheses around Doc().pObject->*write are required:
  // a call binds tighter than ->*, so without them the line would not compile.
  const std::wstring wText = Text(text, 1);
  (Doc().pObject->*write)(wText);
}

// A string value is converted before the key.
template <class C>
void SetKeyString(const C* key, const C* value) {
  // The number given to Text is the parameter's position in the export, so value is 2 and key is
  // 1. The order matches Open in Tavrin.cpp, where the later parameter is converted first.
  const std::wstring wValue = Text(value, 2);
  // The key is converted last. Both wide strings are locals, so they stay alive until the
  // document's SetKeyString returns.
  const std::wstring wKey = Text(key, 1);
  // The document's writer takes the key first and then the value, the reverse of the order in
  // which they were converted.
  Doc().pObject->SetKeyString(wKey, wValue);
}

// The typed key writers: the key as a wide string, then the document's writer of the same name
// with the value type (none for the string arrays) and the further arguments unchanged.
#define SCRIVO_KEY_WORK(Writer)                                    \
  template <class... T, class C, class... A>                       \
  void Writer(const C* key, const A... args) {                     \
    const std::wstring wKey = Text(key, 1);                        \
    Doc().pObject->template Writer<T...>(wKey, args...);           \
  }
// Each expansion defines a free template with the same name as the document writer, so one
// identifier names both the helper and the member it calls, and sixteen writers are made. The
// table row gives T, C is deduced from the key and A from the remaining arguments. For example,
// SetKeyArray<double>(key, values, count, Decimals(7)) with a char key gives T = double, C = char
// and A = double*, unsigned __int64, unsigned short, and it calls
// pObject->SetKeyArray<double>(wKey, values, count, 7). The string arrays get no T, so the member
// is named with an empty list. Pointers are passed on unchanged.
SCRIVO_KEY_WORK(SetKey)
SCRIVO_KEY_WORK(SetKeyArray)
SCRIVO_KEY_WORK(SetKeyArray2)
SCRIVO_KEY_WORK(SetKeyArray3)
SCRIVO_KEY_WORK(SetKeyStringArrayA)
SCRIVO_KEY_WORK(SetKeyStringArrayW)
SCRIVO_KEY_WORK(SetKeyStringArrayMA)
SCRIVO_KEY_WORK(SetKeyStringArrayMW)
SCRIVO_KEY_WORK(SetKeyStringArray2A)
SCRIVO_KEY_WORK(SetKeyStringArray2W)
SCRIVO_KEY_WORK(SetKeyStringArray2MA)
SCRIVO_KEY_WORK(SetKeyStringArray2MW)
SCRIVO_KEY_WORK(SetKeyStringArray3A)
SCRIVO_KEY_WORK(SetKeyStringArray3W)
SCRIVO_KEY_WORK(SetKeyStringArray3MA)
SCRIVO_KEY_WORK(SetKeyStringArray3MW)
#undef SCRIVO_KEY_WORK

// The decimals of the double writers: the low 16 bits of the int, unsigned (-1 gives 65535).
inline unsigned short Decimals(const int decimals) { return static_cast<unsigned short>(decimals); }

}  // namespace
}  // namespace Scrivo

using namespace Scrivo;

// A row: the report line, the name, the parameters, the parameter list of the signature text
// ("void __cdecl " + name + "(" + list + ")") and the work. A bool value arrives as a byte: any
// byte but 0 is true.
#define SCRIVO_WRITER(LINE, NAME, PARAMS, LIST, ...) \
  SCRIVO_EXPORT_AT(LINE, void, NAME, PARAMS, "void __cdecl " #NAME "(" LIST ")", __VA_ARGS__)

// clang-format off
// --- Comment and title
SCRIVO_WRITER(305, ScrivoSetCommentA, (const char* text), "const char *", SetText(text, &Utils::Tavrin::SetComment))
SCRIVO_WRITER(315, ScrivoSetCommentW, (const wchar_t* text), "const wchar_t *", SetText(text, &Utils::Tavrin::SetComment))
SCRIVO_WRITER(325, ScrivoSetTitleA, (const char* text), "const char *", SetText(text, &Utils::Tavrin::SetTitle))
SCRIVO_WRITER(335, ScrivoSetTitleW, (const wchar_t* text), "const wchar_t *", SetText(text, &Utils::Tavrin::SetTitle))
// --- Scalar keys
SCRIVO_WRITER(348, ScrivoSetKeyBoolA, (const char* key, const unsigned char value), "const char *,const bool", SetKey<bool>(key, value != 0))
SCRIVO_WRITER(359, ScrivoSetKeyBoolW, (const wchar_t* key, const unsigned char value), "const wchar_t *,const bool", SetKey<bool>(key, value != 0))
SCRIVO_WRITER(370, ScrivoSetKeyCharA, (const char* key, const char value), "const char *,const char", SetKey<char>(key, value))
SCRIVO_WRITER(381, ScrivoSetKeyCharW, (const wchar_t* key, const char value), "const wchar_t *,const char", SetKey<char>(key, value))
SCRIVO_WRITER(392, ScrivoSetKeyUCharA, (const char* key, const unsigned char value), "const char *,const unsigned char", SetKey<unsigned char>(key, value))
SCRIVO_WRITER(403, ScrivoSetKeyUCharW, (const wchar_t* key, const unsigned char value), "const wchar_t *,const unsigned char", SetKey<unsigned char>(key, value))
SCRIVO_WRITER(414, ScrivoSetKeyShortA, (const char* key, const short value), "const char *,const short", SetKey<short>(key, value))
SCRIVO_WRITER(425, ScrivoSetKeyShortW, (const wchar_t* key, const short value), "const wchar_t *,const short", SetKey<short>(key, value))
SCRIVO_WRITER(436, ScrivoSetKeyUShortA, (const char* key, const unsigned short value), "const char *,const unsigned short", SetKey<unsigned short>(key, value))
SCRIVO_WRITER(447, ScrivoSetKeyUShortW, (const wchar_t* key, const unsigned short value), "const wchar_t *,const unsigned short", SetKey<unsigned short>(key, value))
SCRIVO_WRITER(458, ScrivoSetKeyIntA, (const char* key, const int value), "const char *,const int", SetKey<int>(key, value))
SCRIVO_WRITER(469, ScrivoSetKeyIntW, (const wchar_t* key, const int value), "const wchar_t *,const int", SetKey<int>(key, value))
SCRIVO_WRITER(480, ScrivoSetKeyUIntA, (const char* key, const unsigned int value), "const char *,const unsigned int", SetKey<unsigned int>(key, value))
SCRIVO_WRITER(491, ScrivoSetKeyUIntW, (const wchar_t* key, const unsigned int value), "const wchar_t *,const unsigned int", SetKey<unsigned int>(key, value))
SCRIVO_WRITER(502, ScrivoSetKeyLong64A, (const char* key, const __int64 value), "const char *,const __int64", SetKey<__int64>(key, value))
SCRIVO_WRITER(513, ScrivoSetKeyLong64W, (const wchar_t* key, const __int64 value), "const wchar_t *,const __int64", SetKey<__int64>(key, value))
SCRIVO_WRITER(524, ScrivoSetKeyULong64A, (const char* key, const unsigned __int64 value), "const char *,const unsigned __int64", SetKey<unsigned __int64>(key, value))
SCRIVO_WRITER(535, ScrivoSetKeyULong64W, (const wchar_t* key, const unsigned __int64 value), "const wchar_t *,const unsigned __int64", SetKey<unsigned __int64>(key, value))
SCRIVO_WRITER(547, ScrivoSetKeyFloatA, (const char* key, const float value, const unsigned short decimals), "const char *,const float,const unsigned short", SetKey<float>(key, value, decimals))
SCRIVO_WRITER(559, ScrivoSetKeyFloatW, (const wchar_t* key, const float value, const unsigned short decimals), "const wchar_t *,const float,const unsigned short", SetKey<float>(key, value, decimals))
SCRIVO_WRITER(571, ScrivoSetKeyDoubleA, (const char* key, const double value, const int decimals), "const char *,const double,const int", SetKey<double>(key, value, Decimals(decimals)))
SCRIVO_WRITER(583, ScrivoSetKeyDoubleW, (const wchar_t* key, const double value, const int decimals), "const wchar_t *,const double,const int", SetKey<double>(key, value, Decimals(decimals)))
SCRIVO_WRITER(594, ScrivoSetKeyStringA, (const char* key, const char* value), "const char *,const char *", SetKeyString(key, value))
SCRIVO_WRITER(605, ScrivoSetKeyStringW, (const wchar_t* key, const wchar_t* value), "const wchar_t *,const wchar_t *", SetKeyString(key, value))
// --- One-dimensional arrays: count items
SCRIVO_WRITER(619, ScrivoSetKeyBoolArrayA, (const char* key, bool* const values, const unsigned __int64 count), "const char *,bool *const ,const unsigned __int64", SetKeyArray<bool>(key, values, count))
SCRIVO_WRITER(631, ScrivoSetKeyBoolArrayW, (const wchar_t* key, bool* const values, const unsigned __int64 count), "const wchar_t *,bool *const ,const unsigned __int64", SetKeyArray<bool>(key, values, count))
SCRIVO_WRITER(643, ScrivoSetKeyCharArrayA, (const char* key, char* const values, const unsigned __int64 count), "const char *,char *const ,const unsigned __int64", SetKeyArray<char>(key, values, count))
SCRIVO_WRITER(655, ScrivoSetKeyCharArrayW, (const wchar_t* key, char* const values, const unsigned __int64 count), "const wchar_t *,char *const ,const unsigned __int64", SetKeyArray<char>(key, values, count))
SCRIVO_WRITER(667, ScrivoSetKeyUCharArrayA, (const char* key, unsigned char* const values, const unsigned __int64 count), "const char *,unsigned char *const ,const unsigned __int64", SetKeyArray<unsigned char>(key, values, count))
SCRIVO_WRITER(679, ScrivoSetKeyUCharArrayW, (const wchar_t* key, unsigned char* const values, const unsigned __int64 count), "const wchar_t *,unsigned char *const ,const unsigned __int64", SetKeyArray<unsigned char>(key, values, count))
SCRIVO_WRITER(691, ScrivoSetKeyShortArrayA, (const char* key, short* const values, const unsigned __int64 count), "const char *,short *const ,const unsigned __int64", SetKeyArray<short>(key, values, count))
SCRIVO_WRITER(703, ScrivoSetKeyShortArrayW, (const wchar_t* key, short* const values, const unsigned __int64 count), "const wchar_t *,short *const ,const unsigned __int64", SetKeyArray<short>(key, values, count))
SCRIVO_WRITER(715, ScrivoSetKeyUShortArrayA, (const char* key, unsigned short* const values, const unsigned __int64 count), "const char *,unsigned short *const ,const unsigned __int64", SetKeyArray<unsigned short>(key, values, count))
SCRIVO_WRITER(727, ScrivoSetKeyUShortArrayW, (const wchar_t* key, unsigned short* const values, const unsigned __int64 count), "const wchar_t *,unsigned short *const ,const unsigned __int64", SetKeyArray<unsigned short>(key, values, count))
SCRIVO_WRITER(739, ScrivoSetKeyIntArrayA, (const char* key, int* const values, const unsigned __int64 count), "const char *,int *const ,const unsigned __int64", SetKeyArray<int>(key, values, count))
SCRIVO_WRITER(751, ScrivoSetKeyIntArrayW, (const wchar_t* key, int* const values, const unsigned __int64 count), "const wchar_t *,int *const ,const unsigned __int64", SetKeyArray<int>(key, values, count))
SCRIVO_WRITER(763, ScrivoSetKeyUIntArrayA, (const char* key, unsigned int* const values, const unsigned __int64 count), "const char *,unsigned int *const ,const unsigned __int64", SetKeyArray<unsigned int>(key, values, count))
SCRIVO_WRITER(775, ScrivoSetKeyUIntArrayW, (const wchar_t* key, unsigned int* const values, const unsigned __int64 count), "const wchar_t *,unsigned int *const ,const unsigned __int64", SetKeyArray<unsigned int>(key, values, count))
SCRIVO_WRITER(787, ScrivoSetKeyLong64ArrayA, (const char* key, __int64* const values, const unsigned __int64 count), "const char *,__int64 *const ,const unsigned __int64", SetKeyArray<__int64>(key, values, count))
SCRIVO_WRITER(799, ScrivoSetKeyLong64ArrayW, (const wchar_t* key, __int64* const values, const unsigned __int64 count), "const wchar_t *,__int64 *const ,const unsigned __int64", SetKeyArray<__int64>(key, values, count))
SCRIVO_WRITER(811, ScrivoSetKeyULong64ArrayA, (const char* key, unsigned __int64* const values, const unsigned __int64 count), "const char *,unsigned __int64 *const ,const unsigned __int64", SetKeyArray<unsigned __int64>(key, values, count))
SCRIVO_WRITER(823, ScrivoSetKeyULong64ArrayW, (const wchar_t* key, unsigned __int64* const values, const unsigned __int64 count), "const wchar_t *,unsigned __int64 *const ,const unsigned __int64", SetKeyArray<unsigned __int64>(key, values, count))
SCRIVO_WRITER(836, ScrivoSetKeyFloatArrayA, (const char* key, float* const values, const unsigned __int64 count, const unsigned short decimals), "const char *,float *const ,const unsigned __int64,const unsigned short", SetKeyArray<float>(key, values, count, decimals))
SCRIVO_WRITER(849, ScrivoSetKeyFloatArrayW, (const wchar_t* key, float* const values, const unsigned __int64 count, const unsigned short decimals), "const wchar_t *,float *const ,const unsigned __int64,const unsigned short", SetKeyArray<float>(key, values, count, decimals))
SCRIVO_WRITER(862, ScrivoSetKeyDoubleArrayA, (const char* key, double* const values, const unsigned __int64 count, const int decimals), "const char *,double *const ,const unsigned __int64,const int", SetKeyArray<double>(key, values, count, Decimals(decimals)))
SCRIVO_WRITER(875, ScrivoSetKeyDoubleArrayW, (const wchar_t* key, double* const values, const unsigned __int64 count, const int decimals), "const wchar_t *,double *const ,const unsigned __int64,const int", SetKeyArray<double>(key, values, count, Decimals(decimals)))
SCRIVO_WRITER(887, ScrivoSetKeyStringArrayA, (const char* key, const char** texts, const unsigned __int64 count), "const char *,const char **,const unsigned __int64", SetKeyStringArrayA(key, texts, count))
SCRIVO_WRITER(899, ScrivoSetKeyStringArrayW, (const wchar_t* key, const wchar_t** texts, const unsigned __int64 count), "const wchar_t *,const wchar_t **,const unsigned __int64", SetKeyStringArrayW(key, texts, count))
SCRIVO_WRITER(911, ScrivoSetKeyStringArrayMA, (const char* key, MT::_MQLSTRA* const records, const unsigned __int64 count), "const char *,struct MT::_MQLSTRA *const ,const unsigned __int64", SetKeyStringArrayMA(key, records, count))
SCRIVO_WRITER(923, ScrivoSetKeyStringArrayMW, (const wchar_t* key, MT::_MQLSTRW* const records, const unsigned __int64 count), "const wchar_t *,struct MT::_MQLSTRW *const ,const unsigned __int64", SetKeyStringArrayMW(key, records, count))
// --- Two-dimensional arrays: rows of items, row-major
SCRIVO_WRITER(938, ScrivoSetKeyBoolArray2A, (const char* key, bool* const values, const unsigned __int64 rows, const unsigned __int64 items), "const char *,bool *const ,const unsigned __int64,const unsigned __int64", SetKeyArray2<bool>(key, values, rows, items))
SCRIVO_WRITER(951, ScrivoSetKeyBoolArray2W, (const wchar_t* key, bool* const values, const unsigned __int64 rows, const unsigned __int64 items), "const wchar_t *,bool *const ,const unsigned __int64,const unsigned __int64", SetKeyArray2<bool>(key, values, rows, items))
SCRIVO_WRITER(964, ScrivoSetKeyCharArray2A, (const char* key, char* const values, const unsigned __int64 rows, const unsigned __int64 items), "const char *,char *const ,const unsigned __int64,const unsigned __int64", SetKeyArray2<char>(key, values, rows, items))
SCRIVO_WRITER(977, ScrivoSetKeyCharArray2W, (const wchar_t* key, char* const values, const unsigned __int64 rows, const unsigned __int64 items), "const wchar_t *,char *const ,const unsigned __int64,const unsigned __int64", SetKeyArray2<char>(key, values, rows, items))
SCRIVO_WRITER(990, ScrivoSetKeyUCharArray2A, (const char* key, unsigned char* const values, const unsigned __int64 rows, const unsigned __int64 items), "const char *,unsigned char *const ,const unsigned __int64,const unsigned __int64", SetKeyArray2<unsigned char>(key, values, rows, items))
SCRIVO_WRITER(1003, ScrivoSetKeyUCharArray2W, (const wchar_t* key, unsigned char* const values, const unsigned __int64 rows, const unsigned __int64 items), "const wchar_t *,unsigned char *const ,const unsigned __int64,const unsigned __int64", SetKeyArray2<unsigned char>(key, values, rows, items))
SCRIVO_WRITER(1016, ScrivoSetKeyShortArray2A, (const char* key, short* const values, const unsigned __int64 rows, const unsigned __int64 items), "const char *,short *const ,const unsigned __int64,const unsigned __int64", SetKeyArray2<short>(key, values, rows, items))
SCRIVO_WRITER(1029, ScrivoSetKeyShortArray2W, (const wchar_t* key, short* const values, const unsigned __int64 rows, const unsigned __int64 items), "const wchar_t *,short *const ,const unsigned __int64,const unsigned __int64", SetKeyArray2<short>(key, values, rows, items))
SCRIVO_WRITER(1042, ScrivoSetKeyUShortArray2A, (const char* key, unsigned short* const values, const unsigned __int64 rows, const unsigned __int64 items), "const char *,unsigned short *const ,const unsigned __int64,const unsigned __int64", SetKeyArray2<unsigned short>(key, values, rows, items))
SCRIVO_WRITER(1055, ScrivoSetKeyUShortArray2W, (const wchar_t* key, unsigned short* const values, const unsigned __int64 rows, const unsigned __int64 items), "const wchar_t *,unsigned short *const ,const unsigned __int64,const unsigned __int64", SetKeyArray2<unsigned short>(key, values, rows, items))
SCRIVO_WRITER(1068, ScrivoSetKeyIntArray2A, (const char* key, int* const values, const unsigned __int64 rows, const unsigned __int64 items), "const char *,int *const ,const unsigned __int64,const unsigned __int64", SetKeyArray2<int>(key, values, rows, items))
SCRIVO_WRITER(1081, ScrivoSetKeyIntArray2W, (const wchar_t* key, int* const values, const unsigned __int64 rows, const unsigned __int64 items), "const wchar_t *,int *const ,const unsigned __int64,const unsigned __int64", SetKeyArray2<int>(key, values, rows, items))
SCRIVO_WRITER(1094, ScrivoSetKeyUIntArray2A, (const char* key, unsigned int* const values, const unsigned __int64 rows, const unsigned __int64 items), "const char *,unsigned int *const ,const unsigned __int64,const unsigned __int64", SetKeyArray2<unsigned int>(key, values, rows, items))
SCRIVO_WRITER(1107, ScrivoSetKeyUIntArray2W, (const wchar_t* key, unsigned int* const values, const unsigned __int64 rows, const unsigned __int64 items), "const wchar_t *,unsigned int *const ,const unsigned __int64,const unsigned __int64", SetKeyArray2<unsigned int>(key, values, rows, items))
SCRIVO_WRITER(1120, ScrivoSetKeyLong64Array2A, (const char* key, __int64* const values, const unsigned __int64 rows, const unsigned __int64 items), "const char *,__int64 *const ,const unsigned __int64,const unsigned __int64", SetKeyArray2<__int64>(key, values, rows, items))
SCRIVO_WRITER(1133, ScrivoSetKeyLong64Array2W, (const wchar_t* key, __int64* const values, const unsigned __int64 rows, const unsigned __int64 items), "const wchar_t *,__int64 *const ,const unsigned __int64,const unsigned __int64", SetKeyArray2<__int64>(key, values, rows, items))
SCRIVO_WRITER(1146, ScrivoSetKeyULong64Array2A, (const char* key, unsigned __int64* const values, const unsigned __int64 rows, const unsigned __int64 items), "const char *,unsigned __int64 *const ,const unsigned __int64,const unsigned __int64", SetKeyArray2<unsigned __int64>(key, values, rows, items))
SCRIVO_WRITER(1159, ScrivoSetKeyULong64Array2W, (const wchar_t* key, unsigned __int64* const values, const unsigned __int64 rows, const unsigned __int64 items), "const wchar_t *,unsigned __int64 *const ,const unsigned __int64,const unsigned __int64", SetKeyArray2<unsigned __int64>(key, values, rows, items))
SCRIVO_WRITER(1173, ScrivoSetKeyFloatArray2A, (const char* key, float* const values, const unsigned __int64 rows, const unsigned __int64 items, const unsigned short decimals), "const char *,float *const ,const unsigned __int64,const unsigned __int64,const unsigned short", SetKeyArray2<float>(key, values, rows, items, decimals))
SCRIVO_WRITER(1187, ScrivoSetKeyFloatArray2W, (const wchar_t* key, float* const values, const unsigned __int64 rows, const unsigned __int64 items, const unsigned short decimals), "const wchar_t *,float *const ,const unsigned __int64,const unsigned __int64,const unsigned short", SetKeyArray2<float>(key, values, rows, items, decimals))
SCRIVO_WRITER(1201, ScrivoSetKeyDoubleArray2A, (const char* key, double* const values, const unsigned __int64 rows, const unsigned __int64 items, const int decimals), "const char *,double *const ,const unsigned __int64,const unsigned __int64,const int", SetKeyArray2<double>(key, values, rows, items, Decimals(decimals)))
SCRIVO_WRITER(1215, ScrivoSetKeyDoubleArray2W, (const wchar_t* key, double* const values, const unsigned __int64 rows, const unsigned __int64 items, const int decimals), "const wchar_t *,double *const ,const unsigned __int64,const unsigned __int64,const int", SetKeyArray2<double>(key, values, rows, items, Decimals(decimals)))
SCRIVO_WRITER(1228, ScrivoSetKeyStringArray2A, (const char* key, const char** texts, const unsigned __int64 rows, const unsigned __int64 items), "const char *,const char **,const unsigned __int64,const unsigned __int64", SetKeyStringArray2A(key, texts, rows, items))
SCRIVO_WRITER(1241, ScrivoSetKeyStringArray2W, (const wchar_t* key, const wchar_t** texts, const unsigned __int64 rows, const unsigned __int64 items), "const wchar_t *,const wchar_t **,const unsigned __int64,const unsigned __int64", SetKeyStringArray2W(key, texts, rows, items))
SCRIVO_WRITER(1254, ScrivoSetKeyStringArray2MA, (const char* key, MT::_MQLSTRA* const records, const unsigned __int64 rows, const unsigned __int64 items), "const char *,struct MT::_MQLSTRA *const ,const unsigned __int64,const unsigned __int64", SetKeyStringArray2MA(key, records, rows, items))
SCRIVO_WRITER(1267, ScrivoSetKeyStringArray2MW, (const wchar_t* key, MT::_MQLSTRW* const records, const unsigned __int64 rows, const unsigned __int64 items), "const wchar_t *,struct MT::_MQLSTRW *const ,const unsigned __int64,const unsigned __int64", SetKeyStringArray2MW(key, records, rows, items))
// --- Three-dimensional arrays: planes of rows of items, row-major
SCRIVO_WRITER(1283, ScrivoSetKeyBoolArray3A, (const char* key, bool* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items), "const char *,bool *const ,const unsigned __int64,const unsigned __int64,const unsigned __int64", SetKeyArray3<bool>(key, values, planes, rows, items))
SCRIVO_WRITER(1297, ScrivoSetKeyBoolArray3W, (const wchar_t* key, bool* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items), "const wchar_t *,bool *const ,const unsigned __int64,const unsigned __int64,const unsigned __int64", SetKeyArray3<bool>(key, values, planes, rows, items))
SCRIVO_WRITER(1311, ScrivoSetKeyCharArray3A, (const char* key, char* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items), "const char *,char *const ,const unsigned __int64,const unsigned __int64,const unsigned __int64", SetKeyArray3<char>(key, values, planes, rows, items))
SCRIVO_WRITER(1325, ScrivoSetKeyCharArray3W, (const wchar_t* key, char* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items), "const wchar_t *,char *const ,const unsigned __int64,const unsigned __int64,const unsigned __int64", SetKeyArray3<char>(key, values, planes, rows, items))
SCRIVO_WRITER(1339, ScrivoSetKeyUCharArray3A, (const char* key, unsigned char* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items), "const char *,unsigned char *const ,const unsigned __int64,const unsigned __int64,const unsigned __int64", SetKeyArray3<unsigned char>(key, values, planes, rows, items))
SCRIVO_WRITER(1353, ScrivoSetKeyUCharArray3W, (const wchar_t* key, unsigned char* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items), "const wchar_t *,unsigned char *const ,const unsigned __int64,const unsigned __int64,const unsigned __int64", SetKeyArray3<unsigned char>(key, values, planes, rows, items))
SCRIVO_WRITER(1367, ScrivoSetKeyShortArray3A, (const char* key, short* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items), "const char *,short *const ,const unsigned __int64,const unsigned __int64,const unsigned __int64", SetKeyArray3<short>(key, values, planes, rows, items))
SCRIVO_WRITER(1381, ScrivoSetKeyShortArray3W, (const wchar_t* key, short* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items), "const wchar_t *,short *const ,const unsigned __int64,const unsigned __int64,const unsigned __int64", SetKeyArray3<short>(key, values, planes, rows, items))
SCRIVO_WRITER(1395, ScrivoSetKeyUShortArray3A, (const char* key, unsigned short* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items), "const char *,unsigned short *const ,const unsigned __int64,const unsigned __int64,const unsigned __int64", SetKeyArray3<unsigned short>(key, values, planes, rows, items))
SCRIVO_WRITER(1409, ScrivoSetKeyUShortArray3W, (const wchar_t* key, unsigned short* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items), "const wchar_t *,unsigned short *const ,const unsigned __int64,const unsigned __int64,const unsigned __int64", SetKeyArray3<unsigned short>(key, values, planes, rows, items))
SCRIVO_WRITER(1423, ScrivoSetKeyIntArray3A, (const char* key, int* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items), "const char *,int *const ,const unsigned __int64,const unsigned __int64,const unsigned __int64", SetKeyArray3<int>(key, values, planes, rows, items))
SCRIVO_WRITER(1437, ScrivoSetKeyIntArray3W, (const wchar_t* key, int* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items), "const wchar_t *,int *const ,const unsigned __int64,const unsigned __int64,const unsigned __int64", SetKeyArray3<int>(key, values, planes, rows, items))
SCRIVO_WRITER(1451, ScrivoSetKeyUIntArray3A, (const char* key, unsigned int* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items), "const char *,unsigned int *const ,const unsigned __int64,const unsigned __int64,const unsigned __int64", SetKeyArray3<unsigned int>(key, values, planes, rows, items))
SCRIVO_WRITER(1465, ScrivoSetKeyUIntArray3W, (const wchar_t* key, unsigned int* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items), "const wchar_t *,unsigned int *const ,const unsigned __int64,const unsigned __int64,const unsigned __int64", SetKeyArray3<unsigned int>(key, values, planes, rows, items))
SCRIVO_WRITER(1479, ScrivoSetKeyLong64Array3A, (const char* key, __int64* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items), "const char *,__int64 *const ,const unsigned __int64,const unsigned __int64,const unsigned __int64", SetKeyArray3<__int64>(key, values, planes, rows, items))
SCRIVO_WRITER(1493, ScrivoSetKeyLong64Array3W, (const wchar_t* key, __int64* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items), "const wchar_t *,__int64 *const ,const unsigned __int64,const unsigned __int64,const unsigned __int64", SetKeyArray3<__int64>(key, values, planes, rows, items))
SCRIVO_WRITER(1507, ScrivoSetKeyULong64Array3A, (const char* key, unsigned __int64* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items), "const char *,unsigned __int64 *const ,const unsigned __int64,const unsigned __int64,const unsigned __int64", SetKeyArray3<unsigned __int64>(key, values, planes, rows, items))
SCRIVO_WRITER(1521, ScrivoSetKeyULong64Array3W, (const wchar_t* key, unsigned __int64* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items), "const wchar_t *,unsigned __int64 *const ,const unsigned __int64,const unsigned __int64,const unsigned __int64", SetKeyArray3<unsigned __int64>(key, values, planes, rows, items))
SCRIVO_WRITER(1536, ScrivoSetKeyFloatArray3A, (const char* key, float* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items, const unsigned short decimals), "const char *,float *const ,const unsigned __int64,const unsigned __int64,const unsigned __int64,const unsigned short", SetKeyArray3<float>(key, values, planes, rows, items, decimals))
SCRIVO_WRITER(1551, ScrivoSetKeyFloatArray3W, (const wchar_t* key, float* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items, const unsigned short decimals), "const wchar_t *,float *const ,const unsigned __int64,const unsigned __int64,const unsigned __int64,const unsigned short", SetKeyArray3<float>(key, values, planes, rows, items, decimals))
SCRIVO_WRITER(1566, ScrivoSetKeyDoubleArray3A, (const char* key, double* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items, const int decimals), "const char *,double *const ,const unsigned __int64,const unsigned __int64,const unsigned __int64,const int", SetKeyArray3<double>(key, values, planes, rows, items, Decimals(decimals)))
SCRIVO_WRITER(1581, ScrivoSetKeyDoubleArray3W, (const wchar_t* key, double* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items, const int decimals), "const wchar_t *,double *const ,const unsigned __int64,const unsigned __int64,const unsigned __int64,const int", SetKeyArray3<double>(key, values, planes, rows, items, Decimals(decimals)))
SCRIVO_WRITER(1595, ScrivoSetKeyStringArray3A, (const char* key, const char** texts, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items), "const char *,const char **,const unsigned __int64,const unsigned __int64,const unsigned __int64", SetKeyStringArray3A(key, texts, planes, rows, items))
SCRIVO_WRITER(1609, ScrivoSetKeyStringArray3W, (const wchar_t* key, const wchar_t** texts, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items), "const wchar_t *,const wchar_t **,const unsigned __int64,const unsigned __int64,const unsigned __int64", SetKeyStringArray3W(key, texts, planes, rows, items))
SCRIVO_WRITER(1623, ScrivoSetKeyStringArray3MA, (const char* key, MT::_MQLSTRA* const records, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items), "const char *,struct MT::_MQLSTRA *const ,const unsigned __int64,const unsigned __int64,const unsigned __int64", SetKeyStringArray3MA(key, records, planes, rows, items))
SCRIVO_WRITER(1637, ScrivoSetKeyStringArray3MW, (const wchar_t* key, MT::_MQLSTRW* const records, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items), "const wchar_t *,struct MT::_MQLSTRW *const ,const unsigned __int64,const unsigned __int64,const unsigned __int64", SetKeyStringArray3MW(key, records, planes, rows, items))
// clang-format on
