#include "support/TerminalFolder.h"

#include <windows.h>

#include <cstdio>

#include "support/Host.h"
#include "support/TempDir.h"

namespace TestSupport {

namespace {

const wchar_t* const kTerminalName = L"terminal64.exe";

std::wstring OwnPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::wstring OwnFolder() {
  const std::wstring path = OwnPath();
  return path.substr(0, path.rfind(L'\\') + 1);
}

}  // namespace

int RunInTerminalFolder() {
  TempDir root;
  const std::wstring mql = root / L"MQL5";
  const std::wstring exe = root / kTerminalName;
  if (!CreateDirectoryW(mql.c_str(), nullptr) || !CreateDirectoryW((mql + L"\\Files").c_str(), nullptr) ||
      !CreateDirectoryW((mql + L"\\Libraries").c_str(), nullptr) ||
      !CopyFileW(OwnPath().c_str(), exe.c_str(), FALSE) ||
      !CopyFileW(DllPath().c_str(), (mql + L"\\Libraries\\Scrivo.dll").c_str(), FALSE)) {
    fprintf(stderr, "cannot lay out the terminal folder, error %lu\n", GetLastError());
    return 1;
  }
  // The command line's tail: everything after the program's own (possibly quoted) name.
  const wchar_t* tail = GetCommandLineW();
  const bool quoted = *tail == L'"';
  if (quoted) ++tail;
  while (*tail && (quoted ? *tail != L'"' : *tail != L' ' && *tail != L'\t')) ++tail;
  if (quoted && *tail) ++tail;
  std::wstring commandLine = L"\"" + exe + L"\"" + tail;

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  fflush(stdout);
  fflush(stderr);
  if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, root.Path().c_str(),
                      &startup, &process)) {
    fprintf(stderr, "cannot start %ls, error %lu\n", exe.c_str(), GetLastError());
    return 1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

bool RunsAsTerminal() {
  const std::wstring path = OwnPath();
  return lstrcmpiW(path.substr(path.rfind(L'\\') + 1).c_str(), kTerminalName) == 0;
}

std::wstring FilesFolder() { return OwnFolder() + L"MQL5\\Files\\"; }

std::wstring LibraryPath() { return OwnFolder() + L"MQL5\\Libraries\\Scrivo.dll"; }

}  // namespace TestSupport
