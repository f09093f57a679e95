#include "mt/MT.Tavrin.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "utils/Utils.CodingStr.h"
#include "utils/Utils.Error.h"
#include "utils/Utils.FileDacl.h"
#include "utils/Utils.FileScan.h"
#include "utils/Utils.Hash.h"
#include "utils/Utils.StringBuffer.h"
#include "utils/Utils.Strings.h"

namespace MT {

namespace {
using CsLock = Utils::Sync::Lock<Utils::Sync::CriticalSection>;
// Warnings that do not stop the operation close themselves, as the document checks' do.
constexpr UINT kWarningType = 0x52040;
constexpr DWORD kWarningTimeout = 20000;
}

Tavrin::Tavrin() : Tavrin(PathEnvironment::System()) {}

Tavrin::Tavrin(PathEnvironment environment) : path(std::move(environment)) {
  path.Init();
  nCoding = -1;
}

// Members go in reverse order: the file closed unwritten, then the keeper of the mutex told to let
// it go (not waited for: this may run under the loader lock).
Tavrin::~Tavrin() = default;

std::wstring Tavrin::MutexName(const std::wstring& resolved) {
  Utils::Smart::Pointer<Utils::Hash::CRC64_ECMA> crc = Utils::Smart::Pointer<Utils::Hash::CRC64_ECMA>::Instance();
  return std::wstring(kMutexPrefix) + crc.pObject->EvaluateHexW<std::wstring>(resolved);
}

std::wstring Tavrin::ResolvePath(const std::wstring& name) {
  const size_t colon = name.find(L":\\");
  if (colon == 1) return name;
  if (name.compare(0, 4, L"\\\\?\\") == 0 && colon == 5) return name;
  return Utils::String::Path::UniteW(path.GetFilesDirectory(), name, L'\\');
}

void Tavrin::CloseFile() {
  void* h = file.hFile;
  file.hFile = nullptr;
  file._Close(h);
}

void Tavrin::Drop() {
  // The mutex goes first, so one Close of the next document lets the file go for everyone.
  mutex.Release();
  bLoaded = false;
  bAnsi = false;
  CloseFile();
}

void Tavrin::CheckStorable(const std::wstring& text) {
  if (!bAnsi) return;
  const size_t at = Utils::CodingStr::FirstUnmapped(text);
  if (at != std::wstring::npos)
    SCRIVO_THROW(L"[d]",
                 L"Документ хранится в кодовой странице ANSI, которая не может передать этот текст; "
                 L"документ не изменён.\r\n" +
                     Utils::CodingStr::UnmappedMessage(text, at),
                 false);
}

void Tavrin::ReportDropped(const std::wstring& path) {
  const std::wstring text = SCRIVO_REPORT(L"[w]",
                                          L"Изменения документа не сохранены в файл:\r\n\"" + path +
                                              L"\"\r\nОткрывается другой INI-файл, а изменения попадают в "
                                              L"файл только при закрытии INI-файла.",
                                          false);
  Utils::MessageBoxTimeoutW(text.c_str(), L"MT::Tavrin::Open", kWarningType, kWarningTimeout);
}

// The bytes Close writes for a text, handed out part by part without a copy of the whole text:
// the FF FE mark and the text as UTF-16LE; an ANSI text of ASCII alone narrowed into a small buffer
// as it goes; any other ANSI text as converted.
class SavedBytes {
 public:
  SavedBytes(const std::wstring& text, bool wide, bool ascii, const std::string& ansi)
      : text_(text), ansi_(ansi), wide_(wide), ascii_(ascii) {}

