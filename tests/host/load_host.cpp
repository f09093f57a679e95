// Plays the terminal's loading and unloading of the library:
//   load_host <dll path>
// Loads the library with LoadLibraryW, unloads it with FreeLibrary and tells whether the module
// is still in the process: prints "loaded" (exit 10) or "unloaded" (exit 11); 2 when it cannot load.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 2) return 3;
  HMODULE module = LoadLibraryW(argv[1]);
  if (!module) {
    std::printf("not loaded: %lu\n", GetLastError());
    return 2;
  }
  if (!FreeLibrary(module)) return 4;
  HMODULE again = nullptr;
  const bool loaded = GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, argv[1], &again) && again;
  std::printf(loaded ? "loaded\n" : "unloaded\n");
  std::fflush(stdout);
  return loaded ? 10 : 11;
}
