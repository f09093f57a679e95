#pragma once
// A test program that plays the terminal. Its main() calls TerminalMain, which starts the program
// again as terminal64.exe in a temporary terminal folder (support/TerminalFolder.h: MQL5\Files, and
// MQL5\Libraries holding the built DLL), runs the tests there and removes the folder:
//
//   int main(int argc, char** argv) { return TestSupport::TerminalMain(argc, argv); }
//
// Inside, Library::Export reaches the real DLL's exports by name, as a terminal calls them, and
// FilesFolder() is where relative file names land.
#include <windows.h>

#include <string>

#include "support/TerminalFolder.h"

namespace TestSupport {

int TerminalMain(int argc, char** argv);

// The DLL in the terminal's Libraries folder, loaded once for the whole run.
class Library {
 public:
  static HMODULE Handle();
  // The export `name` as a function of type F; a missing export fails the test and gives null.
  template <class F>
  static F Export(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(Address(name)));
  }

 private:
  static FARPROC Address(const char* name);
};

}  // namespace TestSupport
