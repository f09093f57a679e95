// The exported functions: their work, then the table, one row per export.
#include "exports/Tavrin.h"

#include "exports/Scrivo.h"

namespace Scrivo {
namespace {

using CsLock = Utils::Sync::Lock<Utils::Sync::CriticalSection>;

// --- Document life cycle and navigation -------------------------------------------------------

template <class C>
void Open(const C* name, const C* tags, const int flag) {
  // tags is the export's second parameter, so Text gets 2 for it and 1 for name.
  const std::wstring wTags = Text(tags, 2);  // the later parameter first
  const std::wstring wName = Text(name, 1);
  Document doc = Doc();
  // Any nonzero flag is passed to the engine as 1 and zero as 0; for example, flag -5 opens with
  // 1.
  doc.pObject->Open(wName, wTags, flag != 0 ? 1 : 0);
}

// Close, Delete and ClearText each make one call on the current document and return nothing.
void Close() { Doc().pObject->Close(); }

void Delete() { Doc().pObject->Delete(); }

// The engine's size is handed to Int, which gives the export's int result.
int Size() { return Int(Doc().pObject->Size()); }

void ClearText() { Doc().pObject->ClearText(); }

// Make is the only function here that takes the document's cs before calling the engine.
void Make() {
  Document doc = Doc();
  // The lock is a local object, so it lasts until Make returns and spans the whole Check(false)
  // call.
  CsLock lock(&doc.pObject->cs);
  doc.pObject->Check(false);
}

// Result<C> turns the document's wide text into the char or wchar_t pointer that the export
// returns, with C fixed by the table row.
template <class C>
C* WholeText() {
  Document doc = Doc();
  return Result<C>(doc.pObject->Text());
}

// The name is parameter 1 of its export, and the engine's answer reaches the int return through
// Int.
template <class C>
int IsSection(const C* name) {
  const std::wstring wName = Text(name, 1);
  return Int(Doc().pObject->IsSection(wName));
}

template <class C>
int IsKey(const C* key) {
  const std::wstring wKey = Text(key, 1);
  return Int(Doc().pObject->IsKey(wKey));
}

// The count is cast to unsigned __int64 before Int, so Sections and Keys give Int the same
// argument type; Size passes its value without this cast.
template <class C>
int Sections(const C* prefix) {
  const std::wstring wPrefix = Text(prefix, 1);
  return Int(static_cast<unsigned __int64>(Doc().pObject->Sections(wPrefix)));
}

template <class C>
int Keys(const C* text) {
  const std::wstring wText = Text(text, 1);
  return Int(static_cast<unsigned __int64>(Doc().pObject->Keys(wText)));
}

// index arrives unchanged from the export's unsigned long long parameter, and the name found is
// converted by Result<C> in the same way as in WholeText.
template <class C>
C* SectionByIndex(const unsigned __int64 index) {
  Document doc = Doc();
  const std::wstring name = doc.pObject->NameSectionByIndex(index);
  return Result<C>(name);
}

// The section is opened with the fixed second argument L"DEFAULT", so the export takes only the
// name.
template <class C>
void SectionOpen(const C* name) {
  const std::wstring wName = Text(name, 1);
  Doc().pObject->SectionOpen(wName, L"DEFAULT");
}

void SectionClose() { Doc().pObject->SectionClose(); }

}  // namespace
}  // namespace Scrivo

using namespace Scrivo;

// clang-format off
// --- The table: one row per export, each on its own line (the line its reports show) -----------
SCRIVO_EXPORT(void, ScrivoOpenA, (const char* name, const char* tags, const int flag), "void __cdecl ScrivoOpenA(const char *,const char *,const int)", Open(name, tags, flag))
SCRIVO_EXPORT(void, ScrivoOpenW, (const wchar_t* name, const wchar_t* tags, const int flag), "void __cdecl ScrivoOpenW(const wchar_t *,const wchar_t *,const int)", Open(name, tags, flag))
SCRIVO_EXPORT(void, ScrivoClose, (), "void __cdecl ScrivoClose(void)", Close())
SCRIVO_EXPORT(void, ScrivoDelete, (), "void __cdecl ScrivoDelete(void)", Delete())
SCRIVO_EXPORT(int, ScrivoSize, (), "int __cdecl ScrivoSize(void)", Size())
SCRIVO_EXPORT(void, ScrivoClearText, (), "void __cdecl ScrivoClearText(void)", ClearText())
SCRIVO_EXPORT(void, ScrivoMake, (), "void __cdecl ScrivoMake(void)", Make())
SCRIVO_EXPORT(char*, ScrivoTextA, (), "char *__cdecl ScrivoTextA(void)", WholeText<char>())
SCRIVO_EXPORT(wchar_t*, ScrivoTextW, (), "wchar_t *__cdecl ScrivoTextW(void)", WholeText<wchar_t>())
SCRIVO_EXPORT(int, ScrivoIsSectionA, (const char* name), "int __cdecl ScrivoIsSectionA(const char *)", IsSection(name))
SCRIVO_EXPORT(int, ScrivoIsSectionW, (const wchar_t* name), "int __cdecl ScrivoIsSectionW(const wchar_t *)", IsSection(name))
SCRIVO_EXPORT(int, ScrivoIsKeyA, (const char* key), "int __cdecl ScrivoIsKeyA(const char *)", IsKey(key))
SCRIVO_EXPORT(int, ScrivoIsKeyW, (const wchar_t* key), "int __cdecl ScrivoIsKeyW(const wchar_t *)", IsKey(key))
SCRIVO_EXPORT(int, ScrivoSectionsA, (const char* prefix), "int __cdecl ScrivoSectionsA(const char *)", Sections(prefix))
SCRIVO_EXPORT(int, ScrivoSectionsW, (const wchar_t* prefix), "int __cdecl ScrivoSectionsW(const wchar_t *)", Sections(prefix))
SCRIVO_EXPORT(int, ScrivoKeysA, (const char* text), "int __cdecl ScrivoKeysA(const char *)", Keys(text))
SCRIVO_EXPORT(int, ScrivoKeysW, (const wchar_t* text), "int __cdecl ScrivoKeysW(const wchar_t *)", Keys(text))
SCRIVO_EXPORT(char*, ScrivoSectionByIndexA, (const unsigned long long index), "char *__cdecl ScrivoSectionByIndexA(const unsigned __int64)", SectionByIndex<char>(index))
SCRIVO_EXPORT(wchar_t*, ScrivoSectionByIndexW, (const unsigned long long index), "wchar_t *__cdecl ScrivoSectionByIndexW(const unsigned __int64)", SectionByIndex<wchar_t>(index))
SCRIVO_EXPORT(void, ScrivoSectionOpenA, (const char* name), "void __cdecl ScrivoSectionOpenA(const char *)", SectionOpen(name))
SCRIVO_EXPORT(void, ScrivoSectionOpenW, (const wchar_t* name), "void __cdecl ScrivoSectionOpenW(const wchar_t *)", SectionOpen(name))
SCRIVO_EXPORT(void, ScrivoSectionClose, (), "void __cdecl ScrivoSectionClose(void)", SectionClose())
// clang-format on
