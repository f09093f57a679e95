/*
 * Tests Utils::Register through RegisterHKLM, using a scratch key under HKEY_LOCAL_MACHINE and one
 * existing policy key. The ScratchKey fixture picks a fresh path for each test, Set writes raw
 * values with the registry API, and TearDown removes the whole tree. A typical read is QueryValue,
 * which fills the object's info member, followed by _GetInt calls that take elements out of
 * info.vData. Failures are thrown as report texts and are matched by substring through Thrown and
 * Has, including the system error code wherever there is one.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>

#include "support/Reports.h"
#include "utils/Utils.Register.h"

namespace {

using Utils::RegisterHKLM;

// An existing key that the RegisterReal tests only read; nothing is written there.
const wchar_t kPolicies[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";

// A scratch key under HKLM, deleted with its values at the end.
class ScratchKey : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and tick count make the path unique to this run, so keys left over from
    // another run are never read.
    path_ = L"Software\\ScrivoTest\\Register-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount());
  }
  void TearDown() override {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, path_.c_str());
    // RegDeleteKeyW removes the shared parent only once it has no subkeys, so other runs keep
    // their own keys.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\ScrivoTest");
  }
  // An ASSERT inside this helper returns from Set only; the test itself goes on after a failed
  // write.
  void Set(const wchar_t* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    // Creates the key, or opens it if the constructor or an earlier Set already made it.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  std::wstring path_;
};

using TestSupport::Has;
using TestSupport::Thrown;

TEST_F(ScratchKey, CreateAnswersTrueThenOpenAnswersFalse) {
  {
    // The block ends this object before the key is opened again below.
    RegisterHKLM created(path_, L"", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS);
    EXPECT_NE(created.hKey, nullptr);
    // While a key is open, GetKey gives that handle; after Close it gives the root instead, as
    // CloseLeavesNoKeyAndCanBeRepeated shows.
    EXPECT_EQ(created.GetKey(), created.hKey);
    // The constructor's Create made the key; a second Create opens it.
    EXPECT_FALSE(created.Create(path_, L"", REG_OPTION_NON_VOLATILE, KEY_READ));
  }
  // Confirms through the API itself that the key still exists after the object is gone.
  HKEY probe = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path_.c_str(), 0, KEY_READ, &probe), ERROR_SUCCESS);
  RegCloseKey(probe);

  RegisterHKLM opened(path_, L"", REG_OPTION_NON_VOLATILE, KEY_READ);
  EXPECT_NE(opened.hKey, nullptr);
  EXPECT_EQ(opened.GetPreDefinedKey(), HKEY_LOCAL_MACHINE);
  // The opened object's defaults: pSA points at its own sa, handles are not inherited, there is no
  // ACL, and a named mutex is held open.
  EXPECT_EQ(opened.pSA, &opened.sa);
  EXPECT_EQ(opened.sa.nLength, sizeof(SECURITY_ATTRIBUTES));
  EXPECT_FALSE(opened.sa.bInheritHandle);
  EXPECT_EQ(opened.pACL, nullptr);
  EXPECT_EQ(opened.mutex.sName, L"Utils::Register");
  EXPECT_NE(opened.mutex.hHandle, nullptr);
}

TEST_F(ScratchKey, CreateReportsTellWhatWentWrong) {
  // The empty subkey is refused by Create itself, in the header, before any system call is made.
  std::wstring report = Thrown([&] { RegisterHKLM key(L"", L"", REG_OPTION_NON_VOLATILE, KEY_READ); });
  EXPECT_TRUE(Has(report, L"Параметр \"sSubKey\" не должен быть равен пустой строке.")) << report;
  EXPECT_TRUE(Has(report, L"Ошибка в методе \"")) << report;
  EXPECT_TRUE(Has(report, L"Create(")) << report;
  EXPECT_TRUE(Has(report, L"File: \"utils/Utils.Register.h\"")) << report;

  // A leading backslash is a bad path name for the system: the code it returned is described.
  report = Thrown([&] { RegisterHKLM key(L"\\" + path_, L"", REG_OPTION_NON_VOLATILE, KEY_READ); });
  EXPECT_TRUE(Has(report, L"\nКлюч не создан!\n")) << report.size();
  EXPECT_TRUE(Has(report, L"Last Error: 161.")) << report;
}

TEST(RegisterRoot, RootsOutsideTheListAreRefused) {
  // Root 0 is outside the five roots that the constructor accepts.
  std::wstring report = Thrown([] { Utils::Register<0> key(L"Software", L"", REG_OPTION_NON_VOLATILE, KEY_READ); });
  EXPECT_TRUE(Has(report, L"Ветвь реестра в парамтре шаблона класса указана неверно!\r\nВетвь реестра может быть "
                          L"одной из следующих: HKEY_CURRENT_CONFIG, HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, "
                          L"HKEY_LOCAL_MACHINE, HKEY_USERS."))
      << report;
  report = Thrown([] {
    // The performance-data root is refused by the constructor, although QueryValue's own list of
    // roots (see KeyHandleAndRootFailures) includes it.
    Utils::Register<Utils::RegRoot::PerformanceData> key(L"Software", L"", REG_OPTION_NON_VOLATILE, KEY_READ);
  });
  EXPECT_TRUE(Has(report, L"Ветвь реестра в парамтре шаблона класса указана неверно!")) << report;
}

TEST_F(ScratchKey, DwordAndQwordValues) {
  const DWORD one = 1;
  const std::uint64_t wide = 0x1122334455667788ull;
  const DWORD big = 0x01020304;
  Set(L"Flag", REG_DWORD, &one, sizeof(one));
  Set(L"Wide", REG_QWORD, &wide, sizeof(wide));
  Set(L"Big", REG_DWORD_BIG_ENDIAN, &big, sizeof(big));
  // A null name writes the key's default value, which is read back below with QueryValue(L"").
  Set(nullptr, REG_DWORD, &big, sizeof(big));  // the key's default value

  RegisterHKLM key(path_, L"", REG_OPTION_NON_VOLATILE, KEY_READ);
  // Holds key.cs while key.info is read, because every QueryValue rewrites that one member.
  Utils::Sync::Lock<Utils::Sync::CriticalSection> lock(key.cs);

  RegisterHKLM::_INFOVALUE& info = key.QueryValue(L"Flag");
  // QueryValue returns the object's own info, so a later query overwrites what this reference
  // shows.
  EXPECT_EQ(&info, &key.info);
  EXPECT_EQ(info.nType, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(info.nSize, 4u);
  // The name buffer has 0x3FFF elements no matter how short the queried name is.
  EXPECT_EQ(info.nNameSize, 0x3FFFu);
  EXPECT_EQ(info.bufName.vBuffer.size(), 0x3FFFu);
  EXPECT_EQ(key._GetInt<unsigned long>(0), 1u);

  key.QueryValue(L"Wide");
  EXPECT_EQ(key.info.nType, static_cast<DWORD>(REG_QWORD));
  // 0x1122334455667788 is stored low byte first, so element 0 holds the low 32 bits and element 1
  // the high 32 bits.
  EXPECT_EQ(key._GetInt<unsigned long>(0), 0x55667788u);  // the low half first
  EXPECT_EQ(key._GetInt<unsigned long>(1), 0x11223344u);
  // The 8 stored bytes make two 4-byte elements, so index 2 is out of range.
  std::wstring report = Thrown([&] { key._GetInt<unsigned long>(2); });
  EXPECT_TRUE(Has(report, L"Номер стартового элемента больше или равен количеству всех элементов.")) << report;

  key.QueryValue(L"Big");
  // The bytes are read in host order, whatever the value type says.
  EXPECT_EQ(key._GetInt<unsigned long>(0), 0x01020304u);  // no byte swap

  key.QueryValue(L"");
  EXPECT_EQ(key._GetInt<unsigned long>(0), 0x01020304u);
}

TEST_F(ScratchKey, WrongTypesAndMissingValues) {
  const wchar_t text[] = L"abcd";
  const BYTE bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // sizeof(text) counts five wchar_t including the terminating NUL, which is 10 bytes on Windows.
  Set(L"Text", REG_SZ, text, sizeof(text));
  Set(L"Blob", REG_BINARY, bytes, sizeof(bytes));
  // A binary value of zero bytes.
  Set(L"Empty", REG_BINARY, bytes, 0);

  RegisterHKLM key(path_, L"", REG_OPTION_NON_VOLATILE, KEY_READ);
  const std::wstring wrongType = L"Тип данных строка!\r\nПопытка чтения строковых данных методом для целых чисел.";

  struct Case {
    const wchar_t* name;
    const wchar_t* expected;
  } cases[] = {
      {L"Text", wrongType.c_str()},
      {L"Blob", wrongType.c_str()},
      {L"Empty", L"Количество всех элементов равно нулю."},  // the range check comes before the type test
  };
  // REG_BINARY is refused with the same string-type message as REG_SZ.
  for (const Case& c : cases) {
    key.QueryValue(c.name);
    const std::wstring report = Thrown([&] { key._GetInt<unsigned long>(0); });
    EXPECT_TRUE(Has(report, c.expected)) << c.name << ": " << report.size();
  }
  // The last query in the loop read the empty value.
  EXPECT_EQ(key.info.vData.size(), 0u);

  // The string's bytes are read whole.
  key.QueryValue(L"Text");
  EXPECT_EQ(key.info.nType, static_cast<DWORD>(REG_SZ));
  // vData holds every stored byte, the terminator included, so the buffer reads as a
  // NUL-terminated string.
  EXPECT_EQ(key.info.vData.size(), sizeof(text));
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(key.info.vData.data())), L"abcd");

  // The missing value is reported by QueryValue itself, together with the system's code.
  const std::wstring report = Thrown([&] { key.QueryValue(L"Missing"); });
  EXPECT_TRUE(Has(report, L"Значение реестра (Missing), определяемое параметром sValueName, не существует!"))
      << report.size();
  EXPECT_TRUE(Has(report, L"Last Error: 2.")) << report.size();
  EXPECT_TRUE(Has(report, L"Utils::Register<-2147483646>::QueryValue(")) << report.size();
}

TEST(RegisterReal, SizeQueryThatKeepsAskingForMoreIsBounded) {
  // The performance-data root answers every size query with ERROR_MORE_DATA and no size.
  RegisterHKLM key(kPolicies, L"", REG_OPTION_NON_VOLATILE, KEY_READ);
  // With the key closed, the root is swapped for the performance-data root, and the test expects a
  // report rather than a query that never ends.
  key.Close();
  key.hPreDefined = HKEY_PERFORMANCE_DATA;
  const std::wstring report = Thrown([&] { key.QueryValue(L"Global"); });
  EXPECT_TRUE(Has(report, L"\nСвойства ключа не получены!\n")) << report.size();
  EXPECT_TRUE(Has(report, L"Last Error: 234.")) << report.size();
}

TEST(RegisterReal, EnableLuaReadsAsDword) {
  RegisterHKLM key(kPolicies, L"", REG_OPTION_NON_VOLATILE, KEY_READ);
  Utils::Sync::Lock<Utils::Sync::CriticalSection> lock(key.cs);
  key.QueryValue(L"EnableLUA");
  EXPECT_EQ(key.info.nType, static_cast<DWORD>(REG_DWORD));

  // The sentinel is overwritten by RegGetValueW; RRF_RT_REG_DWORD makes that call fail for any
  // other value type.
  DWORD expected = 0xFFFFFFFF;
  DWORD size = sizeof(expected);
  ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, kPolicies, L"EnableLUA", RRF_RT_REG_DWORD, nullptr, &expected, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(key._GetInt<unsigned long>(0), expected);
}

TEST_F(ScratchKey, CloseLeavesNoKeyAndCanBeRepeated) {
  RegisterHKLM key(path_, L"", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS);
  // Close leaves hKey null, and GetKey then falls back to the root.
  key.Close();
  EXPECT_EQ(key.hKey, nullptr);
  EXPECT_EQ(key.GetKey(), HKEY_LOCAL_MACHINE);
  key.Close();  // nothing to close
  // SecurityCleanup with nothing allocated also leaves pSD null.
  key.SecurityCleanup();
  EXPECT_EQ(key.pSD, nullptr);
}

TEST_F(ScratchKey, SecurityCleanupFreesAndClearsWhatIsSet) {
  RegisterHKLM key(path_, L"", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS);
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID sid = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &sid));
  // Fills the three security fields by hand so that SecurityCleanup has something to release; it
  // must reset each of them to null.
  key.pACL = static_cast<PACL>(LocalAlloc(LMEM_FIXED, 64));
  key.pSID = sid;
  key.pSD = LocalAlloc(LMEM_FIXED, SECURITY_DESCRIPTOR_MIN_LENGTH);
  ASSERT_NE(key.pACL, nullptr);
  ASSERT_NE(key.pSD, nullptr);
  key.SecurityCleanup();
  EXPECT_EQ(key.pACL, nullptr);
  EXPECT_EQ(key.pSID, nullptr);
  EXPECT_EQ(key.pSD, nullptr);
}

TEST_F(ScratchKey, KeyHandleAndRootFailures) {
  RegisterHKLM key(path_, L"", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS);

  // A made-up handle: _Close reports the code that RegCloseKey returned and leaves hKey as it was.
  std::wstring report = Thrown([&] { key._Close(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234))); });
  EXPECT_TRUE(Has(report, L"Utils::Register<-2147483646>::_Close(")) << report.size();
  EXPECT_TRUE(Has(report, L"\nСистемный дескриптор ключа не закрыт!\n")) << report.size();
  EXPECT_TRUE(Has(report, L"Last Error: 6.")) << report.size();  // the code RegCloseKey returned
  EXPECT_NE(key.hKey, nullptr);

  // A root outside the query's list.
  key.hPreDefined = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234));
  // Closes the real handle, so QueryValue runs into the bad root.
  key.Close();
  report = Thrown([&] { key.QueryValue(L"Flag"); });
  EXPECT_TRUE(Has(report, L"\nВетвь реестра в парамтре шаблона класса указана неверно!\r\nВетвь реестра может быть "
                          L"одной из следующих: HKEY_CURRENT_CONFIG, HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, "
                          L"HKEY_LOCAL_MACHINE, HKEY_PERFORMANCE_DATA, HKEY_PERFORMANCE_NLSTEXT, "
                          L"HKEY_PERFORMANCE_TEXT, HKEY_USERS.\n"))
      << report.size();
  // The root check reports without a system error code.
  EXPECT_FALSE(Has(report, L"Last Error")) << report.size();

  // No root at all.
  key.hPreDefined = nullptr;
  // With no key open, GetKey asks GetPreDefinedKey for the root, which throws on null.
  report = Thrown([&] { key.GetKey(); });
  EXPECT_TRUE(Has(report, L"GetPreDefinedKey(")) << report.size();
  EXPECT_TRUE(Has(report, L"\nОтсутствует предопределённый дескриптор ключа!\n")) << report.size();
  EXPECT_FALSE(Has(report, L"Last Error")) << report.size();
}

}  // namespace
