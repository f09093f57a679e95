#include "mt/MT.SaveTarget.h"

#include <winternl.h>

#include <cstring>
#include <vector>

#include "utils/Utils.FileHdd.h"
#include "utils/Utils.Hash.h"
#include "utils/Utils.Smart.h"

namespace MT {

namespace {

// The ending of the file that Close writes beside the document's file and then puts in its place.
constexpr const wchar_t* kSaveEnding = L".scrivo-tmp";

// A handle with no access rights on the file of a path, sharing everything; `asLink`: a link at the last
// name is opened as itself. Invalid when there is no such file.
HANDLE OpenBare(const std::wstring& path, bool asLink) {
  return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | (asLink ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
}

// The name of an open file's object ("\??\X:\..." under Wine) in the long form "\\?\..."; empty when
// it is none of that form.
std::wstring ObjectPath(HANDLE handle) {
  using Query = NTSTATUS(NTAPI*)(HANDLE, OBJECT_INFORMATION_CLASS, PVOID, ULONG, PULONG);
  const auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryObject")));
  std::vector<char> buffer(sizeof(OBJECT_NAME_INFORMATION) + 0x10000);
  ULONG got = 0;
  if (!query || query(handle, ObjectNameInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &got) != 0)
    return L"";
  const UNICODE_STRING& name = reinterpret_cast<const OBJECT_NAME_INFORMATION*>(buffer.data())->Name;
  std::wstring path(name.Buffer, name.Length / sizeof(wchar_t));
  if (path.compare(0, 4, L"\\??\\") != 0) return L"";
  path[1] = L'\\';
  return path;
}

// The final path of an open file in the long form "\\?\..."; empty when the system does not tell it.
// Wine's GetFinalPathNameByHandleW tells none past about 260 characters; its object name does.
std::wstring FinalPath(HANDLE handle, DWORD form) {
  std::wstring path(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(handle, &path[0], static_cast<DWORD>(path.size()), form);
  if (n >= path.size()) {
    path.assign(n, L'\0');
    n = GetFinalPathNameByHandleW(handle, &path[0], n, form);
  }
  if (n && n < path.size()) return path.substr(0, n);
  return Utils::FileHdd::UnderWine() ? ObjectPath(handle) : L"";
}

// A path made full, in the long form "\\?\..." that takes any name the file system does.
std::wstring LongForm(const std::wstring& path) {
  const std::wstring full = Utils::FileHdd::FullPath(path);
  if (full.empty()) return path;
  if (full.compare(0, 4, L"\\\\?\\") == 0) return full;
  if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// Whether the file open on `handle` by `path` is the one that the last name of `path` holds in its
// folder: the file's final path is that name in the folder's final path.
bool HeldByLastName(HANDLE handle, const std::wstring& path) {
  const size_t cut = path.rfind(L'\\') + 1;
  HANDLE folder = OpenBare(path.substr(0, cut), false);
  if (folder == INVALID_HANDLE_VALUE) return false;
  std::wstring expected = FinalPath(folder, FILE_NAME_NORMALIZED);
  CloseHandle(folder);
  const std::wstring final = FinalPath(handle, FILE_NAME_NORMALIZED);
  if (expected.empty() || final.empty()) return false;
  if (expected.back() != L'\\') expected += L'\\';
  expected += path.substr(cut);
  return CompareStringOrdinal(final.data(), static_cast<int>(final.size()), expected.data(),
                              static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
}

// The file of a path, opened with no access rights and as itself where it is a link; invalid when none.
// `same`: whether it is the file of `id`.
HANDLE OpenAsId(const std::wstring& path, const FileId& id, bool* same) {
  *same = false;
  if (path.empty()) return INVALID_HANDLE_VALUE;
  HANDLE handle = OpenBare(path, true);
  FileId found;
  *same = handle != INVALID_HANDLE_VALUE && found.Of(handle) && found == id;
  return handle;
}

// Whether a path (a link at its last name opened as itself) leads to the file of `id`.
bool LeadsTo(const std::wstring& path, const FileId& id) {
  bool same = false;
  HANDLE handle = OpenAsId(path, id, &same);
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  return same;
}

// Whether the file open on `handle` (as itself where it is a link) by `path` is held by the last name of
// `path` itself, which is no link (a reparse point that stands for another name, as a symbolic link or a
// junction). Wine opens the target of a Unix symbolic link even as a link and reports no link: there the
// last name must hold the file itself (HeldByLastName).
bool HeldAsItself(HANDLE handle, const std::wstring& path) {
  FILE_ATTRIBUTE_TAG_INFO tag;
  return GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof(tag)) &&
         !((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(tag.ReparseTag)) &&
         (!Utils::FileHdd::UnderWine() || HeldByLastName(handle, path));
}

// Whether a path names the file of `id` by a last name that is no link: a rename there replaces that
// very file.
bool NamesFile(const std::wstring& path, const FileId& id) {
  bool same = false;
  HANDLE handle = OpenAsId(path, id, &same);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool names = same && HeldAsItself(handle, path);
  CloseHandle(handle);
  return names;
}

// The first of the paths that names the file `id` open on `handle`: its final path (normalized, then
// as opened), then `given`. Empty when none does.
std::wstring NameOf(HANDLE handle, const FileId& id, const std::wstring& given) {
  for (const std::wstring& path :
       {FinalPath(handle, FILE_NAME_NORMALIZED), FinalPath(handle, FILE_NAME_OPENED), given})
    if (NamesFile(path, id)) return path;
  return L"";
}

// Removes a file through its own handle (opened with DELETE access) and closes it.
void Discard(HANDLE handle) {
  FILE_DISPOSITION_INFO gone = {TRUE};
  SetFileInformationByHandle(handle, FileDispositionInfo, &gone, sizeof(gone));
  CloseHandle(handle);
}

// Marks the file open on `handle` as written by a live Close: a lock of its byte 2^62, which no read or
// write of the file meets. Under Wine it is a Unix lock as well, which binds the other wineservers.
bool Mark(HANDLE handle) {
  OVERLAPPED at = {};
  at.OffsetHigh = 0x40000000;
  return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != FALSE;
}

// Whether the file open on `handle` (as itself where it is a link) by a new file's name may be what a
// Close left there: a plain file of that one name, held by that name itself, neither the document's
// file nor the one the save replaces.
bool Plain(HANDLE handle, const std::wstring& path, const SavePaths& paths) {
  FILE_STANDARD_INFO standard;
  FileId id;
  return GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof(standard)) &&
         standard.NumberOfLinks == 1 && !standard.Directory && HeldAsItself(handle, path) && id.Of(handle) &&
         !(id == paths.document) && !LeadsTo(paths.target, id);
}

// What a new file's name holds once a file found there is looked at: nothing (now), a file another
// Close (or another program) holds or marks, a file that no Close left there (a link, a file of more
// names than one, the document's), or something else (a folder, a file this process may not open;
// the system's error is the last error).
enum class Found { kNothing, kLive, kForeign, kOther };

// Removes the file of a new file's name where a Close ended part-way left it: where it is a plain file
// (Plain) that can be held unshared and marked, through that very handle. Anything else is left alone.
Found RemoveIfLeft(const std::wstring& path, const SavePaths& paths) {
  HANDLE left = CreateFileW(path.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  DWORD error = GetLastError();
  if (left == INVALID_HANDLE_VALUE)
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Found::kNothing
           : error == ERROR_SHARING_VIOLATION                          ? Found::kLive
                                                                       : Found::kOther;
  if (!Plain(left, path, paths)) {
    CloseHandle(left);
    return Found::kForeign;
  }
  if (Mark(left)) {
    Discard(left);
    return Found::kNothing;
  }
  error = GetLastError();
  CloseHandle(left);
  SetLastError(error);
  return error == ERROR_LOCK_VIOLATION ? Found::kLive : Found::kOther;
}

// Renames the file open on `handle` (with DELETE access) to `to`, over a file found there.
bool Rename(HANDLE handle, const std::wstring& to) {
  const size_t size = sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t);  // with a closing NUL
  std::vector<char> buffer(size, 0);
  FILE_RENAME_INFO* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, to.c_str(), info->FileNameLength);
  return SetFileInformationByHandle(handle, FileRenameInfo, info, static_cast<DWORD>(size));
}

}  // namespace

bool FileId::Of(HANDLE handle) {
  using Query = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);
  static const auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
  IO_STATUS_BLOCK status;
  LARGE_INTEGER number;
  if (!query || query(handle, &status, &number, sizeof(number), FileInternalInformation) != 0) return false;
  index = number.QuadPart;
  if (Utils::FileHdd::UnderWine()) return true;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  volume = info.dwVolumeSerialNumber;
  return true;
}

std::wstring NewFileName(const std::wstring& name, int slot) {
  Utils::Smart::Pointer<Utils::Hash::CRC64_ECMA> crc = Utils::Smart::Pointer<Utils::Hash::CRC64_ECMA>::Instance();
  std::wstring hash = crc.pObject->EvaluateHexW<std::wstring>(name);
  hash.insert(0, 16 - hash.size(), L'0');
  return L"~" + hash + (slot ? L"." + std::to_wstring(slot) : L"") + kSaveEnding;
}

SavePaths::SavePaths(HANDLE handle, const std::wstring& opened) {
  FILE_STANDARD_INFO info;
  if (!GetFileInformationByHandleEx(handle, FileStandardInfo, &info, sizeof(info))) return;
  links = info.NumberOfLinks;
  named = links > 0 && !info.DeletePending;
  const bool known = document.Of(handle);
  const std::wstring given = LongForm(opened);
  if (named) {
    if (known) target = NameOf(handle, document, given);
  } else {
    HANDLE now = OpenBare(given, false);
    if (now == INVALID_HANDLE_VALUE) {
      if (Utils::FileHdd::Missing(given)) target = given;
    } else {
      FileId found;
      if (found.Of(now)) target = NameOf(now, found, given);
      CloseHandle(now);
    }
  }
}

std::wstring SavePaths::NewFilePath(int slot) const {
  if (target.empty()) return L"";
  const size_t cut = target.rfind(L'\\') + 1;
  return target.substr(0, cut) + NewFileName(target.substr(cut), slot);
}

void SavePaths::RemoveLeftovers(const std::wstring& opened) const {
  for (int slot = 0; slot < kNewFileSlots && !target.empty(); ++slot) RemoveIfLeft(NewFilePath(slot), *this);
  RemoveIfLeft(opened + kSaveEnding, *this);
}

NewFile::NewFile(const SavePaths& paths, DWORD access, SECURITY_ATTRIBUTES* security, DWORD attributes) {
  for (int slot = 0; slot < kNewFileSlots; ++slot) {
    path = paths.NewFilePath(slot);
    // A second try only after a leftover was removed from the name.
    for (int attempt = 0; attempt < 2; ++attempt) {
      handle = CreateFileW(path.c_str(), access, 0, security, CREATE_NEW, attributes, nullptr);
      if (handle == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return;
        const Found found = RemoveIfLeft(path, paths);
        if (found == Found::kLive || found == Found::kForeign) break;
        if (found == Found::kOther) {
          error = GetLastError();
          return;
        }
        continue;
      }
      if (Mark(handle)) {
        // Another Close removes a file under a new file's name only once it has taken its mark: one
        // that removed this file before this mark leaves it without a name.
        FILE_STANDARD_INFO info;
        if (GetFileInformationByHandleEx(handle, FileStandardInfo, &info, sizeof(info)) && info.NumberOfLinks > 0 &&
            !info.DeletePending && id_.Of(handle)) {
          error = 0;
          return;
        }
      } else if (GetLastError() != ERROR_LOCK_VIOLATION) {
        error = GetLastError();  // no locks on this file system: no mark
        Discard();
        return;
      }
      // Another Close took this file for an ended one's and removes it; its name may be that Close's
      // own new file by now, so it is left as it is.
      CloseHandle(handle);
      handle = INVALID_HANDLE_VALUE;
      break;
    }
  }
  taken = true;
  path = paths.NewFilePath(0);
}

NewFile::~NewFile() {
  if (Made()) CloseHandle(handle);
}

bool NewFile::Named() const { return LeadsTo(path, id_); }

void NewFile::Discard() {
  MT::Discard(handle);
  handle = INVALID_HANDLE_VALUE;
}

bool NewFile::RenameOver(const std::wstring& target) {
  if (!Rename(handle, target)) return false;
  CloseHandle(handle);
  handle = INVALID_HANDLE_VALUE;
  return true;
}

bool MakeFolders(const std::wstring& path) {
  std::vector<std::wstring> missing;  // deepest first
  for (size_t cut = path.rfind(L'\\'); cut != std::wstring::npos && cut > 0; cut = path.rfind(L'\\', cut - 1)) {
    const std::wstring folder = path.substr(0, cut);
    if (!Utils::FileHdd::Missing(folder)) break;
    missing.push_back(folder);
  }
  for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder)
    if (!CreateDirectoryW(folder->c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  return true;
}

}  // namespace MT
