#pragma once
// The library's exported functions, as a terminal imports them.
// Texts: const char* in the system ANSI code page (A), const wchar_t* in UTF-16 (W).
// Text results point into the library's result buffer, one per width, valid until the next text
// result of the same width.
#include "mt/MT.MqlString.h"

extern "C" {

// Document life cycle and navigation.
void ScrivoOpenA(const char* name, const char* tags, const int flag);
void ScrivoOpenW(const wchar_t* name, const wchar_t* tags, const int flag);
void ScrivoClose();
void ScrivoDelete();
int ScrivoSize();
void ScrivoClearText();
void ScrivoMake();
char* ScrivoTextA();
wchar_t* ScrivoTextW();
int ScrivoIsSectionA(const char* name);
int ScrivoIsSectionW(const wchar_t* name);
int ScrivoIsKeyA(const char* key);
int ScrivoIsKeyW(const wchar_t* key);
int ScrivoSectionsA(const char* prefix);
int ScrivoSectionsW(const wchar_t* prefix);
int ScrivoKeysA(const char* text);
int ScrivoKeysW(const wchar_t* text);
char* ScrivoSectionByIndexA(const unsigned long long index);
wchar_t* ScrivoSectionByIndexW(const unsigned long long index);
void ScrivoSectionOpenA(const char* name);
void ScrivoSectionOpenW(const wchar_t* name);
void ScrivoSectionClose();

// Key writing. Float decimals are taken whole; double decimals are the low 16 bits of the int
// (-1 gives 65535). String arrays come as pointers to NUL-terminated texts (A, W) or as the
// terminal's string records (MA, MW).

// Comment and title.
void ScrivoSetCommentA(const char* text);
void ScrivoSetCommentW(const wchar_t* text);
void ScrivoSetTitleA(const char* text);
void ScrivoSetTitleW(const wchar_t* text);

// Scalar keys. A bool value is a byte: any byte but 0 is true and written "1".
void ScrivoSetKeyBoolA(const char* key, const unsigned char value);
void ScrivoSetKeyBoolW(const wchar_t* key, const unsigned char value);
void ScrivoSetKeyCharA(const char* key, const char value);
void ScrivoSetKeyCharW(const wchar_t* key, const char value);
void ScrivoSetKeyUCharA(const char* key, const unsigned char value);
void ScrivoSetKeyUCharW(const wchar_t* key, const unsigned char value);
void ScrivoSetKeyShortA(const char* key, const short value);
void ScrivoSetKeyShortW(const wchar_t* key, const short value);
void ScrivoSetKeyUShortA(const char* key, const unsigned short value);
void ScrivoSetKeyUShortW(const wchar_t* key, const unsigned short value);
void ScrivoSetKeyIntA(const char* key, const int value);
void ScrivoSetKeyIntW(const wchar_t* key, const int value);
void ScrivoSetKeyUIntA(const char* key, const unsigned int value);
void ScrivoSetKeyUIntW(const wchar_t* key, const unsigned int value);
void ScrivoSetKeyLong64A(const char* key, const __int64 value);
void ScrivoSetKeyLong64W(const wchar_t* key, const __int64 value);
void ScrivoSetKeyULong64A(const char* key, const unsigned __int64 value);
void ScrivoSetKeyULong64W(const wchar_t* key, const unsigned __int64 value);
void ScrivoSetKeyFloatA(const char* key, const float value, const unsigned short decimals);
void ScrivoSetKeyFloatW(const wchar_t* key, const float value, const unsigned short decimals);
void ScrivoSetKeyDoubleA(const char* key, const double value, const int decimals);
void ScrivoSetKeyDoubleW(const wchar_t* key, const double value, const int decimals);
void ScrivoSetKeyStringA(const char* key, const char* value);
void ScrivoSetKeyStringW(const wchar_t* key, const wchar_t* value);

// One-dimensional arrays of count items. A bool element is a byte, as for the scalar.
void ScrivoSetKeyBoolArrayA(const char* key, bool* const values, const unsigned __int64 count);
void ScrivoSetKeyBoolArrayW(const wchar_t* key, bool* const values, const unsigned __int64 count);
void ScrivoSetKeyCharArrayA(const char* key, char* const values, const unsigned __int64 count);
void ScrivoSetKeyCharArrayW(const wchar_t* key, char* const values, const unsigned __int64 count);
void ScrivoSetKeyUCharArrayA(const char* key, unsigned char* const values, const unsigned __int64 count);
void ScrivoSetKeyUCharArrayW(const wchar_t* key, unsigned char* const values, const unsigned __int64 count);
void ScrivoSetKeyShortArrayA(const char* key, short* const values, const unsigned __int64 count);
void ScrivoSetKeyShortArrayW(const wchar_t* key, short* const values, const unsigned __int64 count);
void ScrivoSetKeyUShortArrayA(const char* key, unsigned short* const values, const unsigned __int64 count);
void ScrivoSetKeyUShortArrayW(const wchar_t* key, unsigned short* const values, const unsigned __int64 count);
void ScrivoSetKeyIntArrayA(const char* key, int* const values, const unsigned __int64 count);
void ScrivoSetKeyIntArrayW(const wchar_t* key, int* const values, const unsigned __int64 count);
void ScrivoSetKeyUIntArrayA(const char* key, unsigned int* const values, const unsigned __int64 count);
void ScrivoSetKeyUIntArrayW(const wchar_t* key, unsigned int* const values, const unsigned __int64 count);
void ScrivoSetKeyLong64ArrayA(const char* key, __int64* const values, const unsigned __int64 count);
void ScrivoSetKeyLong64ArrayW(const wchar_t* key, __int64* const values, const unsigned __int64 count);
void ScrivoSetKeyULong64ArrayA(const char* key, unsigned __int64* const values, const unsigned __int64 count);
void ScrivoSetKeyULong64ArrayW(const wchar_t* key, unsigned __int64* const values, const unsigned __int64 count);
void ScrivoSetKeyFloatArrayA(const char* key, float* const values, const unsigned __int64 count, const unsigned short decimals);
void ScrivoSetKeyFloatArrayW(const wchar_t* key, float* const values, const unsigned __int64 count, const unsigned short decimals);
void ScrivoSetKeyDoubleArrayA(const char* key, double* const values, const unsigned __int64 count, const int decimals);
void ScrivoSetKeyDoubleArrayW(const wchar_t* key, double* const values, const unsigned __int64 count, const int decimals);
void ScrivoSetKeyStringArrayA(const char* key, const char** texts, const unsigned __int64 count);
void ScrivoSetKeyStringArrayW(const wchar_t* key, const wchar_t** texts, const unsigned __int64 count);
void ScrivoSetKeyStringArrayMA(const char* key, MT::_MQLSTRA* const records, const unsigned __int64 count);
void ScrivoSetKeyStringArrayMW(const wchar_t* key, MT::_MQLSTRW* const records, const unsigned __int64 count);

// Two-dimensional arrays: rows x items, row-major.
void ScrivoSetKeyBoolArray2A(const char* key, bool* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyBoolArray2W(const wchar_t* key, bool* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyCharArray2A(const char* key, char* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyCharArray2W(const wchar_t* key, char* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyUCharArray2A(const char* key, unsigned char* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyUCharArray2W(const wchar_t* key, unsigned char* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyShortArray2A(const char* key, short* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyShortArray2W(const wchar_t* key, short* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyUShortArray2A(const char* key, unsigned short* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyUShortArray2W(const wchar_t* key, unsigned short* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyIntArray2A(const char* key, int* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyIntArray2W(const wchar_t* key, int* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyUIntArray2A(const char* key, unsigned int* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyUIntArray2W(const wchar_t* key, unsigned int* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyLong64Array2A(const char* key, __int64* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyLong64Array2W(const wchar_t* key, __int64* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyULong64Array2A(const char* key, unsigned __int64* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyULong64Array2W(const wchar_t* key, unsigned __int64* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyFloatArray2A(const char* key, float* const values, const unsigned __int64 rows, const unsigned __int64 items, const unsigned short decimals);
void ScrivoSetKeyFloatArray2W(const wchar_t* key, float* const values, const unsigned __int64 rows, const unsigned __int64 items, const unsigned short decimals);
void ScrivoSetKeyDoubleArray2A(const char* key, double* const values, const unsigned __int64 rows, const unsigned __int64 items, const int decimals);
void ScrivoSetKeyDoubleArray2W(const wchar_t* key, double* const values, const unsigned __int64 rows, const unsigned __int64 items, const int decimals);
void ScrivoSetKeyStringArray2A(const char* key, const char** texts, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyStringArray2W(const wchar_t* key, const wchar_t** texts, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyStringArray2MA(const char* key, MT::_MQLSTRA* const records, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyStringArray2MW(const wchar_t* key, MT::_MQLSTRW* const records, const unsigned __int64 rows, const unsigned __int64 items);

// Three-dimensional arrays: planes x rows x items, row-major.
void ScrivoSetKeyBoolArray3A(const char* key, bool* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyBoolArray3W(const wchar_t* key, bool* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyCharArray3A(const char* key, char* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyCharArray3W(const wchar_t* key, char* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyUCharArray3A(const char* key, unsigned char* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyUCharArray3W(const wchar_t* key, unsigned char* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyShortArray3A(const char* key, short* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyShortArray3W(const wchar_t* key, short* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyUShortArray3A(const char* key, unsigned short* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyUShortArray3W(const wchar_t* key, unsigned short* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyIntArray3A(const char* key, int* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyIntArray3W(const wchar_t* key, int* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyUIntArray3A(const char* key, unsigned int* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyUIntArray3W(const wchar_t* key, unsigned int* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyLong64Array3A(const char* key, __int64* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyLong64Array3W(const wchar_t* key, __int64* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyULong64Array3A(const char* key, unsigned __int64* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyULong64Array3W(const wchar_t* key, unsigned __int64* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyFloatArray3A(const char* key, float* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items, const unsigned short decimals);
void ScrivoSetKeyFloatArray3W(const wchar_t* key, float* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items, const unsigned short decimals);
void ScrivoSetKeyDoubleArray3A(const char* key, double* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items, const int decimals);
void ScrivoSetKeyDoubleArray3W(const wchar_t* key, double* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items, const int decimals);
void ScrivoSetKeyStringArray3A(const char* key, const char** texts, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyStringArray3W(const wchar_t* key, const wchar_t** texts, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyStringArray3MA(const char* key, MT::_MQLSTRA* const records, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyStringArray3MW(const wchar_t* key, MT::_MQLSTRW* const records, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);

}  // extern "C"
