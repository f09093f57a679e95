#pragma once
// A temporary terminal folder that a program runs itself in: terminal64.exe beside MQL5\Files and
// MQL5\Libraries\Scrivo.dll (the built DLL). The test programs that play the terminal use it
// (support/Terminal.h), and so do the benchmarks that call the DLL as a terminal does.
//
//   int main() {
//     if (!TestSupport::RunsAsTerminal()) return TestSupport::RunInTerminalFolder();
//     HMODULE dll = LoadLibraryW(TestSupport::LibraryPath().c_str());
//     ...
//   }
#include <string>

namespace TestSupport {

// True when this program runs under the terminal's executable name.
bool RunsAsTerminal();

// Lays out a temporary terminal folder, runs this program in it as terminal64.exe with the same
// command-line tail, removes the folder and returns the program's exit code (1 when it could not
// be started).
int RunInTerminalFolder();

// The terminal's files folder, with a trailing backslash.
std::wstring FilesFolder();

// The DLL in the terminal's Libraries folder.
std::wstring LibraryPath();

}  // namespace TestSupport
