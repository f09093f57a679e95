#include "mt/MT.Tavrin.h"

#include <windows.h>

#include <memory>
#include <vector>

#include "mt/MT.InPlace.h"
#include "mt/MT.SaveTarget.h"
#include "mt/MT.SavedBytes.h"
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

// Shows boxes kept while locks were held. A box that cannot be shown does not fail the call.
void Show(const Tavrin::Boxes& boxes) {
  for (const auto& box : boxes) {
    try {
      Utils::ShowWarning(box.first, box.second);
    } catch (...) {
    }
  }
}
}  // namespace

// Holds the binding. A caller ended while it held the binding leaves it to this one, which first lets
// go what that caller's Open took.
class Tavrin::Turn {
 public:
  explicit Turn(Tavrin& document) : lock_(&document.binding) {
    if (document.binding.bAbandoned) document.Recover();
  }

 private:
  Utils::Sync::Lock<Utils::Sync::Mutex> lock_;
};

Tavrin::Tavrin() : Tavrin(PathEnvironment::System()) {}

Tavrin::Tavrin(PathEnvironment environment) : path(std::move(environment)) {
  path.Init();
  nCoding = -1;
  binding.Create(L"");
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

void Tavrin::Recover() {
  if (bLoaded) return;  // the document stands as a finished Open, Close or Delete left it
  Drop();
  Reset();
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

void Tavrin::ReportDropped(const std::wstring& path, Boxes& boxes) {
  boxes.emplace_back(SCRIVO_REPORT(L"[w]",
                                   L"Изменения документа не сохранены в файл:\r\n\"" + path +
                                       L"\"\r\nОткрывается другой INI-файл, а изменения попадают в "
                                       L"файл только при закрытии INI-файла.",
                                   false),
                     L"MT::Tavrin::Open");
}

namespace {

// What an Open may create on disk: the file when it is missing and the folders missing above it.
// Undo takes away the file (once `fileCreated`) and then each of those folders that is still empty.
struct NewOnDisk {
  explicit NewOnDisk(const std::wstring& path) {
    std::wstring full = Utils::FileHdd::FullPath(path);
    if (full.empty()) full = path;
    fileMissing = Utils::FileHdd::Missing(full);
    if (!fileMissing) return;
    file = full;
    for (size_t cut = full.rfind(L'\\'); cut != std::wstring::npos && cut > 0; cut = full.rfind(L'\\', cut - 1)) {
      const std::wstring folder = full.substr(0, cut);
      if (!Utils::FileHdd::Missing(folder)) break;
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
  // No box is up while the binding is held: other threads' Open, Close and Delete go on meanwhile.
  Boxes boxes;
  try {
    Bind(name, tags, flag, boxes);
  } catch (...) {
    Show(boxes);
    throw;
  }
  Show(boxes);
}

void Tavrin::Bind(const std::wstring& name, const std::wstring& tags, const int flag, Boxes& boxes) {
  // Held through the wait for the file as well: by then this process holds no file, so only another
  // process can keep the wait going, and no other Open, Close or Delete can touch the mutex meanwhile.
  Turn turn(*this);
  sLastOpened.clear();
  bOpenFailed = true;  // until this Open succeeds
  const std::wstring resolved = ResolvePath(name);
  if (bLoaded && Hash() != nLoadedHash) ReportDropped(file.GetPath(), boxes);
  Drop();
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
    Load(tags, flag, boxes);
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

void Tavrin::Load(const std::wstring& tags, const int flag, Boxes& boxes) {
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
  // The checks' warnings wait for the end of Open; only this Init's, as cs keeps other calls out.
  CsLock lock(&cs);
  pCallerBoxes = &boxes;
  struct Unset {
    Boxes*& boxes;
    ~Unset() { boxes = nullptr; }
  } unset{pCallerBoxes};
  Init(std::move(text), sOpenTags);
}

void Tavrin::Save(const SavedBytes& bytes) {
  const std::wstring path = file.GetPath();
  const SavePaths paths(file.hFile, path);
  // A file with more names than one is written in place, so that each name reads the new text; so is
  // one that no path is known to name. A file that lost its name never is: its text would be nowhere.
  if (paths.named && (paths.target.empty() || paths.links > 1)) {
    WriteInPlace(file, bytes);
    return paths.RemoveLeftovers(path);
  }
  const auto lostName = [&](const std::wstring& why) {
    return L"Файл документа потерял имя: другая программа удалила его или поставила на его место другой "
           L"файл. Документ записывается по пути открытия:\r\n\"" +
           (paths.target.empty() ? path : paths.target) + L"\"\r\n" + why;
  };
  if (paths.target.empty())
    throw FailedClose(SCRIVO_REPORT(L"", lostName(L"Этот путь ведёт не к файлу, который можно заменить."), false),
                      FileLeft::kUnchanged, path);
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
  // The folders of a path whose file lost its name may be gone too: made again, as Open makes them.
  SetLastError(0);
  if (!paths.named && !MakeFolders(paths.target)) {
    const std::wstring folder = paths.target.substr(0, paths.target.rfind(L'\\'));
    throw FailedClose(SCRIVO_REPORT(L"", lostName(L"Для файла не создан каталог:\r\n\"" + folder + L"\""), true),
                      FileLeft::kUnchanged, path);
  }
  // The new file is held without sharing and marked from here to its rename, which goes through this
  // handle: no other Close removes, writes or renames it meanwhile. Where every name it may take is
  // another Close's, or holds a link or a file that Close leaves alone, the file is left as it is; where
  // none can be made for another reason, a file that has a name is written in place.
  NewFile fresh(paths, GENERIC_WRITE | DELETE | permissions.Access(), permissions.AtCreation(),
                attributes ? attributes : FILE_ATTRIBUTE_NORMAL);
  if (!fresh.Made()) {
    if (paths.named && !fresh.taken) {
      WriteInPlace(file, bytes);
      return paths.RemoveLeftovers(path);
    }
    const std::wstring why =
        std::wstring(paths.named ? L"Рядом с файлом" : L"Рядом с этим путём") + L" не создан новый файл" +
        (fresh.taken ? L": все его имена заняты файлами, которые пишут другие закрытия INI-файла или держат "
                       L"открытыми другие программы, либо ссылками и файлами, которые закрытие не удаляет:"
                     : L":") +
        L"\r\n\"" + fresh.path + L"\"";
    SetLastError(fresh.error);
    throw FailedClose(SCRIVO_REPORT(L"", paths.named ? why : lostName(why), !fresh.taken), FileLeft::kUnchanged,
                      path);
  }
  const std::wstring& temp = fresh.path;
  const std::wstring unchanged = L"Файл не изменён и остаётся открытым:\r\n\"" + path + L"\"";
  SetLastError(0);
  if (!permissions.GiveTo(fresh.handle)) {
    const DWORD error = GetLastError();
    fresh.Discard();
    Utils::Error::ThrowKept(error, SCRIVO_PLACE(L""),
                            L"Документ не записан: временному файлу\r\n\"" + temp +
                                L"\"\r\nне переданы права доступа файла. " + unchanged,
                            true);
  }
  try {
    Utils::FileHdd out;  // bound to the handle alone: its reports name the new file
    out.sPath = temp;
    out.hFile = fresh.handle;
    out.bClose = false;
    bytes.Each([&](const void* data, size_t n) { out._Write(out.hFile, data, n); });
    out.Flush(out.hFile);
  } catch (const std::wstring& report) {
    fresh.Discard();
    throw report + L"\r\nДокумент не записан: временный файл не записан и удалён. " + unchanged;
  }
  // A file open without delete sharing cannot be replaced: the document's own handle goes first.
  try {
    CloseFile();
  } catch (const std::wstring&) {
    fresh.Discard();
    throw;
  }
  // Under Wine the rename moves whatever the new file's name holds: only this Close's own new file.
  const bool named = fresh.Named();
  SetLastError(0);
  if (named && fresh.RenameOver(paths.target)) return paths.RemoveLeftovers(path);
  const DWORD error = named ? GetLastError() : 0;
  if (named) fresh.Discard();  // else the name may be another's: the file is left to the next Close
  bool reopened = true;
  try {
    file.Create(OPEN_EXISTING);
  } catch (const std::wstring&) {
    reopened = false;  // the next Close opens it
  }
  Utils::Error::ThrowKept(error, SCRIVO_PLACE(L""),
                          std::wstring(L"Документ не записан: файл не заменён записанным рядом временным файлом") +
                              (named ? L". "
                                     : L": имя временного файла ведёт уже к другому файлу (его заменила другая "
                                       L"программа):\r\n\"" + temp + L"\"\r\n") +
                              (reopened ? L"Файл не изменён и остаётся открытым:"
                                        : L"Файл не изменён, но не открыт снова; документ остаётся открытым, и "
                                          L"следующее закрытие INI-файла откроет файл и запишет документ:") +
                              L"\r\n\"" + path + L"\"",
                          named);
}

void Tavrin::Close() {
  Turn turn(*this);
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
  Turn turn(*this);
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

// Each thread's result texts, freed when the thread ends.
const Utils::Sync::FiberSlot results(&FreeResultTexts);

ResultTexts& Texts() {
  if (void* texts = results.Get()) return *static_cast<ResultTexts*>(texts);
  std::unique_ptr<ResultTexts> texts(new ResultTexts);
  SetLastError(0);
  if (!results.Set(texts.get()))
    SCRIVO_THROW(L"", L"Не получена память потока для текстовых результатов.", true);
  return *texts.release();
}
}  // namespace

char* SyncText::StoreA(std::string text) {
  const unsigned long long size = text.size();
  Utils::_STRINGBUF<char>& buffer = Texts().a;
  buffer.Init(std::move(text), 0, size);
  return buffer.Pointer<char>(0);
}

wchar_t* SyncText::StoreW(std::wstring text) {
  const unsigned long long size = text.size();
  Utils::_STRINGBUF<wchar_t>& buffer = Texts().w;
  buffer.Init(std::move(text), 0, size);
  return buffer.Pointer<wchar_t>(0);
}

}  // namespace MT
