#include "support/HostTerminal.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include "support/Reports.h"

namespace TestSupport {

namespace {

std::wstring Arguments(const std::wstring& dll, const std::vector<std::wstring>& steps) {
  std::wstring arguments = L"\"" + dll + L"\"";
  for (const std::wstring& s : steps) arguments += L" \"" + s + L"\"";
  return arguments;
}

}  // namespace

std::wstring UniqueName(const wchar_t* what) {
  static LONG counter = 0;
  return std::wstring(L"scrivo-test-") + what + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(InterlockedIncrement(&counter));
}

Host::Host(const std::wstring& exe, const std::wstring& dll, const std::vector<std::wstring>& steps)
    : process_(exe, Arguments(dll, steps), exe.substr(0, exe.rfind(L'\\'))) {}

std::string Host::Output() {
  int code = 0;
  const std::string out = Output(&code);
  EXPECT_EQ(code, 0) << out;
  return out;
}

std::string Host::Output(int* exitCode) {
  const std::string out = process_.ReadAll();
  *exitCode = process_.Wait(60000);
  return out;
}

Terminal::Terminal(const std::wstring& exeName, const std::wstring& mql) {
  root = dir.Path() + L"\\";
  exe = root + exeName;
  files = root + mql + L"\\Files\\";
  dll = root + mql + L"\\Libraries\\Scrivo.dll";
  CreateDirectoryW((root + mql).c_str(), nullptr);
  CreateDirectoryW((root + mql + L"\\Libraries").c_str(), nullptr);
  CreateDirectoryW((root + mql + L"\\Files").c_str(), nullptr);
  EXPECT_TRUE(CopyFileW(HostPath(L"scrivo_host").c_str(), exe.c_str(), FALSE));
  EXPECT_TRUE(CopyFileW(DllPath().c_str(), dll.c_str(), FALSE));
}

std::string Unix(const Terminal& t, const std::wstring& command, const std::vector<std::wstring>& arguments) {
  int code = 0;
  const std::string out = RunUnixShell(t.dir.Path(), command, arguments, &code);
  EXPECT_EQ(code, 0) << Utf8(command) << "\n" << out;
  return out;
}

std::string RunWithFileLimit(const Terminal& t, unsigned blocks, const std::vector<std::wstring>& steps) {
  std::vector<std::wstring> arguments = {t.exe, t.dll};
  arguments.insert(arguments.end(), steps.begin(), steps.end());
  return Unix(t, L"trap '' XFSZ; ulimit -f " + std::to_wstring(blocks) + L"; wine \"$@\"", arguments);
}

std::string RunUnderOwnWineserver(const Terminal& t, const std::wstring& umask, const std::wstring& limit,
                                  const std::vector<std::wstring>& steps, int* exitCode) {
  std::vector<std::wstring> arguments = {t.exe, t.dll};
  arguments.insert(arguments.end(), steps.begin(), steps.end());
  // The host writes into a pipe, no file that the limit binds; the prefix's services, which keep the
  // output they start with, start first with none.
  const std::wstring prefix = L"WINEPREFIX=\"$p\" ", run = limit.empty() ? prefix : limit + L"; " + prefix;
  const std::string out = Unix(
      t,
      L"p=$(mktemp -d) && ln -s \"$WINEPREFIX\"/dosdevices \"$WINEPREFIX\"/drive_c \"$p\" && "
      L"cp \"$WINEPREFIX\"/*.reg \"$WINEPREFIX\"/.update-timestamp \"$p\" && (umask " + umask + L"; " + prefix +
          L"wineserver -p) && " + prefix + L"wine \"$1\" \"$2\" </dev/null >/dev/null 2>&1 && { (" + run +
          L"wine \"$@\" 2>&1; echo \"exit=$?\") | cat; }; " + prefix + L"wineserver -k; " + prefix +
          L"wineserver -w; rm -rf \"$p\"",
      arguments);
  const size_t at = out.rfind("exit=");
  *exitCode = at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 5);
  return out.substr(0, at);
}

}  // namespace TestSupport
