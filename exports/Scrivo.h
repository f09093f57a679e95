#pragma once
// The library's exported functions, as a terminal imports them.
// Texts: const char* in the system ANSI code page (A), const wchar_t* in UTF-16 (W).
// Text results point into the library's result buffer, one per width, valid until the next text
// result of the same width.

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

}  // extern "C"
