#pragma once
// One registry key under a predefined root key, opened or created, and its values.
#include <windows.h>

#include <string>
#include <vector>

#include "utils/Utils.Checking.h"
#include "utils/Utils.Error.h"
#include "utils/Utils.Smart.h"
#include "utils/Utils.StringBuffer.h"
#include "utils/Utils.Synchronize.h"

namespace Utils {

// The predefined root keys as template arguments: the HKEY values, sign-extended from 32 bits.
namespace RegRoot {
constexpr long ClassesRoot = static_cast<long>(0x80000000UL);
constexpr long CurrentUser = static_cast<long>(0x80000001UL);
constexpr long LocalMachine = static_cast<long>(0x80000002UL);
constexpr long Users = static_cast<long>(0x80000003UL);
constexpr long PerformanceData = static_cast<long>(0x80000004UL);
constexpr long CurrentConfig = static_cast<long>(0x80000005UL);
constexpr long PerformanceText = static_cast<long>(0x80000050UL);
constexpr long PerformanceNlsText = static_cast<long>(0x80000060UL);
}  // namespace RegRoot

template <long Root>
class Register : public virtual Smart::Base {
 public:
  struct _INFOVALUE {
    DWORD nType = 0;
    DWORD nSize = 0;
    unsigned __int64 nNameSize = 0x3FFF;
    _STRINGBUF<wchar_t> bufName{0x3FFF};
    std::vector<BYTE> vData;
  };

  Register(const std::wstring& sSubKey, const std::wstring& sClass, unsigned long options, unsigned long access);
  ~Register() override;
  Register(const Register&) = delete;
  Register& operator=(const Register&) = delete;

  void Reset();
  // True when the key was created, false when an existing key was opened.
  bool Create(const std::wstring& sSubKey, const std::wstring& sClass, unsigned long options, unsigned long access);
  // Reads the value (empty name: the key's default value) into the object's own record.
  _INFOVALUE& QueryValue(const std::wstring& sValueName);
  // The index-th 32-bit unit of the last value read. The caller holds `cs` across
  // QueryValue and this call.
  template <typename T>
  const T& _GetInt(unsigned __int64 index);
  HKEY GetPreDefinedKey() const;
  HKEY GetKey();
  void _Close(HKEY key);
  void Close();
  void SecurityCleanup();

  // Attempts of the size query that answers ERROR_MORE_DATA before the read gives up.
  static constexpr int nMaxSizeQueries = 16;

  HKEY hPreDefined = nullptr;
  HKEY hKey = nullptr;
  _INFOVALUE info;
  SECURITY_ATTRIBUTES* pSA = nullptr;
  SECURITY_ATTRIBUTES sa{};
  PACL pACL = nullptr;
  PSID pSID = nullptr;
  PSECURITY_DESCRIPTOR pSD = nullptr;
  Sync::Mutex mutex;
  mutable Sync::CriticalSection cs;

