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

// Where a file is: its index on its volume, and the volume's serial number. The index is a cheap query
// (FileInternalInformation); under Wine the serial costs about a millisecond a query and is left out:
// there a path names the file only where its last name holds it (HeldByLastName), which puts it on the
// file's own volume.
struct FileId {
  LONGLONG index = 0;
  DWORD volume = 0;
  bool Of(HANDLE handle) {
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
  bool operator==(const FileId& other) const { return index == other.index && volume == other.volume; }
};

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

// Whether a path names the file of `id` by a last name that is no link (a reparse point that stands for
// another name, as a symbolic link or a junction): a rename there replaces that very file. Wine opens
// the target of a Unix symbolic link even as a link and reports no link: there the last name must hold
// the file itself (HeldByLastName).
bool NamesFile(const std::wstring& path, const FileId& id) {
  if (path.empty()) return false;
  HANDLE handle = OpenBare(path, true);
  if (handle == INVALID_HANDLE_VALUE) return false;
  FileId found;
  FILE_ATTRIBUTE_TAG_INFO tag;
  const bool names =
      found.Of(handle) && found == id &&
      GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof(tag)) &&
      !((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(tag.ReparseTag)) &&
      (!Utils::FileHdd::UnderWine() || HeldByLastName(handle, path));
  CloseHandle(handle);
  return names;
}

// The first of the paths that names the file open on `handle`: its final path (normalized, then as
// opened), then `given`. Empty when none does.
std::wstring NameOf(HANDLE handle, const std::wstring& given) {
  FileId id;
  if (!id.Of(handle)) return L"";
  for (const std::wstring& path :
       {FinalPath(handle, FILE_NAME_NORMALIZED), FinalPath(handle, FILE_NAME_OPENED), given})
    if (NamesFile(path, id)) return path;
  return L"";
}

}  // namespace

std::wstring NewFileName(const std::wstring& name) {
  Utils::Smart::Pointer<Utils::Hash::CRC64_ECMA> crc = Utils::Smart::Pointer<Utils::Hash::CRC64_ECMA>::Instance();
  std::wstring hash = crc.pObject->EvaluateHexW<std::wstring>(name);
  hash.insert(0, 16 - hash.size(), L'0');
  return L"~" + hash + kSaveEnding;
}

SavePaths::SavePaths(HANDLE handle, const std::wstring& opened) {
  FILE_STANDARD_INFO info;
  if (!GetFileInformationByHandleEx(handle, FileStandardInfo, &info, sizeof(info))) return;
  links = info.NumberOfLinks;
  const std::wstring given = LongForm(opened);
  if (links > 0 && !info.DeletePending) {
    target = NameOf(handle, given);
  } else {
    HANDLE now = OpenBare(given, false);
    if (now == INVALID_HANDLE_VALUE) {
      if (Utils::FileHdd::Missing(given)) target = given;
    } else {
      target = NameOf(now, given);
      CloseHandle(now);
    }
  }
  if (target.empty()) return;
  const size_t cut = target.rfind(L'\\') + 1;
  temp = target.substr(0, cut) + NewFileName(target.substr(cut));
}

void SavePaths::RemoveLeftovers(const std::wstring& opened) const {
  for (const std::wstring& path : {temp, opened + kSaveEnding}) {
    if (path.empty()) continue;
    HANDLE left = CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (left != INVALID_HANDLE_VALUE) CloseHandle(left);
  }
}

void Discard(HANDLE handle) {
  FILE_DISPOSITION_INFO gone = {TRUE};
  SetFileInformationByHandle(handle, FileDispositionInfo, &gone, sizeof(gone));
  CloseHandle(handle);
}

bool RenameOver(HANDLE handle, const std::wstring& to) {
  const size_t size = sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t);  // with a closing NUL
  std::vector<char> buffer(size, 0);
  FILE_RENAME_INFO* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, to.c_str(), info->FileNameLength);
  return SetFileInformationByHandle(handle, FileRenameInfo, info, static_cast<DWORD>(size));
}

}  // namespace MT
