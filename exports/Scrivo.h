#pragma once
// The library's exported functions, as a terminal imports them.
// Texts: const char* in the system ANSI code page (A), const wchar_t* in UTF-16 (W).
// Text results point into the library's result buffer, one per width, valid until the next text
// result of the same width.

namespace MT {
struct _MQLSTRA;
struct _MQLSTRW;
}  // namespace MT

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

// Key reading. Scalars return the value; arrays fill the caller's memory and return the number of
// elements, buffers or records filled (numeric arrays of two and three dimensions: the element
// count of the caller's array). A failure returns 0, false or a null pointer.
// Scalars and text.
bool ScrivoGetKeyBoolA(const char* key);
bool ScrivoGetKeyBoolW(const wchar_t* key);
char ScrivoGetKeyCharA(const char* key);
char ScrivoGetKeyCharW(const wchar_t* key);
unsigned char ScrivoGetKeyUCharA(const char* key);
unsigned char ScrivoGetKeyUCharW(const wchar_t* key);
short ScrivoGetKeyShortA(const char* key);
short ScrivoGetKeyShortW(const wchar_t* key);
unsigned short ScrivoGetKeyUShortA(const char* key);
unsigned short ScrivoGetKeyUShortW(const wchar_t* key);
int ScrivoGetKeyIntA(const char* key);
int ScrivoGetKeyIntW(const wchar_t* key);
unsigned int ScrivoGetKeyUIntA(const char* key);
unsigned int ScrivoGetKeyUIntW(const wchar_t* key);
long long ScrivoGetKeyLong64A(const char* key);
long long ScrivoGetKeyLong64W(const wchar_t* key);
unsigned long long ScrivoGetKeyULong64A(const char* key);
unsigned long long ScrivoGetKeyULong64W(const wchar_t* key);
float ScrivoGetKeyFloatA(const char* key);
float ScrivoGetKeyFloatW(const wchar_t* key);
double ScrivoGetKeyDoubleA(const char* key);
double ScrivoGetKeyDoubleW(const wchar_t* key);
char* ScrivoGetKeyStringA(const char* key);
wchar_t* ScrivoGetKeyStringW(const wchar_t* key);
// One dimension.
unsigned long long ScrivoGetKeyBoolArrayA(const char* key, bool* array, const unsigned long long n);
unsigned long long ScrivoGetKeyBoolArrayW(const wchar_t* key, bool* array, const unsigned long long n);
unsigned long long ScrivoGetKeyCharArrayA(const char* key, char* array, const unsigned long long n);
unsigned long long ScrivoGetKeyCharArrayW(const wchar_t* key, char* array, const unsigned long long n);
unsigned long long ScrivoGetKeyUCharArrayA(const char* key, unsigned char* array, const unsigned long long n);
unsigned long long ScrivoGetKeyUCharArrayW(const wchar_t* key, unsigned char* array, const unsigned long long n);
unsigned long long ScrivoGetKeyShortArrayA(const char* key, short* array, const unsigned long long n);
unsigned long long ScrivoGetKeyShortArrayW(const wchar_t* key, short* array, const unsigned long long n);
unsigned long long ScrivoGetKeyUShortArrayA(const char* key, unsigned short* array, const unsigned long long n);
unsigned long long ScrivoGetKeyUShortArrayW(const wchar_t* key, unsigned short* array, const unsigned long long n);
unsigned long long ScrivoGetKeyIntArrayA(const char* key, int* array, const unsigned long long n);
unsigned long long ScrivoGetKeyIntArrayW(const wchar_t* key, int* array, const unsigned long long n);
unsigned long long ScrivoGetKeyUIntArrayA(const char* key, unsigned int* array, const unsigned long long n);
unsigned long long ScrivoGetKeyUIntArrayW(const wchar_t* key, unsigned int* array, const unsigned long long n);
unsigned long long ScrivoGetKeyLong64ArrayA(const char* key, long long* array, const unsigned long long n);
unsigned long long ScrivoGetKeyLong64ArrayW(const wchar_t* key, long long* array, const unsigned long long n);
unsigned long long ScrivoGetKeyULong64ArrayA(const char* key, unsigned long long* array, const unsigned long long n);
unsigned long long ScrivoGetKeyULong64ArrayW(const wchar_t* key, unsigned long long* array, const unsigned long long n);
unsigned long long ScrivoGetKeyFloatArrayA(const char* key, float* array, const unsigned long long n);
unsigned long long ScrivoGetKeyFloatArrayW(const wchar_t* key, float* array, const unsigned long long n);
unsigned long long ScrivoGetKeyDoubleArrayA(const char* key, double* array, const unsigned long long n);
unsigned long long ScrivoGetKeyDoubleArrayW(const wchar_t* key, double* array, const unsigned long long n);
unsigned long long ScrivoGetKeyStringArrayA(const char* key, char** array, const unsigned long long n, const unsigned long long capacity);
unsigned long long ScrivoGetKeyStringArrayW(const wchar_t* key, wchar_t** array, const unsigned long long n, const unsigned long long capacity);
unsigned long long ScrivoGetKeyStringArrayMA(const char* key, MT::_MQLSTRA* array, const unsigned long long n);
unsigned long long ScrivoGetKeyStringArrayMW(const wchar_t* key, MT::_MQLSTRW* array, const unsigned long long n);
// Two dimensions.
unsigned long long ScrivoGetKeyBoolArray2A(const char* key, bool* array, const unsigned long long d1, const unsigned long long d2);
unsigned long long ScrivoGetKeyBoolArray2W(const wchar_t* key, bool* array, const unsigned long long d1, const unsigned long long d2);
unsigned long long ScrivoGetKeyCharArray2A(const char* key, char* array, const unsigned long long d1, const unsigned long long d2);
unsigned long long ScrivoGetKeyCharArray2W(const wchar_t* key, char* array, const unsigned long long d1, const unsigned long long d2);
unsigned long long ScrivoGetKeyUCharArray2A(const char* key, unsigned char* array, const unsigned long long d1, const unsigned long long d2);
unsigned long long ScrivoGetKeyUCharArray2W(const wchar_t* key, unsigned char* array, const unsigned long long d1, const unsigned long long d2);
unsigned long long ScrivoGetKeyShortArray2A(const char* key, short* array, const unsigned long long d1, const unsigned long long d2);
unsigned long long ScrivoGetKeyShortArray2W(const wchar_t* key, short* array, const unsigned long long d1, const unsigned long long d2);
unsigned long long ScrivoGetKeyUShortArray2A(const char* key, unsigned short* array, const unsigned long long d1, const unsigned long long d2);
unsigned long long ScrivoGetKeyUShortArray2W(const wchar_t* key, unsigned short* array, const unsigned long long d1, const unsigned long long d2);
unsigned long long ScrivoGetKeyIntArray2A(const char* key, int* array, const unsigned long long d1, const unsigned long long d2);
unsigned long long ScrivoGetKeyIntArray2W(const wchar_t* key, int* array, const unsigned long long d1, const unsigned long long d2);
unsigned long long ScrivoGetKeyUIntArray2A(const char* key, unsigned int* array, const unsigned long long d1, const unsigned long long d2);
unsigned long long ScrivoGetKeyUIntArray2W(const wchar_t* key, unsigned int* array, const unsigned long long d1, const unsigned long long d2);
unsigned long long ScrivoGetKeyLong64Array2A(const char* key, long long* array, const unsigned long long d1, const unsigned long long d2);
unsigned long long ScrivoGetKeyLong64Array2W(const wchar_t* key, long long* array, const unsigned long long d1, const unsigned long long d2);
unsigned long long ScrivoGetKeyULong64Array2A(const char* key, unsigned long long* array, const unsigned long long d1, const unsigned long long d2);
unsigned long long ScrivoGetKeyULong64Array2W(const wchar_t* key, unsigned long long* array, const unsigned long long d1, const unsigned long long d2);
unsigned long long ScrivoGetKeyFloatArray2A(const char* key, float* array, const unsigned long long d1, const unsigned long long d2);
unsigned long long ScrivoGetKeyFloatArray2W(const wchar_t* key, float* array, const unsigned long long d1, const unsigned long long d2);
unsigned long long ScrivoGetKeyDoubleArray2A(const char* key, double* array, const unsigned long long d1, const unsigned long long d2);
unsigned long long ScrivoGetKeyDoubleArray2W(const wchar_t* key, double* array, const unsigned long long d1, const unsigned long long d2);
unsigned long long ScrivoGetKeyStringArray2A(const char* key, char** array, const unsigned long long d1, const unsigned long long d2, const unsigned long long capacity);
unsigned long long ScrivoGetKeyStringArray2W(const wchar_t* key, wchar_t** array, const unsigned long long d1, const unsigned long long d2, const unsigned long long capacity);
unsigned long long ScrivoGetKeyStringArray2MA(const char* key, MT::_MQLSTRA* array, const unsigned long long d1, const unsigned long long d2);
unsigned long long ScrivoGetKeyStringArray2MW(const wchar_t* key, MT::_MQLSTRW* array, const unsigned long long d1, const unsigned long long d2);
// Three dimensions.
unsigned long long ScrivoGetKeyBoolArray3A(const char* key, bool* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);
unsigned long long ScrivoGetKeyBoolArray3W(const wchar_t* key, bool* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);
unsigned long long ScrivoGetKeyCharArray3A(const char* key, char* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);
unsigned long long ScrivoGetKeyCharArray3W(const wchar_t* key, char* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);
unsigned long long ScrivoGetKeyUCharArray3A(const char* key, unsigned char* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);
unsigned long long ScrivoGetKeyUCharArray3W(const wchar_t* key, unsigned char* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);
unsigned long long ScrivoGetKeyShortArray3A(const char* key, short* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);
unsigned long long ScrivoGetKeyShortArray3W(const wchar_t* key, short* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);
unsigned long long ScrivoGetKeyUShortArray3A(const char* key, unsigned short* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);
unsigned long long ScrivoGetKeyUShortArray3W(const wchar_t* key, unsigned short* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);
unsigned long long ScrivoGetKeyIntArray3A(const char* key, int* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);
unsigned long long ScrivoGetKeyIntArray3W(const wchar_t* key, int* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);
unsigned long long ScrivoGetKeyUIntArray3A(const char* key, unsigned int* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);
unsigned long long ScrivoGetKeyUIntArray3W(const wchar_t* key, unsigned int* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);
unsigned long long ScrivoGetKeyLong64Array3A(const char* key, long long* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);
unsigned long long ScrivoGetKeyLong64Array3W(const wchar_t* key, long long* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);
unsigned long long ScrivoGetKeyULong64Array3A(const char* key, unsigned long long* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);
unsigned long long ScrivoGetKeyULong64Array3W(const wchar_t* key, unsigned long long* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);
unsigned long long ScrivoGetKeyFloatArray3A(const char* key, float* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);
unsigned long long ScrivoGetKeyFloatArray3W(const wchar_t* key, float* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);
unsigned long long ScrivoGetKeyDoubleArray3A(const char* key, double* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);
unsigned long long ScrivoGetKeyDoubleArray3W(const wchar_t* key, double* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);
unsigned long long ScrivoGetKeyStringArray3A(const char* key, char** array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3, const unsigned long long capacity);
unsigned long long ScrivoGetKeyStringArray3W(const wchar_t* key, wchar_t** array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3, const unsigned long long capacity);
unsigned long long ScrivoGetKeyStringArray3MA(const char* key, MT::_MQLSTRA* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);
unsigned long long ScrivoGetKeyStringArray3MW(const wchar_t* key, MT::_MQLSTRW* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);

}  // extern "C"
