#include "support/Host.h"

#include <windows.h>

#include <stdexcept>

namespace TestSupport {

std::wstring BuildPath(const char* path) {
  std::wstring wide;
  for (const char* p = path; *p; ++p) wide += static_cast<wchar_t>(static_cast<unsigned char>(*p));
  if (!wide.empty() && wide[0] == L'/') wide = L"Z:" + wide;  // Wine maps the Unix root to Z:
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  return wide;
}

std::wstring DllPath() {
#ifdef SCRIVO_DLL_PATH
  return BuildPath(SCRIVO_DLL_PATH);
#else
  return BuildPath(SCRIVO_BUILD_DIR "/Scrivo.dll");
#endif
}

std::wstring HostPath(const std::wstring& hostName) {
  return BuildPath(SCRIVO_BUILD_DIR "/hosts") + L"\\" + hostName + L".exe";
}

int RunHost(const std::wstring& hostName, const std::wstring& arguments, std::string* output,
            unsigned long timeoutMs) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process{};
  const std::wstring path = HostPath(hostName);
  std::wstring commandLine = L"\"" + path + L"\" " + arguments;
  const BOOL started = CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                      &startup, &process);
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    throw std::runtime_error("CreateProcessW failed");
  }
  std::string text;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(readEnd, chunk, sizeof(chunk), &got, nullptr) && got > 0) text.append(chunk, got);
  CloseHandle(readEnd);
  int code = -1;
  if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0) {
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    code = static_cast<int>(exitCode);
  } else {
    TerminateProcess(process.hProcess, 1);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (output) *output = text;
  return code;
}

}  // namespace TestSupport
