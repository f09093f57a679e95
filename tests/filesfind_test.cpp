/*
 * Tests FilesFind on a small temporary tree that the Tree fixture builds afresh for each test.
 * Status answers 0 for nothing, 1 for a folder and 2 for a file, and the static StatusHdd must
 * agree with it. GetListHdd lists only subfolders, without dot entries, while GetList with the
 * mask 0xFFFF also lists files. Failures come back as report texts, caught by Thrown, and leave
 * the list empty. Two tests swap a kernel32 entry in this program's import table to make
 * FindNextFileW or FindClose fail, and they put the real entry back before checking anything.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support/Reports.h"
#include "support/TempDir.h"
#include "utils/Utils.FilesFind.h"

namespace {

using TestSupport::TempDir;
using TestSupport::WriteBytes;
using Utils::FilesFind;

using TestSupport::Has;
using TestSupport::Thrown;

// Sorted, so that the comparisons do not depend on the order in which the system enumerates
// entries.
std::vector<std::wstring> Names(const std::vector<WIN32_FIND_DATAW>& list) {
  std::vector<std::wstring> names;
  for (const WIN32_FIND_DATAW& record : list) names.push_back(record.cFileName);
  std::sort(names.begin(), names.end());
  return names;
}

// root\d1\, root\d2\sub\, root\f1.txt, root\f2.ini
class Tree : public ::testing::Test {
 protected:
  // d2\sub is made after d2 because CreateDirectoryW makes one level at a time; the results are
  // not checked, and a failure shows up in the tests instead.
  void SetUp() override {
    CreateDirectoryW((dir / L"d1").c_str(), nullptr);
    CreateDirectoryW((dir / L"d2").c_str(), nullptr);
    CreateDirectoryW((dir / L"d2\\sub").c_str(), nullptr);
    WriteBytes(dir / L"f1.txt", "1");
    WriteBytes(dir / L"f2.ini", "2");
  }
  TempDir dir;
};

TEST_F(Tree, StatusTellsFolderFileOrNothing) {
  struct Case {
    std::wstring path;
    unsigned short status;
  } cases[] = {
      {dir.Path(), 1},
      {dir.Path() + L"\\", 1},
      {dir / L"d2\\sub", 1},
      {dir / L"d2\\sub\\", 1},
      {dir / L"f1.txt", 2},
      {dir / L"missing", 0},
      {dir / L"missing\\deeper.txt", 0},
      {dir / L"*.ini", 2},  // the first match answers
      {dir / L"d?", 1},
  };
  for (const Case& c : cases) {
    // The static and instance lookups must agree for every case; the "*.ini" and "d?" rows show
    // that wildcards are searched and that the first match decides.
    EXPECT_EQ(FilesFind::StatusHdd(c.path), c.status) << c.path.size();
    FilesFind find;
    EXPECT_EQ(find.Status(c.path), c.status);
  }
}

TEST_F(Tree, ListsSubfoldersWithoutDots) {
  std::vector<WIN32_FIND_DATAW> list;
  // Two, not four: the files f1.txt and f2.ini are left out, and so are "." and "..".
  EXPECT_EQ(FilesFind::GetListHdd(dir / L"*", list), 2u);
  EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"d1", L"d2"}));
  for (const WIN32_FIND_DATAW& record : list) EXPECT_TRUE(record.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);

  EXPECT_EQ(FilesFind::GetListHdd(dir / L"d1\\*", list), 0u);
  EXPECT_TRUE(list.empty());

  EXPECT_EQ(FilesFind::GetListHdd(dir / L"d2\\*", list), 1u);
  EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"sub"}));

  // A folder path finds the folder itself.
  EXPECT_EQ(FilesFind::GetListHdd(dir / L"d2\\", list), 1u);
  EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"d2"}));

  FilesFind find;
  // The mask 0xFFFF takes files and folders alike, so all four entries of the root come back.
  EXPECT_EQ(find.GetList(dir / L"*", 0xFFFF, list), 4u);
  EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"d1", L"d2", L"f1.txt", L"f2.ini"}));
  EXPECT_EQ(find.GetList(dir / L"*.ini", 0xFFFF, list), 1u);
  EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"f2.ini"}));
}

TEST_F(Tree, FailuresAreReportedAndEmptyTheList) {
  // The list starts with three records, so the check below proves that a failure clears the old
  // contents.
  std::vector<WIN32_FIND_DATAW> list(3);
  const std::wstring missing = dir / L"missing\\*";
  std::wstring report = Thrown([&] { FilesFind::GetListHdd(missing, list); });
  EXPECT_TRUE(Has(report, L"\nНе получен системный дескриптор поиска для пути:\n\"" + missing + L"\"")) << report.size();
  // 3 is ERROR_PATH_NOT_FOUND, left by the failed search for a folder that does not exist.
  EXPECT_TRUE(Has(report, L"Last Error: 3.")) << report.size();
  EXPECT_TRUE(Has(report, L"File: \"utils/Utils.FilesFind.cpp\"")) << report.size();
  EXPECT_TRUE(list.empty());

  list.resize(2);
  // The '|' is refused on its own error path, and that path must also empty the list.
  report = Thrown([&] { FilesFind::GetListHdd(dir / L"bad|folder\\*", list); });
  EXPECT_TRUE(Has(report, L"Обнаружен запрещённый символ '|'")) << report.size();
  EXPECT_TRUE(list.empty());
}

// Swaps the import-table entry of a kernel32 function in this program; returns the old one.
ULONG_PTR PatchImport(const char* name, ULONG_PTR replacement) {
  // Walks the main module's PE headers to its import descriptors, one per imported DLL, each with
  // a parallel pair of name and address tables.
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  const ULONG_PTR target = reinterpret_cast<ULONG_PTR>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name));
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; slots->u1.Function; ++slots, ++names) {
      // The name test below also finds the entry when the slot holds neither address, as when a
      // swapped entry is restored.
      bool match = slots->u1.Function == target || slots->u1.Function == replacement;
      // An import by ordinal has no name to compare, and with no OriginalFirstThunk there is no
      // name table at all.
      if (!match && d->OriginalFirstThunk && !IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
        auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        match = std::strcmp(reinterpret_cast<const char*>(byName->Name), name) == 0;
      }
      if (!match) continue;
      DWORD protect = 0;
      // Import slots may sit on read-only pages, so the page is made writable just for the store
      // and then gets its old protection back.
      VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &protect);
      const ULONG_PTR old = slots->u1.Function;
      slots->u1.Function = replacement;
      VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), protect, &protect);
      return old;
    }
  }
  // 0 means no entry was found, which the callers check with ASSERT_NE.
  return 0;
}

// FindNextFileW as the test program imports it, replaced for one test.
using FindNext = BOOL(WINAPI*)(HANDLE, LPWIN32_FIND_DATAW);
FindNext realFindNext = nullptr;
int callsBeforeFailure = 0;

BOOL WINAPI FailingFindNext(HANDLE search, LPWIN32_FIND_DATAW record) {
  // With callsBeforeFailure = 2, the first two calls pass through and the third fails with
  // ERROR_NETNAME_DELETED (64).
  if (callsBeforeFailure-- > 0) return realFindNext(search, record);
  SetLastError(ERROR_NETNAME_DELETED);
  return FALSE;
}

FindNext PatchFindNext(FindNext replacement) {
  return reinterpret_cast<FindNext>(PatchImport("FindNextFileW", reinterpret_cast<ULONG_PTR>(replacement)));
}

// FindClose that closes the search but answers failure.
using FindCloseFn = BOOL(WINAPI*)(HANDLE);
FindCloseFn realFindClose = nullptr;

BOOL WINAPI FailingFindClose(HANDLE search) {
  // The real close still runs so that no handle is leaked; only the answer is turned into failure
  // with ERROR_INVALID_HANDLE (6).
  realFindClose(search);
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

TEST_F(Tree, ListingCutShortIsReportedNotShortened) {
  realFindNext = PatchFindNext(&FailingFindNext);
  ASSERT_NE(realFindNext, nullptr);
  callsBeforeFailure = 2;
  std::vector<WIN32_FIND_DATAW> list;
  FilesFind find;
  const std::wstring report = Thrown([&] { find.GetList(dir / L"*", 0xFFFF, list); });
  // Restored straight after the one call, so the lines below and later tests use the real
  // function.
  PatchFindNext(realFindNext);

  EXPECT_TRUE(Has(report, L"\nСписок элементов получен не полностью для пути:\n\"" + dir / L"*" + L"\"")) << report.size();
  EXPECT_TRUE(Has(report, L"Last Error: 64.")) << report.size();
  // A listing cut short is reported, not handed back partly filled.
  EXPECT_TRUE(list.empty());

  // With the real function back the same listing is whole.
  EXPECT_EQ(find.GetList(dir / L"*", 0xFFFF, list), 4u);
}

TEST_F(Tree, FailedCloseOfTheSearchIsReported) {
  realFindClose =
      reinterpret_cast<FindCloseFn>(PatchImport("FindClose", reinterpret_cast<ULONG_PTR>(&FailingFindClose)));
  ASSERT_NE(realFindClose, nullptr);
  std::vector<WIN32_FIND_DATAW> list;
  FilesFind find;
  const std::wstring listed = Thrown([&] { find.GetList(dir / L"*", 0xFFFF, list); });
  const std::wstring status = Thrown([&] { find.Status(dir / L"f1.txt"); });
  // A missing path opens no search, so FindClose is not reached and nothing is thrown.
  const unsigned short missing = find.Status(dir / L"missing");  // no search to close
  PatchImport("FindClose", reinterpret_cast<ULONG_PTR>(realFindClose));

  struct Case {
    const char* name;
    const std::wstring& report;
    const wchar_t* signature;
  } cases[] = {{"list", listed, L"GetList("}, {"status", status, L"Status("}};
  for (const Case& c : cases) {
    EXPECT_TRUE(Has(c.report, L"Ошибка в методе \"")) << c.name;
    EXPECT_TRUE(Has(c.report, c.signature)) << c.name;
    EXPECT_TRUE(Has(c.report, L"\nСистемный дескриптор поиска локальных файлов не закрыт.\n")) << c.name;
    EXPECT_TRUE(Has(c.report, L"Last Error: 6.")) << c.name;
  }
  EXPECT_EQ(missing, 0u);
  // With the real FindClose back, the same instance works again after its failures.
  EXPECT_EQ(find.Status(dir / L"f1.txt"), 2u);
}

}  // namespace