  unsigned __int64 Size() const {
    return wide_ ? 2 + text_.size() * sizeof(wchar_t) : ascii_ ? text_.size() : ansi_.size();
  }
  // Calls take(const void* bytes, size_t count) for each part of the bytes in [from, to), in order.
  template <typename F>
  void Range(unsigned __int64 from, unsigned __int64 to, F&& take) const {
    unsigned __int64 at = 0;
    Each([&](const void* data, size_t n) {
      const unsigned __int64 begin = std::max(at, from), end = std::min(at + n, to);
      if (begin < end) take(static_cast<const char*>(data) + (begin - at), static_cast<size_t>(end - begin));
      at += n;
    });
  }
  // Calls take(const void* bytes, size_t count) for each part, in order.
  template <typename F>
  void Each(F&& take) const {
    if (wide_) {
      static const char mark[2] = {'\xFF', '\xFE'};
      take(mark, sizeof(mark));
      take(text_.data(), text_.size() * sizeof(wchar_t));
    } else if (ascii_) {
      // 64 KB: a larger buffer costs more in fresh pages than it saves in calls.
      std::string part(std::min<size_t>(text_.size(), 1 << 16), '\0');
      for (size_t at = 0; at < text_.size(); at += part.size()) {
        const size_t n = std::min(part.size(), text_.size() - at);
        Utils::FileScan::NarrowAscii(text_.data() + at, n, &part[0]);
        take(part.data(), n);
      }
    } else {
      take(ansi_.data(), ansi_.size());
    }
  }

