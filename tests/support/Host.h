#pragma once
// Running the small host programs of tests/host (they play the terminal) and naming build paths.
#include <string>
#include <vector>

namespace TestSupport {

// A path the build gave as a Unix path ("/work/..."), in the form Windows calls take.
std::wstring BuildPath(const char* path);

// The built DLL and the folder of the host programs.
std::wstring DllPath();
std::wstring HostPath(const std::wstring& hostName);  // e.g. L"load_host" -> ...\hosts\load_host.exe

// A started program whose standard output and error come back through a pipe. The destructor ends
// the program if it still runs.
class HostProcess {
 public:
  // Starts `exe` with the command-line tail `arguments` (already quoted as needed) in `folder`
  // (empty: this process's current folder).
  HostProcess(const std::wstring& exe, const std::wstring& arguments, const std::wstring& folder = L"");
  ~HostProcess();
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  // True when the program has ended within `timeoutMs`.
  bool Ended(unsigned long timeoutMs);
  // Everything the program writes until it closes its output.
  std::string ReadAll();
  // The exit code once the program has ended within `timeoutMs`; -1 (and the program ended) otherwise.
  int Wait(unsigned long timeoutMs);

 private:
  void* read_ = nullptr;
  void* process_ = nullptr;
};

// Runs a host program with the arguments (already quoted as needed), waits at most `timeoutMs`,
// stores what it wrote to its standard output and returns its exit code (-1: did not finish).
int RunHost(const std::wstring& hostName, const std::wstring& arguments, std::string* output = nullptr,
            unsigned long timeoutMs = 60000);

// Runs the command in a Unix shell (Wine starts Unix programs too) in `folder`, with the arguments
// as $1 and on, and gives what it printed; `exitCode` gets its exit code (-1: it did not end within
// a minute). Wine does not wait for a Unix program: the shell writes its output and its exit code
// to the files unix-shell.out and unix-shell.rc of the folder, and the exit code tells its end.
std::string RunUnixShell(const std::wstring& folder, const std::wstring& command,
                         const std::vector<std::wstring>& arguments, int* exitCode);

}  // namespace TestSupport
