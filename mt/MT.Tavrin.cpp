#include "mt/MT.Tavrin.h"

#include <windows.h>

#include "utils/Utils.CodingStr.h"
#include "utils/Utils.Error.h"
#include "utils/Utils.Hash.h"
#include "utils/Utils.Strings.h"

namespace MT {

namespace {
using CsLock = Utils::Sync::Lock<Utils::Sync::CriticalSection>;
}

Tavrin::Tavrin() : Tavrin(PathEnvironment::System()) {}

Tavrin::Tavrin(PathEnvironment environment) : path(std::move(environment)) {
  path.Init();
  nCoding = -1;
}

// Members go in reverse order: the mutex handle is closed (not released), the file closed unwritten.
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

std::string Tavrin::FileBytes(const std::wstring& text, int coding) {
  if (coding == 0) return Utils::CodingStr::ToAnsi(text);
  std::string bytes;
  bytes.reserve(2 + text.size() * sizeof(wchar_t));
  bytes.push_back('\xFF');
  bytes.push_back('\xFE');
  bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
  return bytes;
}

void Tavrin::Drop() {
  // The mutex goes first, so one Close of the next document lets the file go for everyone. A release
  // that fails (the document was opened on another thread) leaves the document as it was.
  if (bHeld) {
    mutex.Release();
    bHeld = false;
  }
  bLoaded = false;
  if (file.hFile) {
    void* h = file.hFile;
    file.hFile = nullptr;
    file._Close(h);
  }
}

void Tavrin::Open(const std::wstring& name, const std::wstring& tags, const int flag) {
  const std::wstring resolved = ResolvePath(name);
  {
    CsLock lock(&csBinding);
    Drop();
  }
  mutex.Create(MutexName(resolved), FALSE, INFINITE);
  SetLastError(0);
  const DWORD wait = WaitForSingleObject(mutex.hHandle, mutex.nWait);
  if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED)
    SCRIVO_THROW(L"", L"Объект синхроизации \"Мьютекс\" с именем \"" + mutex.sName + L"\" не захвачен.", true);

  CsLock lock(&csBinding);
  bHeld = true;
  file.Open(resolved);
  if (flag >= 0) nCoding = flag;

  const unsigned __int64 size = file._Size64(file.hFile);
  if (size == 0) {
    Init(L"", tags);
    bLoaded = true;
    sLastOpened = resolved;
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
    file._SetPointer(file.hFile, FILE_BEGIN, 2);
    text = file.ReadStringW(size / 2 - 1);
  } else {
    file._SetPointer(file.hFile, FILE_BEGIN, 0);
    text = file.ReadStringA(size);
  }
  if (!tags.empty()) sOpenTags = tags;
  if (sOpenTags.empty()) SCRIVO_THROW(L"", L"Теги обозначения раздела не установлены!", false);
  Init(text, sOpenTags);
  bLoaded = true;
  sLastOpened = resolved;
}

void Tavrin::Close() {
  CsLock lock(&csBinding);
  if (!bLoaded && bHeld) {
    // The last Open failed after the wait: nothing of this file was read, so nothing is written.
    void* h = file.hFile;
    file.hFile = nullptr;
    file._Close(h);
    Reset();
    bHeld = false;
    mutex.Release();
    return;
  }
  file._Size64(file.hFile);  // no file open: the file object's missing-handle report
  std::wstring text;
  {
    CsLock doc(&cs);
    text = Text();
  }
  // Everything that can fail before the file is cut.
  const std::string bytes = FileBytes(text, nCoding);
  file.Truncate();
  file.WriteAtBegin(bytes.data(), bytes.size());
  void* h = file.hFile;
  file._Close(h);
  file.hFile = nullptr;
  bLoaded = false;
  Reset();
  if (bHeld) {
    bHeld = false;
    mutex.Release();
  }
}

void Tavrin::Delete() {
  CsLock lock(&csBinding);
  if (file.hFile)
    SCRIVO_THROW(L"", L"INI-файл ещё открыт!\r\nНеобходимо воспользоваться функцией закрытия INI-файла.", false);
  const std::wstring target = sLastOpened;
  if (target.empty() || target.find_first_of(L"*?") != std::wstring::npos) return;
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  if (Utils::FileHdd::ShellDelete(target)) return;
  if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES)
    SCRIVO_THROW(L"", L"Не удалён файл:\r\n\"" + target + L"\"", false);
}

unsigned __int64 Tavrin::Size() { return file._Size64(file.hFile); }

char* SyncText::StoreA(std::string text) {
  CsLock lock(&cs);
  bufA.Init(text, 0, text.size());
  return bufA.Pointer<char>(0);
}

wchar_t* SyncText::StoreW(std::wstring text) {
  CsLock lock(&cs);
  bufW.Init(text, 0, text.size());
  return bufW.Pointer<wchar_t>(0);
}

}  // namespace MT
