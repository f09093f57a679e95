#pragma once
// Where Close saves the document: the path that names the open file, checked to reach that very file,
// and the new file written beside it, which takes that path in one rename.
#include <windows.h>

#include <string>

namespace MT {

// Name of the new file that Close writes beside a file of this name: "~", 16 hexadecimal digits of the
// name's hash and ".scrivo-tmp", as short whatever the name.
std::wstring NewFileName(const std::wstring& name);

// Where Close saves through a new file: `target`, the path the new file replaces, and `temp`, the new
// file beside it. The open file is saved at the path that names it; one that lost its name (another
// program removed it, or renamed another file over it) at the path it was opened by, over the file found
// there now (through a link, at its target) or as a new file. Both are empty where none passes.
struct SavePaths {
  SavePaths(HANDLE handle, const std::wstring& opened);
  // Removes what a Close ended part-way left: the new file, and the one that earlier versions wrote
  // beside `opened` under its name with ".scrivo-tmp" added; each only where nobody holds it (another
  // Close may still be writing it).
  void RemoveLeftovers(const std::wstring& opened) const;

  std::wstring target, temp;
  DWORD links = 0;  // the open file's names
};

// The attributes of the document's file that the file taking its place is created with.
inline constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Removes the new file through its own handle and closes it.
void Discard(HANDLE handle);
// Renames the file open on `handle` (with DELETE access) to `to`, over a file found there.
bool RenameOver(HANDLE handle, const std::wstring& to);

}  // namespace MT
