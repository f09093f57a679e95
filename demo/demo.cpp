// Plays the terminal: run as <terminal folder>\terminal64.exe with an MQL5 folder beside it,
// loads the DLL by LoadLibraryW and uses the exports by name: the document, then typed keys.
//   terminal64.exe <dll> <file name under MQL5\Files>
#include <windows.h>

#include <cstdio>
#include <string>

#include "PeExports.h"

namespace {

HMODULE dll = nullptr;

template <class F>
F Get(const char* name) {
  FARPROC p = GetProcAddress(dll, name);
  if (!p) {
    std::fprintf(stderr, "missing export %s\n", name);
    ExitProcess(1);
  }
  return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}

// Wide text as UTF-8 on the standard output.
void Print(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), s.data(), n, nullptr, nullptr);
  std::fwrite(s.data(), 1, s.size(), stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const wchar_t* path = argc > 1 ? argv[1] : L"Scrivo.dll";
  const wchar_t* file = argc > 2 ? argv[2] : L"sample.ini";
  dll = LoadLibraryW(path);
  if (!dll) {
    std::fprintf(stderr, "cannot load %ls (error %lu)\n", path, GetLastError());
    return 1;
  }
  std::printf("%zu exports\n", PeExports::List(dll).size());

  auto open = Get<void (*)(const wchar_t*, const wchar_t*, const int)>("ScrivoOpenW");
  auto close = Get<void (*)()>("ScrivoClose");
  auto sections = Get<int (*)(const wchar_t*)>("ScrivoSectionsW");
  auto sectionByIndex = Get<wchar_t* (*)(const unsigned long long)>("ScrivoSectionByIndexW");
  auto keys = Get<int (*)(const wchar_t*)>("ScrivoKeysW");
  auto sectionOpen = Get<void (*)(const wchar_t*)>("ScrivoSectionOpenW");
  auto sectionClose = Get<void (*)()>("ScrivoSectionClose");
  auto isKey = Get<int (*)(const wchar_t*)>("ScrivoIsKeyW");
  auto text = Get<wchar_t* (*)()>("ScrivoTextW");
  auto isSection = Get<int (*)(const wchar_t*)>("ScrivoIsSectionW");
  auto getDouble = Get<double (*)(const wchar_t*)>("ScrivoGetKeyDoubleW");
  auto getInt = Get<int (*)(const wchar_t*)>("ScrivoGetKeyIntW");
  auto getString = Get<wchar_t* (*)(const wchar_t*)>("ScrivoGetKeyStringW");
  auto setInt = Get<void (*)(const wchar_t*, const int)>("ScrivoSetKeyIntW");
  auto setDouble = Get<void (*)(const wchar_t*, const double, const int)>("ScrivoSetKeyDoubleW");
  auto setIntArray2 = Get<void (*)(const wchar_t*, int*, const unsigned long long, const unsigned long long)>(
      "ScrivoSetKeyIntArray2W");
  auto getIntArray2 = Get<unsigned long long (*)(const wchar_t*, int*, const unsigned long long,
                                                 const unsigned long long)>("ScrivoGetKeyIntArray2W");

  open(file, L"[]", 0);  // ANSI text, sections in square brackets
  const int count = sections(L"");
  std::printf("%d sections\n", count);
  for (int i = 0; i < count; ++i) {
    wchar_t* name = sectionByIndex(static_cast<unsigned long long>(i));
    if (!name) continue;
    const std::wstring copy = name;  // the buffer is reused by the next text result
    std::printf("  ");
    Print(copy);
    std::printf(": %d keys\n", keys(copy.c_str()));
  }
  sectionOpen(L"Strategy");
  std::printf("Strategy has lots: %d\n", isKey(L"lots"));
  std::printf("lots = %.2f, period = %d, symbol = ", getDouble(L"lots"), getInt(L"period"));
  if (wchar_t* symbol = getString(L"symbol")) Print(symbol);
  std::printf("\n");
  setDouble(L"lots", 0.25, 2);  // replaces the key's line where it stands
  sectionClose();
  sectionOpen(L"Journal");  // a new section, written before the end of the text
  setInt(L"trades", 3);
  int levels[2][3] = {{10, 20, 30}, {40, 50, 60}};
  setIntArray2(L"levels", &levels[0][0], 2, 3);  // rows joined by ';', items by ','
  sectionClose();
  close();  // saves the text
  std::printf("--- saved, opened again ---\n");
  open(file, L"[]", 0);
  std::printf("Journal is a section: %d\n", isSection(L"Journal"));
  sectionOpen(L"Journal");
  int back[2][3] = {};
  const unsigned long long read = getIntArray2(L"levels", &back[0][0], 2, 3);
  std::printf("levels read back (%llu): %d %d %d / %d %d %d\n", read, back[0][0], back[0][1], back[0][2],
              back[1][0], back[1][1], back[1][2]);
  sectionClose();
  std::printf("--- text ---\n");
  if (wchar_t* whole = text()) Print(whole);
  close();
  std::printf("--- closed ---\n");
  FreeLibrary(dll);
  return 0;
}
