#pragma once
// What the benchmarks that call the DLL as a terminal does share: the DLL of the terminal folder the
// program runs itself in (support/TerminalFolder.h), its exports looked up by name, and the clock.
#include <windows.h>

#include <chrono>
#include <cstdio>

#include "support/TerminalFolder.h"

namespace TerminalCalls {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The DLL in the terminal's Libraries folder, loaded; the process ends with a message when it does not load.
inline HMODULE Load() {
  HMODULE dll = LoadLibraryW(TestSupport::LibraryPath().c_str());
  if (!dll) {
    std::printf("the library did not load: %lu\n", GetLastError());
    ExitProcess(1);
  }
  return dll;
}

// The export `name` as a function of type F; the process ends with a message when the DLL lacks it.
template <class F>
F Export(HMODULE dll, const char* name) {
  FARPROC p = GetProcAddress(dll, name);
  if (!p) {
    std::printf("missing export %s\n", name);
    ExitProcess(3);
  }
  return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}

}  // namespace TerminalCalls
