/*
 * Asks the system for the path of a known folder and for the version record of the running system.
 * Both turn a failure into an exception with a report: the folder query gives its own hint for two
 * typical codes and the code in hexadecimal for all others. A folder path that is found is
 * returned with a trailing backslash.
 */
#include "utils/Utils.Info.h"

#include <shlobj.h>

#include <cstdio>

#include "utils/Utils.Error.h"

namespace Utils {
namespace KnownFolder {

// The result is built before the checks, because the system buffer is freed at once.
std::wstring GetEx(const GUID& id, unsigned long flags) {
  std::wstring result;
  PWSTR path = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(id, flags, nullptr, &path);
  if (SUCCEEDED(hr) && path) result = path;
  // The system may hand back a buffer even when it fails: free it in every case.
  CoTaskMemFree(path);

  if (hr == E_FAIL)
    SCRIVO_THROW(L"[f]",
                 L"Возможно, параметр KNOWNFOLDERID не имеет пути (например, папка помечена как "
                 L"KF_CATEGORY_VIRTUAL).",
                 false);
  if (hr == E_INVALIDARG)
    SCRIVO_THROW(L"[f]",
                 L"Возможно, параметр KNOWNFOLDERID отсутствует в системе.\r\nНе все KNOWNFOLDERID значения "
                 L"присутствуют на всех системах.\r\nИспользуйте IKnownFolderManager::GetFolderIds, чтобы "
                 L"получить набор KNOWNFOLDERID значения для существующей системы.",
                 false);
  if (FAILED(hr) || !path) {
    wchar_t code[16];
    // The result code as eight hexadecimal digits, for example 0x80070002.
    swprintf(code, 16, L"0x%08lX", static_cast<unsigned long>(hr));
    throw Error::ReportW<long>(SCRIVO_PLACE(L"[f]"),
                               std::wstring(L"Путь к известной папке не получен.\r\nКод результата: ") + code + L".",
                               static_cast<long>(hr));
  }
  // Ends with a backslash so that a file name can be appended directly.
  return result + L"\\";
}

}  // namespace KnownFolder

namespace InfoOS {

OSVERSIONINFOEXW VersionInfo() {
  OSVERSIONINFOEXW info;
  ZeroMemory(&info, sizeof(info));
  // The size field tells the system which record it was given; here it is the extended record,
  // passed under the basic type.
  info.dwOSVersionInfoSize = sizeof(info);
  SetLastError(0);
  if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)))
    SCRIVO_THROW(L"[f]", L"Информация о версии текущей операционной системы не получена.", true);
  return info;
}

}  // namespace InfoOS
}  // namespace Utils