 private:
  const std::wstring& text_;
  const std::string& ansi_;
  bool wide_, ascii_;
};

namespace {

bool IsMissing(const std::wstring& path) {
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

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
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  std::wstring full(n, L'\0');
  const DWORD got = n ? GetFullPathNameW(path.c_str(), n, &full[0], nullptr) : 0;
  if (!got || got >= n) return path;
  full.resize(got);
  if (full.compare(0, 4, L"\\\\?\\") == 0) return full;
  if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// Where a file is: its volume and its index there.
struct FileId {
  DWORD volume = 0, high = 0, low = 0;
  bool Of(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) return false;
    volume = info.dwVolumeSerialNumber;
    high = info.nFileIndexHigh;
    low = info.nFileIndexLow;
    return true;
  }
  bool operator==(const FileId& other) const {
    return volume == other.volume && high == other.high && low == other.low;
  }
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

// Where Close saves through a new file: `target`, the path the new file replaces, and `temp`, the new
// file beside it. The open file is saved at the path that names it (NameOf); one that lost its name
// (another program removed it, or renamed another file over it) at the path it was opened by, over the
// file found there now (through a link, at its target) or as a new file. Both are empty where none
// passes.
struct SavePaths {
  SavePaths(HANDLE handle, const std::wstring& opened) {
    FILE_STANDARD_INFO info;
    if (!GetFileInformationByHandleEx(handle, FileStandardInfo, &info, sizeof(info))) return;
    links = info.NumberOfLinks;
    const std::wstring given = LongForm(opened);
    if (links > 0 && !info.DeletePending) {
      target = NameOf(handle, given);
    } else {
      HANDLE now = OpenBare(given, false);
      if (now == INVALID_HANDLE_VALUE) {
        if (IsMissing(given)) target = given;
      } else {
        target = NameOf(now, given);
        CloseHandle(now);
      }
    }
    if (target.empty()) return;
    const size_t cut = target.rfind(L'\\') + 1;
    temp = target.substr(0, cut) + Tavrin::NewFileName(target.substr(cut));
  }
  // Removes what a Close ended part-way left: the new file, and the one that earlier versions wrote
  // beside `opened` under its name with ".scrivo-tmp" added; each only where nobody holds it (another
  // Close may still be writing it).
  void RemoveLeftovers(const std::wstring& opened) const {
    for (const std::wstring& path : {temp, opened + kSaveEnding}) {
      if (path.empty()) continue;
      HANDLE left = CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
      if (left != INVALID_HANDLE_VALUE) CloseHandle(left);
    }
  }

  std::wstring target, temp;
  DWORD links = 0;  // the open file's names
};

// Removes the new file through its own handle and closes it.
void Discard(HANDLE handle) {
  FILE_DISPOSITION_INFO gone = {TRUE};
  SetFileInformationByHandle(handle, FileDispositionInfo, &gone, sizeof(gone));
  CloseHandle(handle);
}

// Renames the file open on `handle` (with DELETE access) to `to`, over a file found there.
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

// The attributes of the document's file that the file taking its place is created with.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Whether the open file holds exactly these bytes.
bool Holds(Utils::FileHdd& file, const SavedBytes& bytes) {
  if (file._Size64(file.hFile) != bytes.Size()) return false;
  file._SetPointer(file.hFile, FILE_BEGIN, 0);
  std::string block;
  bool same = true;
  bytes.Each([&](const void* data, size_t n) {
    for (const char* p = static_cast<const char*>(data); same && n > 0;) {
      const size_t k = std::min<size_t>(n, 1 << 20);
      block.resize(k);
      file._Read(file.hFile, &block[0], k);
      same = std::memcmp(block.data(), p, k) == 0;
      p += k;
      n -= k;
    }
  });
  return same;
}

// What is true of the file after a failed Close.
enum class FileLeft { kUnchanged, kRestored, kDamaged };

// The report of a failed Close: the failure's own report, then what is true of the file and that the
// document stays open for the next Close.
std::wstring FailedClose(const std::wstring& report, FileLeft left, const std::wstring& path) {
  static const wchar_t* const states[] = {L"Файл не изменён", L"Файл восстановлен как был",
                                          L"Файл не восстановлен и может быть повреждён"};
  return report + L"\r\nДокумент не записан. " + states[static_cast<int>(left)] +
         L", документ остаётся открытым, и следующее закрытие INI-файла запишет его снова:\r\n\"" + path +
         L"\"\r\n";
}

// Runs a step of Close that leaves the file as it is: its report ends with the file unchanged.
template <typename F>
auto Unchanging(Utils::FileHdd& file, F&& step) -> decltype(step()) {
  try {
    return step();
  } catch (const std::wstring& report) {
    throw FailedClose(report, FileLeft::kUnchanged, file.GetPath());
  }
}

// After a failed write in place: writes back the kept old bytes up to where the writes over them came
// (none when `overwritten` is false) and gives the file its old length; false when that fails too.
bool Restore(Utils::FileHdd& file, const std::string& kept, bool overwritten, unsigned __int64 old) {
  try {
    if (overwritten) {
      const unsigned __int64 reached = static_cast<unsigned __int64>(file._SetPointer(file.hFile, FILE_CURRENT, 0));
      file._SetPointer(file.hFile, FILE_BEGIN, 0);
      file._Write(file.hFile, kept.data(), std::min<unsigned __int64>(reached, kept.size()));
    }
    if (file._Size64(file.hFile) != old) {
      file._SetPointer(file.hFile, FILE_BEGIN, static_cast<__int64>(old));
      file.SetEndPhysical(file.hFile);
    }
    return true;
  } catch (const std::wstring&) {
    return false;
  }
}

// Writes the bytes over the open file from its start and gives it their length. The old bytes that
// the write goes over are read first, then what lies past the file's end is written (a disk that has
// no room for it fails before an old byte changes), then the rest over the file, and a longer file is
// cut. A failure on the way writes the old bytes back and gives the file its old length; the report
// says what is true of the file.
void WriteInPlace(Utils::FileHdd& file, const SavedBytes& bytes) {
  const unsigned __int64 old = Unchanging(file, [&] { return file._Size64(file.hFile); });
  const unsigned __int64 size = bytes.Size();
  const auto write = [&](const void* data, size_t n) { file._Write(file.hFile, data, n); };
  std::string kept;
  bool overwritten = false;
  try {
    kept.resize(static_cast<size_t>(std::min(old, size)));
    file._SetPointer(file.hFile, FILE_BEGIN, 0);
    file._Read(file.hFile, &kept[0], kept.size());
    if (size > old) {
      file._SetPointer(file.hFile, FILE_BEGIN, static_cast<__int64>(old));
      bytes.Range(old, size, write);
    }
    file._SetPointer(file.hFile, FILE_BEGIN, 0);
    overwritten = true;
    bytes.Range(0, kept.size(), write);
    if (size < old) file.SetEndPhysical(file.hFile);
  } catch (const std::wstring& report) {
    const bool restored = Restore(file, kept, overwritten, old);
    throw FailedClose(report,
                      !restored ? FileLeft::kDamaged : overwritten ? FileLeft::kRestored : FileLeft::kUnchanged,
                      file.GetPath());
  }
}

// What an Open may create on disk: the file when it is missing and the folders missing above it.
// Undo takes away the file (once `fileCreated`) and then each of those folders that is still empty.
struct NewOnDisk {
  explicit NewOnDisk(const std::wstring& path) {
    DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    std::wstring full(n, L'\0');
    n = n ? GetFullPathNameW(path.c_str(), n, &full[0], nullptr) : 0;
    full = n ? full.substr(0, n) : path;
    fileMissing = IsMissing(full);
    if (!fileMissing) return;
    file = full;
    for (size_t cut = full.rfind(L'\\'); cut != std::wstring::npos && cut > 0; cut = full.rfind(L'\\', cut - 1)) {
      const std::wstring folder = full.substr(0, cut);
      if (!IsMissing(folder)) break;
      folders.push_back(folder);
    }
  }
  void Undo() const {
    if (fileCreated) DeleteFileW(file.c_str());
    for (const std::wstring& folder : folders) RemoveDirectoryW(folder.c_str());
  }

  bool fileMissing = false;
  bool fileCreated = false;
  std::wstring file;
  std::vector<std::wstring> folders;  // deepest first
};

}  // namespace

void Tavrin::Open(const std::wstring& name, const std::wstring& tags, const int flag) {
  // Held through the wait for the file as well: by then this process holds no file, so only another
  // process can keep the wait going, and no other Open, Close or Delete can touch the mutex meanwhile.
  CsLock lock(&csBinding);
  sLastOpened.clear();
  bOpenFailed = true;  // until this Open succeeds
  const std::wstring resolved = ResolvePath(name);
  std::wstring dropped;  // the file of a changed document that this Open drops unsaved
  if (bLoaded && Hash() != nLoadedHash) dropped = file.GetPath();
  Drop();
  if (!dropped.empty()) ReportDropped(dropped);
  mutex.Take(MutexName(resolved));
  // The mutex keeps other openers of this path away while the disk is looked at and changed.
  NewOnDisk created(resolved);
  try {
    if (created.fileMissing) {
      Init(L"", tags);  // all that a new file needs, refused before anything is created
      file.Init(resolved, nullptr, true, true);
      file.Create(CREATE_NEW);
      created.fileCreated = true;
    } else {
      file.Open(resolved);
    }
    Load(tags, flag);
  } catch (...) {
    // The disk as it was and an empty document; the mutex stays held until the next Open or Close.
    try {
      CloseFile();
    } catch (const std::wstring&) {
    }
    created.Undo();
    Reset();
    throw;
  }
  nLoadedHash = Hash();
  nOpenVersion = TextVersion();
  bLoaded = true;
  bAnsi = nCoding == 0;
  bOpenFailed = false;
  sLastOpened = resolved;
}

void Tavrin::Load(const std::wstring& tags, const int flag) {
  if (flag >= 0) nCoding = flag;
  const unsigned __int64 size = file._Size64(file.hFile);
  if (size == 0) {
    Init(L"", tags);
    return;
  }
  if (nCoding < 0) SCRIVO_THROW(L"", L"Флаг кодировки текста не установлен!", false);
  std::wstring text;
  if (nCoding != 0) {
    if (file.ReadBOM() != Utils::FileHdd::BOM_UTF16LE)
      SCRIVO_THROW(L"",
                   L"Файл содержит UNICODE-текст с неподдерживаемым порядком байтов!\r\n"
                   L"Поддерживается только UTF-16LE.",
                   false);
    if (size % 2)
      SCRIVO_THROW(L"",
                   L"Размер файла UTF-16LE нечётен (" + std::to_wstring(size) +
                       L" байт): последний байт не принадлежит тексту и был бы потерян при закрытии.\r\n"
                       L"Файл не открыт.",
                   false);
    file._SetPointer(file.hFile, FILE_BEGIN, 2);
    text = file.ReadStringW(size / 2 - 1);
  } else {
    file._SetPointer(file.hFile, FILE_BEGIN, 0);
    text = file.ReadStringA(size);
  }
  if (!tags.empty()) sOpenTags = tags;
  if (sOpenTags.empty()) SCRIVO_THROW(L"", L"Теги обозначения раздела не установлены!", false);
  Init(std::move(text), sOpenTags);
}

std::wstring Tavrin::NewFileName(const std::wstring& name) {
  Utils::Smart::Pointer<Utils::Hash::CRC64_ECMA> crc = Utils::Smart::Pointer<Utils::Hash::CRC64_ECMA>::Instance();
  std::wstring hash = crc.pObject->EvaluateHexW<std::wstring>(name);
  hash.insert(0, 16 - hash.size(), L'0');
  return L"~" + hash + kSaveEnding;
}

void Tavrin::Save(const SavedBytes& bytes) {
  const std::wstring path = file.GetPath();
  const SavePaths paths(file.hFile, path);
  const std::wstring& temp = paths.temp;
  // A file that a Close ended part-way left goes first: written over, it would keep its attributes.
  paths.RemoveLeftovers(path);
  // A file with more names than one is written in place, so that each name reads the new text; so is
  // one that no path is known to name.
  if (temp.empty() || paths.links > 1) return WriteInPlace(file, bytes);
  FILE_BASIC_INFO info;
  SetLastError(0);
  if (!GetFileInformationByHandleEx(file.hFile, FileBasicInfo, &info, sizeof(info)))
    SCRIVO_THROW(L"", L"Документ не записан: не получены атрибуты файла. Файл не изменён и остаётся открытым:\r\n\"" +
                             path + L"\"",
                 true);
  // The document's DACL, for the new file.
  Utils::FileDacl permissions;
  const DWORD read = permissions.Read(file.hFile);
  if (read != ERROR_SUCCESS)
    Utils::Error::ThrowKept(read, SCRIVO_PLACE(L""),
                            L"Документ не записан: не получены права доступа к файлу. Файл не изменён и остаётся "
                            L"открытым:\r\n\"" + path + L"\"",
                            true);
  const DWORD attributes = info.FileAttributes & kKeptAttributes;
  // The new file is held without sharing from here to its rename, which goes through this handle: no
  // other Close (another name of the file may lead it here) removes, writes or renames it meanwhile.
  // Where another holds that name, this Close writes in place.
  SetLastError(0);
  HANDLE handle = CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE | permissions.Access(), 0,
                              permissions.AtCreation(), CREATE_ALWAYS,
                              attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return WriteInPlace(file, bytes);
  const std::wstring unchanged = L"Файл не изменён и остаётся открытым:\r\n\"" + path + L"\"";
  SetLastError(0);
  if (!permissions.GiveTo(handle)) {
    const DWORD error = GetLastError();
    Discard(handle);
    Utils::Error::ThrowKept(error, SCRIVO_PLACE(L""),
                            L"Документ не записан: временному файлу\r\n\"" + temp +
                                L"\"\r\nне переданы права доступа файла. " + unchanged,
                            true);
  }
  try {
    Utils::FileHdd out;  // bound to the handle alone: its reports name the new file
    out.sPath = temp;
    out.hFile = handle;
    out.bClose = false;
    bytes.Each([&](const void* data, size_t n) { out._Write(out.hFile, data, n); });
    out.Flush(out.hFile);
  } catch (const std::wstring& report) {
    Discard(handle);
    throw report + L"\r\nДокумент не записан: временный файл не записан и удалён. " + unchanged;
  }
  // A file open without delete sharing cannot be replaced: the document's own handle goes first.
  try {
    CloseFile();
  } catch (const std::wstring&) {
    Discard(handle);
    throw;
  }
  SetLastError(0);
  if (RenameOver(handle, paths.target)) {
    CloseHandle(handle);
    return;
  }
  const DWORD error = GetLastError();
  Discard(handle);
  bool reopened = true;
  try {
    file.Create(OPEN_EXISTING);
  } catch (const std::wstring&) {
    reopened = false;  // the next Close opens it
  }
  Utils::Error::ThrowKept(error, SCRIVO_PLACE(L""),
                          std::wstring(L"Документ не записан: файл не заменён записанным рядом временным файлом. ") +
                              (reopened ? L"Файл не изменён и остаётся открытым:"
                                        : L"Файл не изменён, но не открыт снова; документ остаётся открытым, и "
                                          L"следующее закрытие INI-файла откроет файл и запишет документ:") +
                              L"\r\n\"" + path + L"\"",
                          true);
}

void Tavrin::Close() {
  CsLock lock(&csBinding);
  if (!bLoaded && mutex.Held()) {
    // The last Open failed after the wait: nothing of this file was read, so nothing is written.
    CloseFile();
    Reset();
    mutex.Release();
    return;
  }
  // A failed Close could not open the file again, and another program may have removed it since: it is
  // opened, or created, at its path as Open does.
  if (bLoaded && !file.hFile) Unchanging(file, [&] { file.Create(OPEN_ALWAYS); });
  file._Size64(file.hFile);  // no file open: the file object's missing-handle report
  CsLock textLock(&cs);  // the text is written as it stands, without a copy
  const std::wstring& text = HeldText();
  // Everything that can fail before the file is changed. An ANSI text of ASCII alone is written as
  // it is narrowed; any other is converted first.
  const bool ascii = nCoding == 0 && Utils::FileScan::AsciiLength(text.data(), text.size()) == text.size();
  std::string ansi;
  if (nCoding == 0 && !ascii && !Utils::CodingStr::ToAnsiExact(text, ansi))
    SCRIVO_THROW(L"",
                 L"Документ не записан: кодовая страница ANSI не может передать его текст.\r\n" +
                     Utils::CodingStr::UnmappedMessage(text, Utils::CodingStr::FirstUnmapped(text)) +
                     L"\r\nФайл не изменён и остаётся открытым:\r\n\"" + file.GetPath() + L"\"",
                 false);
  // A document unchanged since its Open whose bytes the file holds already leaves the file alone.
  const SavedBytes bytes(text, nCoding != 0, ascii, ansi);
  if (TextVersion() != nOpenVersion || !Unchanging(file, [&] { return Holds(file, bytes); }))
    Save(bytes);
  else
    SavePaths(file.hFile, file.GetPath()).RemoveLeftovers(file.GetPath());
  CloseFile();
  bLoaded = false;
  bAnsi = false;
  Reset();
  mutex.Release();
}

void Tavrin::Delete() {
  CsLock lock(&csBinding);
  // The document is open: with its file, or without it after a Close that could not open it again.
  if (bLoaded)
    SCRIVO_THROW(L"", L"INI-файл ещё открыт!\r\nНеобходимо воспользоваться функцией закрытия INI-файла.", false);
  if (bOpenFailed)
    SCRIVO_THROW(L"",
                 L"Файл не удалён: последнее открытие INI-файла не удалось, поэтому удалять нечего.\r\n"
                 L"Удаляется только файл последнего успешного открытия.",
                 false);
  const std::wstring target = sLastOpened;
  if (target.empty() || target.find_first_of(L"*?") != std::wstring::npos) return;
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  if (Utils::FileHdd::ShellDelete(target)) return;
  if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES)
    SCRIVO_THROW(L"", L"Не удалён файл:\r\n\"" + target + L"\"", false);
}

unsigned __int64 Tavrin::Size() { return file._Size64(file.hFile); }

namespace {
// A thread's result texts, made at its first text result.
struct ResultTexts {
  Utils::_STRINGBUF<char> a;
  Utils::_STRINGBUF<wchar_t> w;
};

void WINAPI FreeResultTexts(void* texts) { delete static_cast<ResultTexts*>(texts); }

// The fiber-local slot of the result texts: the system calls FreeResultTexts when a thread ends, and
// for every thread when the slot is freed with the module. (A C++ thread_local is no fit: with
// mingw-w64 its destructor may run after its storage has been freed.)
class ResultSlot {
 public:
  ResultSlot() : index_(FlsAlloc(&FreeResultTexts)) {}
  ~ResultSlot() {
    if (index_ != FLS_OUT_OF_INDEXES) FlsFree(index_);
  }
  ResultSlot(const ResultSlot&) = delete;
  ResultSlot& operator=(const ResultSlot&) = delete;

  ResultTexts& Texts() {
    if (void* texts = index_ != FLS_OUT_OF_INDEXES ? FlsGetValue(index_) : nullptr)
      return *static_cast<ResultTexts*>(texts);
    std::unique_ptr<ResultTexts> texts(new ResultTexts);
    SetLastError(0);
    if (index_ == FLS_OUT_OF_INDEXES || !FlsSetValue(index_, texts.get()))
      SCRIVO_THROW(L"", L"Не получена память потока для текстовых результатов.", true);
    return *texts.release();
  }

 private:
  const DWORD index_;
} results;
}  // namespace

char* SyncText::StoreA(std::string text) {
  const unsigned long long size = text.size();
  Utils::_STRINGBUF<char>& buffer = results.Texts().a;
  buffer.Init(std::move(text), 0, size);
  return buffer.Pointer<char>(0);
}

wchar_t* SyncText::StoreW(std::wstring text) {
  const unsigned long long size = text.size();
  Utils::_STRINGBUF<wchar_t>& buffer = results.Texts().w;
  buffer.Init(std::move(text), 0, size);
  return buffer.Pointer<wchar_t>(0);
}

}  // namespace MT
