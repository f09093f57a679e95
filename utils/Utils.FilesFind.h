#pragma once
// Listing of folder entries and the kind of a local path.
#include <windows.h>

#include <string>
#include <vector>

#include "utils/Utils.Synchronize.h"

namespace Utils {

class FilesFind {
 public:
  FilesFind();
  virtual ~FilesFind();
  FilesFind(const FilesFind&) = delete;
  FilesFind& operator=(const FilesFind&) = delete;

  // Entries matching the path (a folder or a pattern) whose attributes share a bit with mask.
  unsigned __int64 GetList(const std::wstring& path, unsigned short mask, std::vector<WIN32_FIND_DATAW>& list);
  // 0 nothing found, 1 folder, 2 file.
  unsigned short Status(const std::wstring& path);

  static unsigned __int64 GetListHdd(const std::wstring& path, std::vector<WIN32_FIND_DATAW>& list);
  static unsigned short StatusHdd(const std::wstring& path);

  Sync::CriticalSection cs;
};

}  // namespace Utils
