#include "mt/MT.Tavrin.h"

#include <windows.h>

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

// Where Close saves through a new file: the final path of the open file (through a symbolic link, the
// link's target) in the long form "\\?\...", and the new file beside it. Both are empty when the
// system does not tell that path.
struct SavePaths {
  explicit SavePaths(Utils::FileHdd& file) {
    try {
      target = file.PathByHandle(file.hFile);
    } catch (const std::wstring&) {
      return;
    }
    const size_t cut = target.rfind(L'\\') + 1;
    temp = target.substr(0, cut) + Tavrin::NewFileName(target.substr(cut));
  }
  // Removes what a Close ended part-way left: the new file, and the one that earlier versions wrote
  // beside `opened` under its name with ".scrivo-tmp" added.
  void RemoveLeftovers(const std::wstring& opened) const {
    if (!temp.empty()) DeleteFileW(temp.c_str());
    DeleteFileW((opened + kSaveEnding).c_str());
  }

  std::wstring target, temp;
};

// Whether the open file is known to have one name alone: a rename would part it from other names.
bool OneName(void* handle) {
  FILE_STANDARD_INFO info;
  return GetFileInformationByHandleEx(handle, FileStandardInfo, &info, sizeof(info)) && info.NumberOfLinks == 1;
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
  const SavePaths paths(file);
  const std::wstring& temp = paths.temp;
  // A file that a Close ended part-way left goes first: written over, it would keep its attributes.
  paths.RemoveLeftovers(path);
  // A file with more names than one is written in place, so that each name reads the new text; so is
  // one whose path the system does not tell.
  if (temp.empty() || !OneName(file.hFile)) return WriteInPlace(file, bytes);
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
  SetLastError(0);
  HANDLE handle = CreateFileW(temp.c_str(), GENERIC_WRITE | permissions.Access(), 0, permissions.AtCreation(),
                              CREATE_ALWAYS, attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return WriteInPlace(file, bytes);
  Utils::FileHdd out;  // bound to the handle alone: its reports name the new file
  out.sPath = temp;
  out.hFile = handle;
  try {
    SetLastError(0);
    if (!permissions.GiveTo(handle))
      SCRIVO_THROW(L"", L"Документ не записан: временному файлу\r\n\"" + temp +
                               L"\"\r\nне переданы права доступа файла. Файл не изменён и остаётся открытым:\r\n\"" +
                               path + L"\"",
                   true);
    bytes.Each([&](const void* data, size_t n) { out._Write(out.hFile, data, n); });
    out.Flush(out.hFile);
    out._Close(out.hFile);
    out.hFile = nullptr;
  } catch (const std::wstring&) {
    if (out.hFile) CloseHandle(out.hFile);
    out.hFile = nullptr;
    DeleteFileW(temp.c_str());
    throw;
  }
  // A file open without delete sharing cannot be replaced: the document's own handle goes first.
  CloseFile();
  SetLastError(0);
  if (MoveFileExW(temp.c_str(), paths.target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
  const DWORD error = GetLastError();
  DeleteFileW(temp.c_str());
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
    SavePaths(file).RemoveLeftovers(file.GetPath());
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
