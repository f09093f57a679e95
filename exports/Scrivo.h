/*
 * Declares the library's C-linkage interface, which a terminal finds by unmangled name: calls that
 * open, close, delete, size and list a document and its sections, then typed writers and readers
 * for its keys. Nearly every call exists twice, as an A form and a W form. The two forms differ
 * only in the width of their text parameters and text results, while numeric values, counts,
 * decimals and flags keep the same type in both. No call takes or returns a document handle, so
 * which document and section a call acts on is state the library holds between calls.
 */
#pragma once
// The library's exported functions, as a terminal imports them.
// Texts: const char* in the system ANSI code page (A), const wchar_t* in UTF-16 (W).
// Text results point into the calling thread's result texts, one per width, valid until the thread's
// next text result of the same width.
#include "mt/MT.MqlString.h"

extern "C" {

// Document life cycle and navigation.
void ScrivoOpenA(const char* name, const char* tags, const int flag);
// Only name and tags change width between the two open forms; flag stays a plain int passed by
// value, so its const has no effect on the caller.
void ScrivoOpenW(const wchar_t* name, const wchar_t* tags, const int flag);
// Close, delete, size, clear and make take no arguments, so each acts on whatever document the
// library currently holds rather than on one the caller names.
void ScrivoClose();
void ScrivoDelete();
// The size comes back as a signed int, while indices and array lengths elsewhere in this interface
// are unsigned 64-bit, so a caller comparing the two must convert.
int ScrivoSize();
void ScrivoClearText();
void ScrivoMake();
// The returned pointer is not const, yet it points into the thread's A result text. Calling
// ScrivoTextA and then ScrivoSectionByIndexA on one thread leaves only the second pointer valid,
// while a ScrivoTextW between them disturbs neither.
char* ScrivoTextA();
wchar_t* ScrivoTextW();
// The Is queries return int rather than the bool that ScrivoGetKeyBool returns, so the
// declarations do not pin their results to 0 and 1.
int ScrivoIsSectionA(const char* name);
int ScrivoIsSectionW(const wchar_t* name);
int ScrivoIsKeyA(const char* key);
int ScrivoIsKeyW(const wchar_t* key);
// Both counting calls take one text and return a signed int. Neither takes a section, so any
// section they depend on is the one the library holds.
int ScrivoSectionsA(const char* prefix);
int ScrivoSectionsW(const wchar_t* prefix);
int ScrivoKeysA(const char* text);
int ScrivoKeysW(const wchar_t* text);
// The index is unsigned 64-bit while ScrivoSections returns int. A non-negative count widens
// without loss, but a negative int converted here becomes a huge index near 2^64.
char* ScrivoSectionByIndexA(const unsigned long long index);
wchar_t* ScrivoSectionByIndexW(const unsigned long long index);
// Opening takes a name but ScrivoSectionClose takes none, so it cannot say which section it closes
// and acts on one the library holds.
void ScrivoSectionOpenA(const char* name);
void ScrivoSectionOpenW(const wchar_t* name);
void ScrivoSectionClose();

// Key writing. Float decimals are taken whole; double decimals are the low 16 bits of the int
// (-1 gives 65535). String arrays come as pointers to NUL-terminated texts (A, W) or as the
// terminal's string records (MA, MW).

// Comment and title.
void ScrivoSetCommentA(const char* text);
// Comment and title each take one text and no key, and return nothing, so the caller gets no
// result from either call.
void ScrivoSetCommentW(const wchar_t* text);
void ScrivoSetTitleA(const char* text);
void ScrivoSetTitleW(const wchar_t* text);

// Scalar keys. A bool value is a byte: any byte but 0 is true and written "1".
void ScrivoSetKeyBoolA(const char* key, const unsigned char value);
// The bool scalar takes unsigned char, not bool, so a one-byte bool from the terminal can arrive
// with any bit pattern; bytes of 2 or 255 are written exactly as 1 would be.
void ScrivoSetKeyBoolW(const wchar_t* key, const unsigned char value);
void ScrivoSetKeyCharA(const char* key, const char value);
// In the W form the value is still a single narrow char. Only the key widens, so the Char, UChar
// and every numeric setter pass identical values in both forms.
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
// Under the Microsoft compiler, __int64 is the same type as long long, so these setters and the
// Long64 readers carry one 64-bit type spelled two ways.
void ScrivoSetKeyLong64A(const char* key, const __int64 value);
void ScrivoSetKeyLong64W(const wchar_t* key, const __int64 value);
void ScrivoSetKeyULong64A(const char* key, const unsigned __int64 value);
void ScrivoSetKeyULong64W(const wchar_t* key, const unsigned __int64 value);
// Float takes its decimals as unsigned short directly, so 65535 arrives as written, whereas the
// double form only reaches 65535 from -1.
void ScrivoSetKeyFloatA(const char* key, const float value, const unsigned short decimals);
void ScrivoSetKeyFloatW(const wchar_t* key, const float value, const unsigned short decimals);
// An int decimals keeps only its low 16 bits: 70000 (0x11170) becomes 4464 (0x1170) and -2 becomes
// 65534, so large values wrap rather than clamp.
void ScrivoSetKeyDoubleA(const char* key, const double value, const int decimals);
void ScrivoSetKeyDoubleW(const wchar_t* key, const double value, const int decimals);
// The value is one NUL-terminated text of the same width as the key. No length is passed, so an
// embedded zero ends the value.
void ScrivoSetKeyStringA(const char* key, const char* value);
void ScrivoSetKeyStringW(const wchar_t* key, const wchar_t* value);

// One-dimensional arrays of count items. A bool element is a byte, as for the scalar.
void ScrivoSetKeyBoolArrayA(const char* key, bool* const values, const unsigned __int64 count);
// The array forms take bool* where the scalar takes unsigned char. The const in bool* const binds
// the parameter, not the elements, so the type alone does not promise that the caller's values
// stay untouched.
void ScrivoSetKeyBoolArrayW(const wchar_t* key, bool* const values, const unsigned __int64 count);
void ScrivoSetKeyCharArrayA(const char* key, char* const values, const unsigned __int64 count);
// As for the scalar, the wide form still takes narrow char elements.
void ScrivoSetKeyCharArrayW(const wchar_t* key, char* const values, const unsigned __int64 count);
void ScrivoSetKeyUCharArrayA(const char* key, unsigned char* const values, const unsigned __int64 count);
void ScrivoSetKeyUCharArrayW(const wchar_t* key, unsigned char* const values, const unsigned __int64 count);
void ScrivoSetKeyShortArrayA(const char* key, short* const values, const unsigned __int64 count);
void ScrivoSetKeyShortArrayW(const wchar_t* key, short* const values, const unsigned __int64 count);
void ScrivoSetKeyUShortArrayA(const char* key, unsigned short* const values, const unsigned __int64 count);
void ScrivoSetKeyUShortArrayW(const wchar_t* key, unsigned short* const values, const unsigned __int64 count);
// values points to count contiguous elements of the stated type. count counts elements, not bytes,
// so a count of 3 ints spans 12 bytes.
void ScrivoSetKeyIntArrayA(const char* key, int* const values, const unsigned __int64 count);
void ScrivoSetKeyIntArrayW(const wchar_t* key, int* const values, const unsigned __int64 count);
void ScrivoSetKeyUIntArrayA(const char* key, unsigned int* const values, const unsigned __int64 count);
void ScrivoSetKeyUIntArrayW(const wchar_t* key, unsigned int* const values, const unsigned __int64 count);
void ScrivoSetKeyLong64ArrayA(const char* key, __int64* const values, const unsigned __int64 count);
void ScrivoSetKeyLong64ArrayW(const wchar_t* key, __int64* const values, const unsigned __int64 count);
void ScrivoSetKeyULong64ArrayA(const char* key, unsigned __int64* const values, const unsigned __int64 count);
void ScrivoSetKeyULong64ArrayW(const wchar_t* key, unsigned __int64* const values, const unsigned __int64 count);
// One decimals value covers the whole array, and the signatures offer no per-element precision.
void ScrivoSetKeyFloatArrayA(const char* key, float* const values, const unsigned __int64 count, const unsigned short decimals);
void ScrivoSetKeyFloatArrayW(const wchar_t* key, float* const values, const unsigned __int64 count, const unsigned short decimals);
// Double arrays take int decimals under the same low-16-bit rule as the scalar, so -1 here also
// means 65535.
void ScrivoSetKeyDoubleArrayA(const char* key, double* const values, const unsigned __int64 count, const int decimals);
void ScrivoSetKeyDoubleArrayW(const wchar_t* key, double* const values, const unsigned __int64 count, const int decimals);
// texts is an array of count pointers, each to its own NUL-terminated text. The texts are const,
// but the pointer table itself is not marked const.
void ScrivoSetKeyStringArrayA(const char* key, const char** texts, const unsigned __int64 count);
void ScrivoSetKeyStringArrayW(const wchar_t* key, const wchar_t** texts, const unsigned __int64 count);
// The record forms take count consecutive MT::_MQLSTRA records instead of plain pointers. The MW
// form pairs a wide key with MT::_MQLSTRW records.
void ScrivoSetKeyStringArrayMA(const char* key, MT::_MQLSTRA* const records, const unsigned __int64 count);
void ScrivoSetKeyStringArrayMW(const wchar_t* key, MT::_MQLSTRW* const records, const unsigned __int64 count);

// Two-dimensional arrays: rows x items, row-major.
void ScrivoSetKeyBoolArray2A(const char* key, bool* const values, const unsigned __int64 rows, const unsigned __int64 items);
// values holds rows*items elements in one block, with element (r, i) at r*items + i. For rows 2
// and items 3, element (1, 0) sits at index 3 and the block ends at index 5.
void ScrivoSetKeyBoolArray2W(const wchar_t* key, bool* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyCharArray2A(const char* key, char* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyCharArray2W(const wchar_t* key, char* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyUCharArray2A(const char* key, unsigned char* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyUCharArray2W(const wchar_t* key, unsigned char* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyShortArray2A(const char* key, short* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyShortArray2W(const wchar_t* key, short* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyUShortArray2A(const char* key, unsigned short* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyUShortArray2W(const wchar_t* key, unsigned short* const values, const unsigned __int64 rows, const unsigned __int64 items);
// Every 2D writer shares this shape. Only the element type differs, plus the trailing decimals
// parameter for float and double.
void ScrivoSetKeyIntArray2A(const char* key, int* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyIntArray2W(const wchar_t* key, int* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyUIntArray2A(const char* key, unsigned int* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyUIntArray2W(const wchar_t* key, unsigned int* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyLong64Array2A(const char* key, __int64* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyLong64Array2W(const wchar_t* key, __int64* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyULong64Array2A(const char* key, unsigned __int64* const values, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyULong64Array2W(const wchar_t* key, unsigned __int64* const values, const unsigned __int64 rows, const unsigned __int64 items);
// decimals comes last, after both dimensions, and covers every element.
void ScrivoSetKeyFloatArray2A(const char* key, float* const values, const unsigned __int64 rows, const unsigned __int64 items, const unsigned short decimals);
void ScrivoSetKeyFloatArray2W(const wchar_t* key, float* const values, const unsigned __int64 rows, const unsigned __int64 items, const unsigned short decimals);
void ScrivoSetKeyDoubleArray2A(const char* key, double* const values, const unsigned __int64 rows, const unsigned __int64 items, const int decimals);
void ScrivoSetKeyDoubleArray2W(const wchar_t* key, double* const values, const unsigned __int64 rows, const unsigned __int64 items, const int decimals);
// texts holds rows*items pointers in the same row-major order, so for rows 2 and items 2 the
// pointer for (1, 1) is texts[3].
void ScrivoSetKeyStringArray2A(const char* key, const char** texts, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyStringArray2W(const wchar_t* key, const wchar_t** texts, const unsigned __int64 rows, const unsigned __int64 items);
// The record forms take rows*items consecutive records, ordered like the pointer forms.
void ScrivoSetKeyStringArray2MA(const char* key, MT::_MQLSTRA* const records, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyStringArray2MW(const wchar_t* key, MT::_MQLSTRW* const records, const unsigned __int64 rows, const unsigned __int64 items);

// Three-dimensional arrays: planes x rows x items, row-major.
void ScrivoSetKeyBoolArray3A(const char* key, bool* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
// values holds planes*rows*items elements, and element (p, r, i) is at (p*rows + r)*items + i.
// With planes 2, rows 3 and items 4, element (1, 2, 3) is at (1*3 + 2)*4 + 3 = 23, the last of 24.
void ScrivoSetKeyBoolArray3W(const wchar_t* key, bool* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyCharArray3A(const char* key, char* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyCharArray3W(const wchar_t* key, char* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyUCharArray3A(const char* key, unsigned char* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyUCharArray3W(const wchar_t* key, unsigned char* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyShortArray3A(const char* key, short* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyShortArray3W(const wchar_t* key, short* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyUShortArray3A(const char* key, unsigned short* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyUShortArray3W(const wchar_t* key, unsigned short* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
// The dimensions come outermost first, matching the index formula. Swapping rows and items in a
// call moves elements to other positions while leaving the total count unchanged.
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
// As with the other double writers, an int decimals of 65536 keeps its low 16 bits and becomes 0.
void ScrivoSetKeyDoubleArray3A(const char* key, double* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items, const int decimals);
void ScrivoSetKeyDoubleArray3W(const wchar_t* key, double* const values, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items, const int decimals);
// Three-dimensional text arrays take planes*rows*items pointers, or as many records in the MA and
// MW forms, in the same order as numeric elements.
void ScrivoSetKeyStringArray3A(const char* key, const char** texts, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyStringArray3W(const wchar_t* key, const wchar_t** texts, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyStringArray3MA(const char* key, MT::_MQLSTRA* const records, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);
void ScrivoSetKeyStringArray3MW(const wchar_t* key, MT::_MQLSTRW* const records, const unsigned __int64 planes, const unsigned __int64 rows, const unsigned __int64 items);

// Key reading. Scalars return the value; arrays fill the caller's memory and return the number of
// elements, buffers or records filled (numeric arrays of two and three dimensions: the element
// count of the caller's array). A failure returns 0, false or a null pointer.
// Scalars and text.
bool ScrivoGetKeyBoolA(const char* key);
// A failure also returns false, so from the return alone a stored false and a failed read look the
// same.
bool ScrivoGetKeyBoolW(const wchar_t* key);
// The Char reader returns a narrow char in both forms, matching the setters, so the W form differs
// only in its key.
char ScrivoGetKeyCharA(const char* key);
char ScrivoGetKeyCharW(const wchar_t* key);
unsigned char ScrivoGetKeyUCharA(const char* key);
unsigned char ScrivoGetKeyUCharW(const wchar_t* key);
short ScrivoGetKeyShortA(const char* key);
short ScrivoGetKeyShortW(const wchar_t* key);
unsigned short ScrivoGetKeyUShortA(const char* key);
unsigned short ScrivoGetKeyUShortW(const wchar_t* key);
// A failed read returns 0, which is also a valid stored int, so the return cannot tell the two
// apart.
int ScrivoGetKeyIntA(const char* key);
int ScrivoGetKeyIntW(const wchar_t* key);
unsigned int ScrivoGetKeyUIntA(const char* key);
unsigned int ScrivoGetKeyUIntW(const wchar_t* key);
long long ScrivoGetKeyLong64A(const char* key);
long long ScrivoGetKeyLong64W(const wchar_t* key);
// The unsigned 64-bit readers return 0 on failure, the lowest value they can hold.
unsigned long long ScrivoGetKeyULong64A(const char* key);
unsigned long long ScrivoGetKeyULong64W(const wchar_t* key);
// The float reader returns float, not double, so a value written with ScrivoSetKeyDouble and read
// here keeps only what float can hold.
float ScrivoGetKeyFloatA(const char* key);
float ScrivoGetKeyFloatW(const wchar_t* key);
double ScrivoGetKeyDoubleA(const char* key);
double ScrivoGetKeyDoubleW(const wchar_t* key);
// A null return marks failure, so a caller tests for null before dereferencing.
char* ScrivoGetKeyStringA(const char* key);
// The wide reader uses the thread's W result text. Its result therefore survives a later
// ScrivoGetKeyStringA call, but not another W text result on the same thread.
wchar_t* ScrivoGetKeyStringW(const wchar_t* key);
// One dimension.
unsigned long long ScrivoGetKeyBoolArrayA(const char* key, bool* array, const unsigned long long n);
// The return is unsigned 64-bit like n, and 0 stands for both an empty array and a failure.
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
// The float and double readers take no decimals parameter; only the writers do.
unsigned long long ScrivoGetKeyFloatArrayA(const char* key, float* array, const unsigned long long n);
unsigned long long ScrivoGetKeyFloatArrayW(const wchar_t* key, float* array, const unsigned long long n);
unsigned long long ScrivoGetKeyDoubleArrayA(const char* key, double* array, const unsigned long long n);
unsigned long long ScrivoGetKeyDoubleArrayW(const wchar_t* key, double* array, const unsigned long long n);
// Text readers take a capacity beside n and write the texts into caller buffers reached through
// array. Their return counts buffers filled.
unsigned long long ScrivoGetKeyStringArrayA(const char* key, char** array, const unsigned long long n, const unsigned long long capacity);
unsigned long long ScrivoGetKeyStringArrayW(const wchar_t* key, wchar_t** array, const unsigned long long n, const unsigned long long capacity);
// The record readers take only n, fill MT::_MQLSTRA records in place and return the number of
// records filled.
unsigned long long ScrivoGetKeyStringArrayMA(const char* key, MT::_MQLSTRA* array, const unsigned long long n);
unsigned long long ScrivoGetKeyStringArrayMW(const wchar_t* key, MT::_MQLSTRW* array, const unsigned long long n);
// Two dimensions.
unsigned long long ScrivoGetKeyBoolArray2A(const char* key, bool* array, const unsigned long long d1, const unsigned long long d2);
// For numeric reads of two dimensions, a successful return is the element count of the caller's
// array, so d1 3 and d2 4 return 12.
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
// The element-count rule covers numeric arrays only. These text readers return the number of
// buffers filled, as in one dimension, and take capacity after both dimensions.
unsigned long long ScrivoGetKeyStringArray2A(const char* key, char** array, const unsigned long long d1, const unsigned long long d2, const unsigned long long capacity);
unsigned long long ScrivoGetKeyStringArray2W(const wchar_t* key, wchar_t** array, const unsigned long long d1, const unsigned long long d2, const unsigned long long capacity);
// The record forms return the number of records filled, like their one-dimensional counterpart.
unsigned long long ScrivoGetKeyStringArray2MA(const char* key, MT::_MQLSTRA* array, const unsigned long long d1, const unsigned long long d2);
unsigned long long ScrivoGetKeyStringArray2MW(const wchar_t* key, MT::_MQLSTRW* array, const unsigned long long d1, const unsigned long long d2);
// Three dimensions.
unsigned long long ScrivoGetKeyBoolArray3A(const char* key, bool* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);
// Numeric reads of three dimensions return the caller's element count, so d1 2, d2 3 and d3 4 give
// 24. A zero dimension makes that count 0, the same value a failure returns.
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
// Capacity comes last, after all three dimensions, as in the lower-dimensional text readers.
unsigned long long ScrivoGetKeyStringArray3A(const char* key, char** array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3, const unsigned long long capacity);
unsigned long long ScrivoGetKeyStringArray3W(const wchar_t* key, wchar_t** array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3, const unsigned long long capacity);
// Record reads of three dimensions take the same d1, d2 and d3 as the numeric forms and return the
// number of records filled.
unsigned long long ScrivoGetKeyStringArray3MA(const char* key, MT::_MQLSTRA* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);
unsigned long long ScrivoGetKeyStringArray3MW(const wchar_t* key, MT::_MQLSTRW* array, const unsigned long long d1, const unsigned long long d2, const unsigned long long d3);

}  // extern "C"
