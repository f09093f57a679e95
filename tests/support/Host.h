#pragma once
// Running the small host programs of tests/host (they play the terminal) and naming build paths.
#include <string>

namespace TestSupport {

// A path the build gave as a Unix path ("/work/..."), in the form Windows calls take.
std::wstring BuildPath(const char* path);

// The built DLL and the folder of the host programs.
std::wstring DllPath();
std::wstring HostPath(const std::wstring& hostName);  // e.g. L"load_host" -> ...\hosts\load_host.exe

// Runs a host program with the arguments (already quoted as needed), waits at most `timeoutMs`,
// stores what it wrote to its standard output and returns its exit code (-1: did not finish).
int RunHost(const std::wstring& hostName, const std::wstring& arguments, std::string* output = nullptr,
            unsigned long timeoutMs = 60000);

}  // namespace TestSupport
