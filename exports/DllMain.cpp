// The library's entry point.
#include <windows.h>

#include "utils/Utils.Module.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      // A failed step leaves the library loaded without the extra module reference; no box can be
      // shown under the loader lock.
      try {
        Utils::Module::Attach(reinterpret_cast<HINSTANCE>(&__ImageBase));
      } catch (...) {
      }
      break;
    case DLL_PROCESS_DETACH:
      Utils::Module::Detach();
      break;
    default:
      break;
  }
  return TRUE;
}
