/*
 * Binds an object to one file on a local disk, opens it through the system and moves data between
 * it and memory. Init, or the path constructor, checks the path, splits it into folder, name and
 * extension, and creates an event named after a hash of the path. Create and Open then store the
 * system handle in hFile. Reads, writes, seeks, sizes, flushes and truncation all act on a handle
 * and report each system failure as an exception carrying the path. Almost every member takes the
 * same critical section, so the methods may call one another while holding it.
 */
#include "utils/Utils.FileHdd.h"

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "utils/Utils.CodingStr.h"
#include "utils/Utils.Error.h"
#include "utils/Utils.FileScan.h"
#include "utils/Utils.Hash.h"
#include "utils/Utils.StringBuffer.h"
#include "utils/Utils.Strings.h"
#include "utils/Utils.TextScan.h"

namespace Utils {

namespace {

using FileLock = Sync::Lock<Sync::CriticalSection>;

// The largest count one ReadFile or WriteFile call takes in its DWORD argument; longer transfers
// are cut into pieces of this size.
constexpr unsigned __int64 kChunk = 0xFFFFFFFFull;

const wchar_t* const kDispositionNames[] = {L"EMPTY",       L"CREATE_NEW",   L"CREATE_ALWAYS",
                                            L"OPEN_EXISTING", L"OPEN_ALWAYS", L"TRUNCATE_EXISTING"};

// Names for the disposition codes CREATE_NEW (1) to TRUNCATE_EXISTING (5), used in error reports;
// index 0 has no system meaning and reads as EMPTY.
std::wstring DispositionName(unsigned long disposition) {
  // Any code past the table is reported as its number, so 7 gives "7".
  if (disposition < sizeof(kDispositionNames) / sizeof(kDispositionNames[0])) return kDispositionNames[disposition];
  return std::to_wstring(disposition);
}

// 16 upper-case hexadecimal digits, as the pointer form of the standard output stream.
std::wstring PointerText(const void* pointer) {
  // Fills the text from its last digit backwards, four bits at a time, so that 0x1A gives
  // "000000000000001A".
  static const wchar_t digits[] = L"0123456789ABCDEF";
  unsigned __int64 value = reinterpret_cast<unsigned __int64>(pointer);
  std::wstring text(16, L'0');
  for (int i = 15; i >= 0; --i, value >>= 4) text[i] = digits[value & 0xF];
  return text;
}

}  // namespace

// --- Binding ---------------------------------------------------------------------------------

FileHdd::FileHdd() { Reset(); }

// Binds to the path without a handle; the file is opened only by a later Create or Open.
FileHdd::FileHdd(const std::wstring& path) { Init(path, nullptr, false, true); }

// The handle is closed only when this object owns it (bClose); exceptions are swallowed because a
// destructor must not throw.
FileHdd::~FileHdd() {
  FileLock lock(cs);
  if (bClose && hFile) {
    try {
      _Close(hFile);
    } catch (...) {
    }
  }
  Reset();
}

// Either path or handle must be given; with only a handle, the path is asked of the system.
// closeOpen decides whether a handle already held is closed first; closeOnDestroy decides whether
// this object closes the new one.
void FileHdd::Init(const std::wstring& path, void* handle, bool closeOpen, bool closeOnDestroy) {
  FileLock lock(cs);
  // An empty path skips the check so that a handle alone can bind the object.
  if (!path.empty()) {
    try {
      String::Path::Has(path, false);
    } catch (const std::wstring& report) {
      SCRIVO_THROW(L"", L"Указан не правильный путь:\r\n\"" + path + L"\"" + L".\r\n\r\n" + report, false);
    }
  }
  // Closed before Reset, which drops hFile; otherwise the old handle could no longer be reached.
  if (closeOpen && hFile) {
    _Close(hFile);
    hFile = nullptr;
  }
  // Also restores the default access, sharing and attributes that a later Create uses.
  Reset();
  bClose = closeOnDestroy;
  hFile = handle;
  sPath = path;
  if (sPath.empty() && hFile) sPath = PathByHandle(hFile);
  if (sPath.empty())
    SCRIVO_THROW(L"",
                 L"Класс не инициализирован.\r\nДолжены быть указан путь к файлу или системный дескриптор файла.",
                 false);
  SplitPath();
  // The event is named from the path, so objects bound to the same path get the same name.
  event.Create(EventName(sPath), FALSE, TRUE, INFINITE);
}

// Backslashes are turned into underscores, since the system reserves the backslash in kernel
// object names; the path is then reduced to the hexadecimal CRC-64 of its text.
std::wstring FileHdd::EventName(const std::wstring& path) {
  std::wstring copy = path;
  if (!copy.empty()) String::ReplaceW(copy, 0, static_cast<unsigned long long>(-1), L'\\', L'_');
  // One shared CRC instance serves every call; Evaluate keeps its register local, so concurrent
  // calls do not disturb one another.
  Smart::Pointer<Hash::CRC64_ECMA> crc = Smart::Pointer<Hash::CRC64_ECMA>::Instance();
  return L"Utils::FileHdd_Event_" + crc.pObject->EvaluateHexW(copy);
}

// Returns every member to its unbound state: no path, no handle, default open parameters and
// closing on destruction.
void FileHdd::Reset() {
  FileLock lock(cs);
  bClose = true;
  sExtension.clear();
  sFileName.clear();
  sBaseName.clear();
  sFolder.clear();
  nAccess = GENERIC_READ | GENERIC_WRITE;
  nShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
  nAttributes = FILE_ATTRIBUTE_NORMAL;
  hTemplate = nullptr;
  hFile = nullptr;
  sPath.clear();
}

// Splits sPath into folder, full file name, and base name and extension at the last dot;
// "a.tar.gz" gives base "a.tar" and extension "gz".
void FileHdd::SplitPath() {
  FileLock lock(cs);
  if (sPath.empty()) return;
  sFolder = String::Path::TrimNameFileCW(sPath, 1, L'\\');
  sFileName = String::Path::NameFileW(sPath);
  // A name without a dot has an empty extension and a base equal to the whole name.
  const size_t dot = sFileName.rfind(L'.');
  if (dot == std::wstring::npos) {
    sBaseName = sFileName;
    sExtension.clear();
  } else {
    sBaseName = sFileName.substr(0, dot);
    sExtension = sFileName.substr(dot + 1);
  }
}

// --- Opening and closing ---------------------------------------------------------------------

void* FileHdd::_Create(const std::wstring& path, unsigned long disposition) {
  // Opens or creates the file at path, with the disposition given and with the access, sharing,
  // attributes and template set in the members.
  FileLock lock(cs);
  String::Path::Has(path, false);
  const std::wstring folder = String::Path::TrimNameFileCW(path, 1, L'\\');
  // Creates the parent folder and any missing folders above it; a folder that already exists is
  // accepted.
  const int created = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  if (created != ERROR_SUCCESS && created != ERROR_FILE_EXISTS && created != ERROR_ALREADY_EXISTS)
    SCRIVO_THROW(L"", L"Для файла не создан каталог:\r\n\"" + folder + L"\"", false);

  // Cleared first so that the check below sees only what CreateFileW reported.
  SetLastError(0);
  HANDLE handle = CreateFileW(path.c_str(), nAccess, nShare, nullptr, disposition, nAttributes, hTemplate);
  if (handle != INVALID_HANDLE_VALUE && handle != nullptr) return handle;
  if (GetLastError() != 0)
    SCRIVO_THROW(L"",
                 L"Не открыт файл:\r\n\"" + path + L"\"\r\n" + L"Выполняемые действия с файлом: " +
                     DispositionName(disposition),
                 true);
  // Reached only when the call failed yet left no error code; the caller then receives null.
  return nullptr;
}

// Closes any handle still held before opening again, so that none is lost, and then stores the new
// handle in hFile.
void* FileHdd::Create(unsigned long disposition) {
  FileLock lock(cs);
  if (hFile) {
    _Close(hFile);
    hFile = nullptr;
  }
  hFile = _Create(sPath, disposition);
  return hFile;
}

// Rebinds the object to the path, closing any previous handle, then opens the file with
// OPEN_ALWAYS, which opens an existing file or creates an empty one.
void* FileHdd::Open(const std::wstring& path) {
  FileLock lock(cs);
  String::Path::Has(path, false);
  Init(path, nullptr, true, true);
  return Create(OPEN_ALWAYS);
}

// A null handle is ignored; a failed close throws, and the report carries the handle in
// hexadecimal.
void FileHdd::_Close(void* handle) {
  FileLock lock(cs);
  if (!handle) return;
  SetLastError(0);
  if (!CloseHandle(handle))
    SCRIVO_THROW(L"",
                 L"\nНе закрыт файл:\n\"" + sPath + L"\"\n" + L"Системный дескриптор: " + PointerText(handle),
                 true);
}

// --- Transfers -------------------------------------------------------------------------------

FileHdd::ChunkPlan FileHdd::PlanChunks(unsigned __int64 count) {
  // For example, count 0x1FFFFFFFF is two full chunks plus one byte: nChunks 3, nLast 1. Count 0
  // gives no chunks, so nothing is transferred.
  ChunkPlan plan;
  const unsigned __int64 rest = count % kChunk;
  plan.nChunks = count / kChunk + (rest != 0 ? 1 : 0);
  plan.nLast = rest != 0 ? static_cast<unsigned long>(rest) : static_cast<unsigned long>(kChunk);
  return plan;
}

// Moves count bytes between buffer and the file position in as many system calls as PlanChunks
// gives; only the last call uses nLast. It returns the bytes moved, which equal count on success,
// since a short transfer throws.
unsigned __int64 FileHdd::Transfer(bool write, void* handle, void* buffer, unsigned __int64 count,
                                   const Error::Site& where) {
  CheckHandle(where, handle);
  const ChunkPlan plan = PlanChunks(count);
  unsigned __int64 total = 0;
  BYTE* cursor = static_cast<BYTE*>(buffer);
  SetLastError(0);
  for (unsigned __int64 i = 0; i < plan.nChunks; ++i) {
    const DWORD size = (i + 1 == plan.nChunks) ? plan.nLast : static_cast<DWORD>(kChunk);
    DWORD moved = 0;
    const BOOL ok = write ? WriteFile(handle, cursor, size, &moved, nullptr)
                          : ReadFile(handle, cursor, size, &moved, nullptr);
    if (!ok || moved != size) {
      // The failed call's code goes first: the position query below resets the last error. A write
      // that succeeds short of its count found no more room on the disk.
      const DWORD kept = write && ok ? ERROR_DISK_FULL : GetLastError();
      std::wstring position;
      try {
        // The position is only for the report; if the query itself fails, the report shows -1.
        position = std::to_wstring(_SetPointer(hFile, FILE_CURRENT, 0));
      } catch (const std::wstring&) {
        position = L"-1";
      }
      const std::wstring message =
          L"На итерации " + std::to_wstring(i) +
          (write ? L" не записаны данные в файл:" : L" не прочитаны данные из файла:") + L"\n\"" + sPath + L"\"\n" +
          L"Файловый указатель: " + position + L"\n" + L"Запрошено: " + std::to_wstring(size) + L"\n" +
          (write ? L"Записано: " : L"Прочитано: ") + std::to_wstring(moved);
      // Throws with the code saved above instead of the current last error.
      Error::ThrowKept(kept, where.Text(), message, true);
    }
    total += moved;
    // The cursor advances only between chunks, so it never goes past the end of the buffer.
    if (i + 1 < plan.nChunks) cursor += kChunk;
  }
  return total;
}

// Reads are not checked for end of file: fewer bytes than asked throws like any other failure.
unsigned __int64 FileHdd::_Read(void* handle, void* buffer, unsigned __int64 count) {
  FileLock lock(cs);
  return Transfer(false, handle, buffer, count, SCRIVO_WHERE);
}

unsigned __int64 FileHdd::_Write(void* handle, const void* buffer, unsigned __int64 count) {
  FileLock lock(cs);
  // The const is removed only to share Transfer; a write never changes the buffer.
  return Transfer(true, handle, const_cast<void*>(buffer), count, SCRIVO_WHERE);
}

// Moves the file pointer and returns the new position from the file's start. A distance of 0 from
// FILE_CURRENT reads the position without moving it; the class and RETURNPOINTER use it that way.
__int64 FileHdd::_SetPointer(void* handle, int origin, __int64 distance) {
  FileLock lock(cs);
  // Any origin but the three system origins is refused before any system call.
  if (origin != FILE_BEGIN && origin != FILE_CURRENT && origin != FILE_END)
    SCRIVO_THROW(L"[f]", L"Точка отсчета перемещения указателя указана неправильно.", false);
  CheckHandle(SCRIVO_WHERE, handle);
  LARGE_INTEGER move;
  move.QuadPart = distance;
  LARGE_INTEGER position;
  position.QuadPart = 0;
  SetLastError(0);
  // The whole 64-bit distance and position.
  if (!SetFilePointerEx(handle, move, &position, static_cast<DWORD>(origin)))
    SCRIVO_THROW(L"", L"Не смещён файловый указатель в файле:\r\n\"" + sPath + L"\"", true);
  return position.QuadPart;
}

unsigned int FileHdd::_Size32(void* handle) {
  FileLock lock(cs);
  CheckHandle(SCRIVO_WHERE, handle);
  SetLastError(0);
  const DWORD size = GetFileSize(handle, nullptr);
  // 0xFFFFFFFF is also a valid size: the last error tells.
  if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
    SCRIVO_THROW(L"", L"Не получен размер файла:\r\n\"" + sPath + L"\"", true);
  return size;
}

// Gives the whole 64-bit size, unlike _Size32.
unsigned __int64 FileHdd::_Size64(void* handle) {
  FileLock lock(cs);
  CheckHandle(SCRIVO_WHERE, handle);
  LARGE_INTEGER size;
  size.QuadPart = 0;
  SetLastError(0);
  if (!GetFileSizeEx(handle, &size)) SCRIVO_THROW(L"", L"Не получен размер файла:\r\n\"" + sPath + L"\"", true);
  return static_cast<unsigned __int64>(size.QuadPart);
}

// Throws when handle is null; the report names the caller and says the file is probably not open.
void FileHdd::CheckHandle(const std::wstring& caller, void* handle) const {
  if (handle) return;
  SCRIVO_THROW(L"[d]",
               caller + L"\r\n\r\nМетод не может быть выполнен.\r\nОтсутствует системный дескриптор файла:\r\n\"" +
                   sPath + L"\"\r\nВероятно, файл не открыт.",
               false);
}

// SetEndOfFile cuts or extends the file to the current pointer, so the caller positions the
// pointer first.
void FileHdd::SetEndPhysical(void* handle) {
  FileLock lock(cs);
  CheckHandle(SCRIVO_WHERE, handle);
  SetLastError(0);
  if (!SetEndOfFile(handle))
    SCRIVO_THROW(L"", L"Не зафиксирован физический размер файла:\r\n\"" + sPath + L"\"", true);
}

void FileHdd::Flush(void* handle) {
  FileLock lock(cs);
  CheckHandle(SCRIVO_WHERE, handle);
  SetLastError(0);
  if (!FlushFileBuffers(handle)) SCRIVO_THROW(L"", L"Данные файла не записаны на диск:\r\n\"" + sPath + L"\"", true);
}

// An empty file is left alone; any other file is cut to zero length from its start, and the
// pointer stays at 0.
void FileHdd::Truncate() {
  FileLock lock(cs);
  if (_Size64(hFile) != 0) {
    _SetPointer(hFile, FILE_BEGIN, 0);
    SetEndPhysical(hFile);
  }
}

// Overwrites the first count bytes in place and does not shift the content behind them; the
// pointer ends just past them.
void FileHdd::WriteAtBegin(const void* buffer, unsigned __int64 count) {
  _SetPointer(hFile, FILE_BEGIN, 0);
  _Write(hFile, buffer, count);
}

void FileHdd::WriteBOM() {
  FileLock lock(cs);
  // The UTF-16LE byte-order mark, in the order it lies on disk.
  static const BYTE mark[2] = {0xFF, 0xFE};
  WriteAtBegin(mark, sizeof(mark));
}

// --- Byte-order mark and texts ---------------------------------------------------------------

FileHdd::BomKind FileHdd::ReadBOM() {
  // Reads up to the first four bytes and names the byte-order mark they begin with; the pointer is
  // put back where it was.
  FileLock lock(cs);
  const unsigned __int64 size = _Size64(hFile);
  const unsigned __int64 k = size < 4 ? size : 4;
  RETURNPOINTER<FileHdd> guard(this);
  _SetPointer(hFile, FILE_BEGIN, 0);
  BYTE b[4] = {0, 0, 0, 0};
  // Files shorter than two bytes are not read and get BOM_NONE. A three-byte file reads three
  // bytes and can match only UTF-8 or a two-byte mark.
  if (k >= 2) _Read(hFile, b, k);

  BomKind kind = BOM_NONE;
  // The order matters: FF FE 00 00 must be tested as UTF-32LE before the shorter FF FE is taken as
  // UTF-16LE, and 00 00 not followed by FE FF is no mark at all.
  if (k == 4 && b[0] == 0x00 && b[1] == 0x00 && b[2] == 0xFE && b[3] == 0xFF)
    kind = BOM_UTF32BE;
  else if (k == 4 && b[0] == 0x00 && b[1] == 0x00)
    kind = BOM_NONE;
  else if (k == 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0x00 && b[3] == 0x00)
    kind = BOM_UTF32LE;
  else if (k == 4 && b[0] == 0xFF && b[1] == 0xFE)
    kind = BOM_UTF16LE;
  else if (k >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
    kind = BOM_UTF8;
  else if (k >= 2 && b[0] == 0xFE && b[1] == 0xFF)
    kind = BOM_UTF16BE;
  else if (k >= 2 && b[0] == 0xFF && b[1] == 0xFE)
    kind = BOM_UTF16LE;
  // Restored here so that a failure reaches the caller; the guard's destructor would swallow it.
  guard.Restore();
  return kind;
}

// Always throws. byte is the NUL's offset from the file's start, line counts from 1, and wideMark
// adds a hint that the file may be UTF-16LE read as ANSI.
void FileHdd::RefuseNul(unsigned __int64 byte, unsigned __int64 line, bool wideMark) const {
  SCRIVO_THROW(L"",
               L"Текст файла содержит нулевой символ:\r\n\"" + sPath + L"\"\r\nБайт " + std::to_wstring(byte) +
                   L" от начала файла, строка " + std::to_wstring(line) +
                   L".\r\nТекст не прочитан: всё после нулевого символа было бы потеряно." +
                   (wideMark ? L"\r\nФайл начинается с метки UTF-16LE (FF FE): вероятно, это текст UTF-16LE, "
                               L"прочитанный как ANSI."
                             : L""),
               false);
}

std::wstring FileHdd::ReadStringW(unsigned __int64 count) {
  if (count == 0) return std::wstring();
  // The start position is taken only to place a NUL in the report.
  const unsigned __int64 start = static_cast<unsigned __int64>(_SetPointer(hFile, FILE_CURRENT, 0));
  std::wstring text(static_cast<size_t>(count), L'\0');
  _Read(hFile, &text[0], count * sizeof(wchar_t));
  const size_t nul = TextScan::FindChar(text.data(), text.size(), L'\0');
  if (nul != text.size())
    RefuseNul(start + nul * sizeof(wchar_t), 1 + std::count(text.begin(), text.begin() + nul, L'\n'), false);
  return text;
}

// Reads count bytes from the current position and converts them from the system ANSI code page.
std::wstring FileHdd::ReadStringA(unsigned __int64 count) {
  if (count == 0) return std::wstring();
  const unsigned __int64 start = static_cast<unsigned __int64>(_SetPointer(hFile, FILE_CURRENT, 0));
  std::string bytes(static_cast<size_t>(count), '\0');
  _Read(hFile, &bytes[0], count);
  const size_t nul = FileScan::FindChar(bytes.data(), bytes.size(), '\0');
  // The UTF-16 hint is given only when the read began at byte 0 and the first two bytes are FF FE.
  if (nul != bytes.size())
    RefuseNul(start + nul, 1 + std::count(bytes.begin(), bytes.begin() + nul, '\n'),
              start == 0 && bytes.compare(0, 2, "\xFF\xFE") == 0);
  return CodingStr::AnsiToUnicode(bytes, CP_ACP);
}

// Asks the system for the final path of an open handle, with flags 0: first for the length the
// buffer needs, then for the text itself.
std::wstring FileHdd::PathByHandle(void* handle) {
  FileLock lock(cs);
  CheckHandle(SCRIVO_WHERE, handle);
  _STRINGBUF<wchar_t> buffer(1);
  SetLastError(0);
  // With a buffer of one character, the call returns the length the buffer needs, terminator
  // included.
  const DWORD length = GetFinalPathNameByHandleW(handle, buffer.Pointer(), 1, 0);
  if (length == 0) SCRIVO_THROW(L"", L"Не получена длина пути к файлу.", true);
  buffer.vBuffer.assign(length, L'\0');
  SetLastError(0);
  if (GetFinalPathNameByHandleW(handle, buffer.Pointer(), length, 0) == 0)
    SCRIVO_THROW(L"", L"Не получен путь к файлу.", true);
  return buffer.TrimCopy();
}

std::wstring FileHdd::GetPath() {
  FileLock lock(cs);
  return sPath;
}

// Reads whether the descriptor's DACL carries SE_DACL_PROTECTED and returns the matching flag.
SECURITY_INFORMATION FileHdd::DaclProtection(PSECURITY_DESCRIPTOR sd) {
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(sd, &control, &revision);
  return control & SE_DACL_PROTECTED ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION;
}

bool FileHdd::UnderWine() {
  // Computed once per process: the ntdll of Wine exports wine_get_version, and the ntdll of
  // Windows does not.
  static const bool wine = [] {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
  }();
  return wine;
}

bool FileHdd::Missing(const std::wstring& path) {
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = GetLastError();
  // Other failures, such as a denied access, do not count as missing, so the function returns
  // false for them.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The first call returns the buffer size, terminator included; the second returns the length
// without it, so a path needing 10 characters gives 9 and the terminator is cut off.
std::wstring FileHdd::FullPath(const std::wstring& path) {
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  std::wstring full(n, L'\0');
  const DWORD got = n ? GetFullPathNameW(path.c_str(), n, &full[0], nullptr) : 0;
  // A failed call, or a length that no longer fits the buffer, gives the empty result.
  if (!got || got >= n) return L"";
  full.resize(got);
  return full;
}

// --- Deletion --------------------------------------------------------------------------------

bool FileHdd::ShellDelete(const std::wstring& path) {
  // The shell's operation expands wildcards, takes a list and deletes folders with their
  // contents: only one existing regular file is handed to it.
  if (path.empty() || path.find_first_of(std::wstring(L"*?\0", 3)) != std::wstring::npos) return false;
  // Non-existent paths and folders are refused before the shell is called.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;

  // pFrom is a list of names, each ending in a NUL, with a second NUL ending the list.
  std::wstring from = path;
  from.push_back(L'\0');
  from.push_back(L'\0');
  SHFILEOPSTRUCTW operation;
  ZeroMemory(&operation, sizeof(operation));
  operation.hwnd = nullptr;
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.pTo = nullptr;
  operation.fFlags = 0x0615;
  // Starts as TRUE, so the deletion counts as done only when the shell reports that nothing was
  // cancelled.
  operation.fAnyOperationsAborted = TRUE;
  operation.hNameMappings = nullptr;
  operation.lpszProgressTitle = nullptr;
  SetLastError(0);
  // True only when the shell returns 0 and cancelled nothing.
  return SHFileOperationW(&operation) == 0 && !operation.fAnyOperationsAborted;
}

}  // namespace Utils
