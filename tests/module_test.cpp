// Start-up and shut-down: the library's name, its extra module reference and loading by a host.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "support/Host.h"
#include "support/TempDir.h"
#include "utils/Utils.Module.h"

namespace {

// Copies the built library into `dir` under the given name, overwriting any earlier copy because
// the last argument of CopyFileW is FALSE. EXPECT rather than ASSERT lets a failed copy be
// reported with GetLastError while the path is still returned, so the caller's later load fails
// and reports the name too.
std::wstring CopyOfTheDll(const TestSupport::TempDir& dir, const std::wstring& name) {
  const std::wstring target = dir / name;
  EXPECT_TRUE(CopyFileW(TestSupport::DllPath().c_str(), target.c_str(), FALSE)) << GetLastError();
  return target;
}

// The host's unloading call leaves an ordinary library loaded; a name holding ".exe" unloads.
TEST(Load, HostUnloadsOnlyACopyWhoseNameHoldsExe) {
  TestSupport::TempDir dir;
  // Each row pairs a copy's file name with the exit code and the output the host is expected to
  // give; code 10 goes with "loaded" and code 11 with "unloaded".
  struct Row {
    std::wstring name;
    int exitCode;
    const char* says;
  };
  const Row rows[] = {
      {L"Scrivo.dll", 10, "loaded\r\n"},
      {L"Another name.dll", 10, "loaded\r\n"},
      {L"Scrivo.exe.dll", 11, "unloaded\r\n"},
      {L"Tool.exe-copy.dll", 11, "unloaded\r\n"},
      {L"Scrivo.EXE.dll", 10, "loaded\r\n"},  // the test for ".exe" is case-sensitive
  };
  for (const Row& row : rows) {
    // The quotes keep a name with a space, such as "Another name.dll", as one command-line
    // argument for the host.
    const std::wstring path = CopyOfTheDll(dir, row.name);
    std::string said;
    EXPECT_EQ(TestSupport::RunHost(L"load_host", L"\"" + path + L"\"", &said), row.exitCode)
        << std::string(row.name.begin(), row.name.end()) << ": " << said;
    EXPECT_EQ(said, row.says);
  }
}

TEST(Load, TheBuiltDllStaysLoaded) {
  std::string said;
  // The unrenamed build output is expected to take the same path as the first row: exit code 10,
  // still loaded.
  EXPECT_EQ(TestSupport::RunHost(L"load_host", L"\"" + TestSupport::DllPath() + L"\"", &said), 10) << said;
}

TEST(Module, NameOfAnExeBecomesDllAndHoldsNoFolder) {
  // Attach rewrites the shared ModuleName, so its value is saved here and put back at the end for
  // the tests that follow.
  const std::wstring saved = ModuleName;
  Utils::Module::Attach(GetModuleHandleW(nullptr));  // this test program: no reference is taken
  // The executable's own name comes back with ".exe" replaced by ".dll" and with no folder.
  EXPECT_EQ(ModuleName, L"module_test.dll");
  // Equal addresses show that ModuleName and Utils::Module::sModuleName are one object, so writing
  // one changes the other.
  EXPECT_EQ(&Utils::Module::sModuleName, &ModuleName);

  TestSupport::TempDir dir;
  // A name with ".exe" twice; the expected "Lib.dll.dll.dll" shows that each occurrence is
  // replaced, not only the last.
  HMODULE copy = LoadLibraryW(CopyOfTheDll(dir, L"Lib.exe.exe.dll").c_str());
  ASSERT_NE(copy, nullptr);
  Utils::Module::Attach(copy);
  EXPECT_EQ(ModuleName, L"Lib.dll.dll.dll");
  EXPECT_EQ(ModuleName.find(L'\\'), std::wstring::npos);
  EXPECT_TRUE(FreeLibrary(copy));
  HMODULE again = nullptr;
  // After the single FreeLibrary the copy must no longer be loaded, so the Attach above left no
  // reference of its own that keeps it in memory.
  EXPECT_FALSE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, (dir / L"Lib.exe.exe.dll").c_str(), &again));
  ModuleName = saved;
}

TEST(Module, FullPathAndIncrement) {
  wchar_t expected[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, expected, MAX_PATH);
  EXPECT_EQ(Utils::Module::FullPath(GetModuleHandleW(nullptr)), expected);
  EXPECT_EQ(Utils::Module::Increment(L"kernel32.dll"), GetModuleHandleW(L"kernel32.dll"));
  // An empty module name is expected to give the executable's own handle.
  EXPECT_EQ(Utils::Module::Increment(L""), GetModuleHandleW(nullptr));

  std::wstring text;
  try {
    // FullPath is expected to fail for this handle and throw its report as a std::wstring, which
    // is caught by value below.
    Utils::Module::FullPath(reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(0x10)));
  } catch (const std::wstring& t) {
    text = t;
  }
  // rfind with position 0 is a starts-with test; only the prefix up to "Line: " is fixed, because
  // the line number in the report can vary.
  EXPECT_EQ(text.rfind(L"Ошибка в функции \"std::wstring __cdecl Utils::Module::FullPath(HINSTANCE)\"!\r\nFile: "
                       L"\"utils/Utils.Module.cpp\"\r\nLine: ",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find(L"\nLast Error: "), std::wstring::npos);
  // The report must carry a last-error value, and it must not be 0, so a real error code was
  // recorded.
  EXPECT_EQ(text.find(L"\nLast Error: 0."), std::wstring::npos) << text;
  const std::wstring tail = L"Путь к исполняемому файлу модуля не получен.\n";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

}  // namespace