 private:
  static HKEY RootKey() { return reinterpret_cast<HKEY>(static_cast<LONG_PTR>(Root)); }
  void ResetInfo();
};

using RegisterHKLM = Register<RegRoot::LocalMachine>;

// ---------------------------------------------------------------------------------------------

template <long Root>
Register<Root>::Register(const std::wstring& sSubKey, const std::wstring& sClass, unsigned long options,
                         unsigned long access) {
  Reset();
  Create(sSubKey, sClass, options, access);
}

template <long Root>
Register<Root>::~Register() {
  try {
    Close();
  } catch (...) {
  }
  try {
    SecurityCleanup();
  } catch (...) {
  }
}

template <long Root>
void Register<Root>::Reset() {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  hPreDefined = RootKey();
  hKey = nullptr;
  pACL = nullptr;
  pSID = nullptr;
  pSD = nullptr;
  sa.nLength = sizeof(SECURITY_ATTRIBUTES);
  sa.lpSecurityDescriptor = nullptr;
  sa.bInheritHandle = FALSE;
  pSA = &sa;
  mutex.Create(L"Utils::Register", FALSE, INFINITE);
}

template <long Root>
bool Register<Root>::Create(const std::wstring& sSubKey, const std::wstring& sClass, unsigned long options,
                            unsigned long access) {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  const HKEY root = hPreDefined;
  if (root != HKEY_CURRENT_CONFIG && root != HKEY_CLASSES_ROOT && root != HKEY_CURRENT_USER &&
      root != HKEY_LOCAL_MACHINE && root != HKEY_USERS)
    SCRIVO_THROW(L"",
                 L"Ветвь реестра в парамтре шаблона класса указана неверно!\r\nВетвь реестра может быть одной из "
                 L"следующих: HKEY_CURRENT_CONFIG, HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, "
                 L"HKEY_USERS.",
                 false);
  if (sSubKey.empty())
    SCRIVO_THROW(L"", L"Параметр \"sSubKey\" не должен быть равен пустой строке.", false);

  Close();
  DWORD disposition = 0;
  HKEY created = nullptr;
  const LONG result = RegCreateKeyExW(GetKey(), sSubKey.c_str(), 0,
                                      sClass.empty() ? nullptr : const_cast<LPWSTR>(sClass.c_str()), options, access,
                                      pSA, &created, &disposition);
  if (result != ERROR_SUCCESS) throw Error::ReportW<long>(SCRIVO_PLACE(L""), L"Ключ не создан!", result);
  hKey = created;
  if (disposition == REG_CREATED_NEW_KEY) return true;
  if (disposition == REG_OPENED_EXISTING_KEY) return false;
  throw Error::ReportW<long>(SCRIVO_PLACE(L""), L"При создании ключа возвращён непредусмотренный идентификатор.",
                             0L);
}

template <long Root>
void Register<Root>::ResetInfo() {
  info.nType = 0;
  info.nSize = 0;
  info.nNameSize = 0x3FFF;
  info.vData.clear();
  info.bufName.vBuffer.assign(static_cast<size_t>(info.nNameSize), L'\0');
}

template <long Root>
typename Register<Root>::_INFOVALUE& Register<Root>::QueryValue(const std::wstring& sValueName) {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  const HKEY root = hPreDefined;
  if (root != HKEY_CURRENT_CONFIG && root != HKEY_CLASSES_ROOT && root != HKEY_CURRENT_USER &&
      root != HKEY_LOCAL_MACHINE && root != HKEY_PERFORMANCE_DATA && root != HKEY_PERFORMANCE_NLSTEXT &&
      root != HKEY_PERFORMANCE_TEXT && root != HKEY_USERS)
    SCRIVO_THROW(L"",
                 L"Ветвь реестра в парамтре шаблона класса указана неверно!\r\nВетвь реестра может быть одной из "
                 L"следующих: HKEY_CURRENT_CONFIG, HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, "
                 L"HKEY_PERFORMANCE_DATA, HKEY_PERFORMANCE_NLSTEXT, HKEY_PERFORMANCE_TEXT, HKEY_USERS.",
                 false);

  ResetInfo();
  const wchar_t* name = sValueName.empty() ? nullptr : sValueName.c_str();
  LONG result = ERROR_SUCCESS;
  for (int attempt = 1;; ++attempt) {
    result = RegQueryValueExW(GetKey(), name, nullptr, &info.nType, nullptr, &info.nSize);
    info.vData.resize(info.nSize);
    info.bufName.Zero();
    if (result == ERROR_SUCCESS) {
      result = RegQueryValueExW(GetKey(), name, nullptr, &info.nType, info.vData.data(), &info.nSize);
      break;
    }
    ++info.nSize;
    // Bounded: a root whose size query keeps answering ERROR_MORE_DATA is reported.
    if (result != ERROR_MORE_DATA || attempt >= nMaxSizeQueries) break;
  }

  if (result == ERROR_FILE_NOT_FOUND)
    throw Error::ReportW<long>(
        SCRIVO_PLACE(L""),
        L"Значение реестра (" + sValueName + L"), определяемое параметром sValueName, не существует!", result);
  if (result != ERROR_SUCCESS) throw Error::ReportW<long>(SCRIVO_PLACE(L""), L"Свойства ключа не получены!", result);
  return info;
}

template <long Root>
template <typename T>
const T& Register<Root>::_GetInt(unsigned __int64 index) {
  static_assert(sizeof(T) == 4, "32-bit units only");
  Checking::CountDirect<unsigned __int64, unsigned __int64, int>(SCRIVO_WHERE, info.vData.size() / 4, index, 1);
  if (info.nType != REG_DWORD && info.nType != REG_DWORD_BIG_ENDIAN && info.nType != REG_QWORD)
    SCRIVO_THROW(L"", L"Тип данных строка!\r\nПопытка чтения строковых данных методом для целых чисел.", false);
  return *reinterpret_cast<const T*>(info.vData.data() + index * 4);
}

template <long Root>
HKEY Register<Root>::GetPreDefinedKey() const {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  if (!hPreDefined) SCRIVO_THROW(L"", L"Отсутствует предопределённый дескриптор ключа!", false);
  return hPreDefined;
}

template <long Root>
HKEY Register<Root>::GetKey() {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  return hKey ? hKey : GetPreDefinedKey();
}

template <long Root>
void Register<Root>::_Close(HKEY key) {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  if (!key) return;
  const LONG result = RegCloseKey(key);
  if (result != ERROR_SUCCESS)
    throw Error::ReportW<long>(SCRIVO_PLACE(L""), L"Системный дескриптор ключа не закрыт!", result);
}

template <long Root>
void Register<Root>::Close() {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  _Close(hKey);
  hKey = nullptr;
}

template <long Root>
void Register<Root>::SecurityCleanup() {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  if (pACL) {
    SetLastError(0);
    if (LocalFree(pACL)) SCRIVO_THROW(L"", L"Память по указателю pACL не освобождена!", true);
    pACL = nullptr;
  }
  if (pSID) {
    SetLastError(0);
    if (FreeSid(pSID)) SCRIVO_THROW(L"", L"Память по указателю pSID не освобождена!", true);
    pSID = nullptr;
  }
  if (pSD) {
    SetLastError(0);
    if (LocalFree(pSD)) SCRIVO_THROW(L"", L"Память по указателю pSD не освобождена!", true);
    pSD = nullptr;
  }
}

}  // namespace Utils
