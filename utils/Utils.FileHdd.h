#pragma once
// A file on a local disk bound to a path: open, read, write, flush, seek, size, truncate,
// byte-order mark, deletion through the shell.
#include <windows.h>

#include <string>

#include "utils/Utils.Error.h"
#include "utils/Utils.Smart.h"
#include "utils/Utils.Synchronize.h"

namespace Utils {

// Abstract base of file objects.
template <typename H>
class FileOperation {
 public:
  virtual ~FileOperation() {}
  virtual void _Close(H handle) = 0;
  virtual unsigned __int64 _Read(H handle, void* buffer, unsigned __int64 count) = 0;
  virtual __int64 _SetPointer(H handle, int origin, __int64 distance) = 0;
  virtual unsigned __int64 _Write(H handle, const void* buffer, unsigned __int64 count) = 0;

  H hFile = nullptr;   // system file handle; null when no file is open
  std::wstring sPath;  // the path the object is bound to
};

class FileHdd : public FileOperation<void*>, public virtual Smart::Base {
 public:
  enum BomKind : int {
    BOM_NONE = 0,
    BOM_UTF8 = 1,
    BOM_UTF16BE = 2,
    BOM_UTF16LE = 3,
    BOM_UTF32BE = 4,
    BOM_UTF32LE = 5,
  };

  FileHdd();
  explicit FileHdd(const std::wstring& path);
  ~FileHdd() override;
  FileHdd(const FileHdd&) = delete;
  FileHdd& operator=(const FileHdd&) = delete;

  void Init(const std::wstring& path, void* handle, bool closeOpen, bool closeOnDestroy);
  void Reset();
  void SplitPath();

  void* _Create(const std::wstring& path, unsigned long disposition);
  void* Create(unsigned long disposition);
  void* Open(const std::wstring& path);

  void _Close(void* handle) override;
  unsigned __int64 _Read(void* handle, void* buffer, unsigned __int64 count) override;
  __int64 _SetPointer(void* handle, int origin, __int64 distance) override;
  unsigned __int64 _Write(void* handle, const void* buffer, unsigned __int64 count) override;

  unsigned int _Size32(void* handle);
  unsigned __int64 _Size64(void* handle);
  void CheckHandle(const std::wstring& caller, void* handle) const;
  // The same check with the caller's place composed only for the report.
  void CheckHandle(const Error::Site& caller, void* handle) const {
    if (!handle) CheckHandle(caller.Text(), handle);
  }
  void SetEndPhysical(void* handle);
  // Has the system write what the handle wrote through to the disk.
  void Flush(void* handle);
  void Truncate();
  void WriteAtBegin(const void* buffer, unsigned __int64 count);
  void WriteBOM();
  BomKind ReadBOM();
  // The text of `count` UTF-16 units or ANSI bytes from the current position. A text holding a
  // NUL is refused with a report naming its byte and line: nothing after it would be read.
  std::wstring ReadStringW(unsigned __int64 count);
  std::wstring ReadStringA(unsigned __int64 count);
  std::wstring PathByHandle(void* handle);
  std::wstring GetPath();

  // Deletes one existing regular file through the shell; false for anything else.
  static bool ShellDelete(const std::wstring& path);
  // Whether this process runs under Wine, where a file is a Unix file.
  static bool UnderWine();
  // Whether nothing is found at a path: the system finds no file or no folder on the way to it.
  static bool Missing(const std::wstring& path);
  // The path made full as the system makes it; empty when the system does not.
  static std::wstring FullPath(const std::wstring& path);
  // What tells the system, with DACL_SECURITY_INFORMATION, to keep the DACL of a security
  // descriptor protected from inheritance as it is in `sd`, or not.
  static SECURITY_INFORMATION DaclProtection(PSECURITY_DESCRIPTOR sd);

  // The sizes of the chunks a transfer of count bytes is made of (at most 0xFFFFFFFF each).
  struct ChunkPlan {
    unsigned __int64 nChunks;  // number of ReadFile/WriteFile calls
    unsigned long nLast;       // size of the last chunk (0xFFFFFFFF when all are full)
  };
  static ChunkPlan PlanChunks(unsigned __int64 count);

  // The name of the object's event for a path.
  static std::wstring EventName(const std::wstring& path);

  bool bClose = true;
  DWORD nAccess = GENERIC_READ | GENERIC_WRITE;
  DWORD nAttributes = FILE_ATTRIBUTE_NORMAL;
  DWORD nShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE hTemplate = nullptr;
  std::wstring sExtension;
  std::wstring sFileName;
  std::wstring sBaseName;
  std::wstring sFolder;
  Sync::CriticalSection cs;
  Sync::Event event;

 private:
  [[noreturn]] void RefuseNul(unsigned __int64 byte, unsigned __int64 line, bool wideMark) const;
  unsigned __int64 Transfer(bool write, void* handle, void* buffer, unsigned __int64 count,
                            const Error::Site& where);
};

// Restores a file's pointer when it leaves the scope.
template <typename T>
class RETURNPOINTER {
 public:
  explicit RETURNPOINTER(T* file);
  virtual ~RETURNPOINTER();
  RETURNPOINTER(const RETURNPOINTER&) = delete;
  RETURNPOINTER& operator=(const RETURNPOINTER&) = delete;

  // Puts the pointer back: to the end when the saved position lies past it, else to the
  // saved position. Done once; a failure passes on.
  void Restore();

  unsigned __int64 nPosition = 0;
  T* pFile = nullptr;
};

template <typename T>
RETURNPOINTER<T>::RETURNPOINTER(T* file) : pFile(file) {
  nPosition = static_cast<unsigned __int64>(pFile->_SetPointer(pFile->hFile, FILE_CURRENT, 0));
}

template <typename T>
void RETURNPOINTER<T>::Restore() {
  T* file = pFile;
  pFile = nullptr;
  if (nPosition > file->_Size64(file->hFile))
    file->_SetPointer(file->hFile, FILE_END, 0);
  else
    file->_SetPointer(file->hFile, FILE_BEGIN, static_cast<__int64>(nPosition));
}

template <typename T>
RETURNPOINTER<T>::~RETURNPOINTER() {
  if (!pFile) return;
  try {
    Restore();
  } catch (...) {
  }
}

}  // namespace Utils
