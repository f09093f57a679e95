#include "support/Host.h"

#include <windows.h>

#include <cstdlib>
#include <stdexcept>

#include "support/TempDir.h"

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

HostProcess::HostProcess(const std::wstring& exe, const std::wstring& arguments, const std::wstring& folder) {
  // A program inherits every inheritable handle of this process: the output end of another thread's
  // starting program must not be among them, or that program's output would not end with it.
  static SRWLOCK starting = SRWLOCK_INIT;
  AcquireSRWLockExclusive(&starting);
  struct Release {
    ~Release() { ReleaseSRWLockExclusive(&starting); }
  } release;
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
  std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
  const BOOL started = CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                      folder.empty() ? nullptr : folder.c_str(), &startup, &process);
  const DWORD error = GetLastError();
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    throw std::runtime_error("CreateProcessW failed: " + std::to_string(error));
  }
  // Wine starts a Unix program without a process object: it gives no process handle, and the thread
  // handle it leaves may be that of another object of this process.
  if (process.hProcess) CloseHandle(process.hThread);
  read_ = readEnd;
  process_ = process.hProcess;
}

HostProcess::~HostProcess() {
  if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 1);
  CloseHandle(process_);
  CloseHandle(read_);
}

bool HostProcess::Ended(unsigned long timeoutMs) { return WaitForSingleObject(process_, timeoutMs) == WAIT_OBJECT_0; }

std::string HostProcess::ReadAll() {
  std::string text;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(read_, chunk, sizeof(chunk), &got, nullptr) && got > 0) text.append(chunk, got);
  return text;
}

int HostProcess::Wait(unsigned long timeoutMs) {
  if (!Ended(timeoutMs)) {
    TerminateProcess(process_, 1);
    return -1;
  }
  DWORD exitCode = 0;
  GetExitCodeProcess(process_, &exitCode);
  return static_cast<int>(exitCode);
}

int RunHost(const std::wstring& hostName, const std::wstring& arguments, std::string* output,
            unsigned long timeoutMs) {
  HostProcess host(HostPath(hostName), arguments);
  const std::string text = host.ReadAll();
  const int code = host.Wait(timeoutMs);
  if (output) *output = text;
  return code;
}

std::string RunUnixShell(const std::wstring& folder, const std::wstring& command,
                         const std::vector<std::wstring>& arguments, int* exitCode) {
  const std::wstring out = folder + L"\\unix-shell.out", rc = folder + L"\\unix-shell.rc";
  DeleteFileW(out.c_str());
  DeleteFileW(rc.c_str());
  std::wstring script = L"{ " + command + L"; } >unix-shell.out 2>&1; echo $? >unix-shell.rc";
  for (size_t at = script.find(L'"'); at != std::wstring::npos; at = script.find(L'"', at + 2))
    script.insert(at, 1, L'\\');
  std::wstring tail = L"-c \"" + script + L"\" sh";
  for (const std::wstring& a : arguments) tail += L" \"" + a + L"\"";
  HostProcess shell(L"Z:\\bin\\sh", tail, folder);
  *exitCode = -1;
  for (int waited = 0; waited < 60000; waited += 50, Sleep(50)) {
    const std::string code = ReadBytes(rc);
    if (!code.empty() && code.back() == '\n') {  // written whole
      *exitCode = std::atoi(code.c_str());
      break;
    }
  }
  return ReadBytes(out);
}

}  // namespace TestSupport
