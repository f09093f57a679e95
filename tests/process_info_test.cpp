/*
 * Checks the process, known-folder and OS-version helpers against direct Windows calls made on the
 * running test process. ReportOf turns a thrown std::wstring into a return value, so that Has can
 * search its text. Exceptions of any other type pass through it and fail the test. Each test opens
 * its own handles and closes them again.
 */
#include <gtest/gtest.h>
#include <windows.h>
// windows.h first
#include <knownfolders.h>
#include <shlobj.h>

#include <string>

#include "utils/Utils.Info.h"
#include "utils/Utils.Process.h"

namespace {

// A call that returns normally is recorded as a failure and yields an empty text, so the Has
// checks that follow fail as well.
template <typename F>
std::wstring ReportOf(F&& f) {
  try {
    f();
  } catch (const std::wstring& report) {
    return report;
  }
  ADD_FAILURE() << "no report thrown";
  return std::wstring();
}

bool Has(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

std::wstring ModulePath() {
  wchar_t buffer[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  return buffer;
}

TEST(Process, FullPathOfThisProcess) {
  const std::wstring path = Utils::Process::FullPath(GetCurrentProcessId());
  // CompareStringOrdinal with TRUE ignores case, so the two paths may differ only in letter case;
  // the failure message shows just the length.
  EXPECT_EQ(CompareStringOrdinal(path.c_str(), -1, ModulePath().c_str(), -1, TRUE), CSTR_EQUAL)
      << path.size();
  // There must be no NUL inside the text, so the string's length is the length of the path.
  EXPECT_EQ(path.find(L'\0'), std::wstring::npos);
  const std::wstring tail = L"\\process_info_test.exe";
  ASSERT_GT(path.size(), tail.size());
  EXPECT_EQ(CompareStringOrdinal(path.c_str() + path.size() - tail.size(), -1, tail.c_str(), -1, TRUE), CSTR_EQUAL);
}

TEST(Process, HandleIsForQueryingOnlyAndNotInherited) {
  HANDLE handle = Utils::Process::GetHandle(GetCurrentProcessId());
  ASSERT_NE(handle, nullptr);
  // Starting with bits set means a cleared inherit bit proves that the call really wrote the
  // flags.
  DWORD flags = 0xFF;
  ASSERT_TRUE(GetHandleInformation(handle, &flags));
  EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u);
  // The query right is there, the right to end the process is not.
  EXPECT_FALSE(Utils::Process::FullPath(handle).empty());
  SetLastError(0);
  // Failing with access denied shows that the right is missing; a handle that had it would end the
  // test run at this line.
  EXPECT_FALSE(TerminateProcess(handle, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(handle);
}

TEST(Process, HandleWithoutQueryRightGivesEmptyText) {
  // SYNCHRONIZE alone, with no query right.
  HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, GetCurrentProcessId());
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(Utils::Process::FullPath(handle), L"");
  CloseHandle(handle);
  // The void* cast selects the handle overload rather than the id overload.
  EXPECT_EQ(Utils::Process::FullPath(static_cast<void*>(nullptr)), L"");
}

TEST(Process, UnknownIdIsReported) {
  // The unsigned long cast selects the id overload; 0xFFFFFFF0 is passed as an id that has no
  // process behind it.
  const std::wstring report = ReportOf([] { Utils::Process::FullPath(static_cast<unsigned long>(0xFFFFFFF0)); });
  EXPECT_TRUE(Has(report, L"Системный дескриптор процесса не получен.")) << report.size();
  EXPECT_TRUE(Has(report, L"GetHandle(")) << report.size();
  EXPECT_TRUE(Has(report, L"File: \"utils/Utils.Process.cpp\"")) << report.size();
  EXPECT_TRUE(Has(report, L"Last Error: 87.")) << report.size();
}

TEST(KnownFolder, RoamingEndsWithOneBackslash) {
  const std::wstring path = Utils::KnownFolder::GetEx(FOLDERID_RoamingAppData, 0);
  PWSTR raw = nullptr;
  ASSERT_EQ(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &raw), S_OK);
  // The expected text is the system's own path plus one backslash; raw is released with
  // CoTaskMemFree, as SHGetKnownFolderPath requires.
  const std::wstring expected = std::wstring(raw) + L"\\";
  CoTaskMemFree(raw);
  EXPECT_EQ(path, expected);
  ASSERT_GE(path.size(), 2u);
  EXPECT_EQ(path.back(), L'\\');
  EXPECT_NE(path[path.size() - 2], L'\\');
}

TEST(KnownFolder, FailuresAreReported) {
  struct Case {
    const char* name;
    GUID id;
    unsigned long flags;
    HANDLE token;
    const wchar_t* expected;
  };
  // On this system: flags it does not know give E_INVALIDARG, an id it does not know
  // 0x80070002 (neither E_FAIL nor E_INVALIDARG).
  const GUID unknown = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  const Case cases[] = {
      {"bad flags", FOLDERID_RoamingAppData, 0xFFFFFFFF, nullptr,
       L"Возможно, параметр KNOWNFOLDERID отсутствует в системе.\r\nНе все KNOWNFOLDERID значения присутствуют на "
       L"всех системах.\r\nИспользуйте IKnownFolderManager::GetFolderIds, чтобы получить набор KNOWNFOLDERID "
       L"значения для существующей системы."},
      {"unknown id", unknown, 0, nullptr, L"Путь к известной папке не получен.\r\nКод результата: 0x80070002."},
  };
  for (const Case& c : cases) {
    const std::wstring report = ReportOf([&] { Utils::KnownFolder::GetEx(c.id, c.flags); });
    EXPECT_TRUE(Has(report, c.expected)) << c.name;
    EXPECT_TRUE(Has(report, L"Ошибка в функции \"")) << c.name;
    EXPECT_TRUE(Has(report, L"File: \"utils/Utils.Info.cpp\"")) << c.name;
  }
}

TEST(InfoOS, VersionIsSixOrMore) {
  const OSVERSIONINFOEXW info = Utils::InfoOS::VersionInfo();
  EXPECT_EQ(info.dwOSVersionInfoSize, sizeof(OSVERSIONINFOEXW));
  // Pins the structure size, so the size-field check above means the full extended structure.
  EXPECT_EQ(sizeof(OSVERSIONINFOEXW), 284u);
  EXPECT_GE(info.dwMajorVersion, 6u);
  EXPECT_NE(info.dwBuildNumber, 0u);
}

}  // namespace
