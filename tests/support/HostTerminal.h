#pragma once
// A temporary terminal folder around the host program tests/host/scrivo_host.cpp: the host under the
// terminal's executable name, the built DLL in its Libraries folder, and runs of the host there.
//
//   TestSupport::Terminal t(L"terminal64.exe", L"MQL5");
//   std::string out = t.Run({L"OpenW|doc.ini|[]|1", L"Close"});   // what the host printed
#include <string>
#include <vector>

#include "support/Host.h"
#include "support/TempDir.h"

namespace TestSupport {

// A name for a kernel object (an event the host signals or waits on) that no other run uses.
std::wstring UniqueName(const wchar_t* what);

// A host program run in the terminal folder with the DLL and its steps.
class Host {
 public:
  Host(const std::wstring& exe, const std::wstring& dll, const std::vector<std::wstring>& steps);
  // True when the program has ended within `ms`.
  bool Ended(unsigned long ms) { return process_.Ended(ms); }
  // Ends the program from outside, as a crash or the task manager would.
  void Kill() { process_.Wait(0); }
  // Everything the program wrote; waits for its end (at most a minute), which must be a success.
  std::string Output();
  // Everything the program wrote and its exit code (-1: it did not end within a minute).
  std::string Output(int* exitCode);

 private:
  HostProcess process_;
};

// A temporary terminal folder: the host under the terminal's name, the DLL in its Libraries folder.
class Terminal {
 public:
  Terminal(const std::wstring& exeName, const std::wstring& mql);
  std::string Run(const std::vector<std::wstring>& steps) { return Host(exe, dll, steps).Output(); }

  TempDir dir;
  std::wstring root, exe, files, dll;
};

// What a Unix shell printed that ran the command in the terminal's folder (RunUnixShell); a failure
// fails the test.
std::string Unix(const Terminal& t, const std::wstring& command, const std::vector<std::wstring>& arguments = {});

// What a host printed that ran the steps in the terminal folder under a limit of `blocks` blocks (of
// 512 bytes, or 1024 as some shells count) on the size of any file it writes. The shell that starts
// it ignores the signal of a write past the limit, so that such a write comes back short, as on a
// full disk.
std::string RunWithFileLimit(const Terminal& t, unsigned blocks, const std::vector<std::wstring>& steps);

// What a host printed that ran the steps in the terminal folder as a terminal of another Wine install
// does: under a wineserver of its own (a prefix of its own over the same drives, with a copy of the
// registry), started under the umask `umask`, so that neither sharing modes nor named objects bind it
// to this process. `limit` runs in the host's shell before it starts ("ulimit -f 0": the host's first
// write into a file ends it). `exitCode` gets the host's exit code (-1: it did not start).
std::string RunUnderOwnWineserver(const Terminal& t, const std::wstring& umask, const std::wstring& limit,
                                  const std::vector<std::wstring>& steps, int* exitCode);

}  // namespace TestSupport
