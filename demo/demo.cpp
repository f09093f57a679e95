// Loads the DLL as a terminal would and lists its exports.
#include <windows.h>
#include <cstdio>
#include "PeExports.h"

int wmain(int argc, wchar_t** argv) {
  const wchar_t* dll = argc > 1 ? argv[1] : L"Scrivo.dll";
  HMODULE module = LoadLibraryW(dll);
  if (!module) {
    std::fprintf(stderr, "cannot load %ls (error %lu)\n", dll, GetLastError());
    return 1;
  }
  auto exports = PeExports::List(module);
  std::printf("%ls: %zu exports\n", dll, exports.size());
  for (auto& [ordinal, name] : exports) std::printf("%5u  %s\n", ordinal, name.c_str());
  FreeLibrary(module);
  return 0;
}
