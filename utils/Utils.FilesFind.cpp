/*
 * Lists the entries of a folder or a name pattern through the system search, and tells whether a
 * path is a folder, a file or nothing. GetList gathers entries whose attributes share a bit with
 * the mask. It closes the search before judging it, and fails as a whole when the listing stops
 * early. The static forms use a temporary instance, and GetListHdd keeps only folders.
 */
#include "utils/Utils.FilesFind.h"

#include "utils/Utils.Error.h"
#include "utils/Utils.Strings.h"

namespace Utils {

namespace {

// A folder path finds the folder itself.
std::wstring Pattern(const std::wstring& path) { return String::Path::TrimEndSeparatorW(path); }

}  // namespace

// Takes and releases the lock only; nothing else is set up.
FilesFind::FilesFind() { Sync::Lock<Sync::CriticalSection> lock(cs); }

FilesFind::~FilesFind() { Sync::Lock<Sync::CriticalSection> lock(cs); }

unsigned __int64 FilesFind::GetList(const std::wstring& path, unsigned short mask,
                                    std::vector<WIN32_FIND_DATAW>& list) {
  list.clear();
  const std::wstring folder = String::Path::TrimNameFileCW(path, 1, L'\\');
  // The folder holding the path must exist before the search starts.
  String::Path::Has(folder, false);

  WIN32_FIND_DATAW record;
  ZeroMemory(&record, sizeof(record));
  SetLastError(0);
  HANDLE search = FindFirstFileW(Pattern(path).c_str(), &record);
  if (search == INVALID_HANDLE_VALUE || search == nullptr)
    SCRIVO_THROW(L"", L"Не получен системный дескриптор поиска для пути:\n\"" + path + L"\"", true);

  DWORD failure = ERROR_SUCCESS;
  for (;;) {
    const std::wstring name = record.cFileName;
    // The "." and ".." entries are always left out, whatever the mask.
    if (name != L"." && name != L".." && (record.dwFileAttributes & mask) != 0) list.push_back(record);
    SetLastError(0);
    if (!FindNextFileW(search, &record)) {
      failure = GetLastError();
      break;
    }
  }

  SetLastError(0);
  if (!FindClose(search)) SCRIVO_THROW(L"", L"Системный дескриптор поиска локальных файлов не закрыт.", true);
  // A listing cut short by anything but its end is no list.
  if (failure != ERROR_NO_MORE_FILES) {
    list.clear();
    SetLastError(failure);
    SCRIVO_THROW(L"", L"Список элементов получен не полностью для пути:\n\"" + path + L"\"", true);
  }
  return list.size();
}

unsigned short FilesFind::Status(const std::wstring& path) {
  WIN32_FIND_DATAW record;
  ZeroMemory(&record, sizeof(record));
  SetLastError(0);
  HANDLE search = FindFirstFileW(Pattern(path).c_str(), &record);
  // A failed search, whatever its reason, counts as nothing found.
  if (search == INVALID_HANDLE_VALUE || search == nullptr) return 0;
  SetLastError(0);
  if (!FindClose(search)) SCRIVO_THROW(L"", L"Системный дескриптор поиска локальных файлов не закрыт.", true);
  return (record.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 2;
}

unsigned __int64 FilesFind::GetListHdd(const std::wstring& path, std::vector<WIN32_FIND_DATAW>& list) {
  FilesFind find;
  // The mask FILE_ATTRIBUTE_DIRECTORY keeps only folders.
  return find.GetList(path, FILE_ATTRIBUTE_DIRECTORY, list);
}

unsigned short FilesFind::StatusHdd(const std::wstring& path) {
  FilesFind find;
  return find.Status(path);
}

}  // namespace Utils
