#pragma once
// Where Close saves the document: the path that names the open file, checked to reach that very file,
// and the new file written beside it, which takes that path in one rename.
#include <windows.h>

#include <string>

namespace MT {

// How many names a new file of Close's may take beside a file: each Close takes the first that no
// other Close is still writing.
inline constexpr int kNewFileSlots = 4;

// Name of the new file that Close writes beside a file of this name, in one of its slots: "~", 16
// hexadecimal digits of the name's hash, ".<slot>" past the first slot and ".scrivo-tmp", as short
// whatever the name.
std::wstring NewFileName(const std::wstring& name, int slot = 0);

// Where a file is: its index on its volume, and the volume's serial number. The index is a cheap query
// (FileInternalInformation); under Wine the serial costs about a millisecond a query and is left out:
// there a path names the file only where its last name holds it, which puts it on the file's own
// volume, and a new file's path lies in the folder it was made in.
struct FileId {
  LONGLONG index = 0;
  DWORD volume = 0;
  bool Of(HANDLE handle);
  bool operator==(const FileId& other) const { return index == other.index && volume == other.volume; }
};

// Where Close saves through a new file: `target`, the path the new file replaces, and beside it the
// new file's names. The open file is saved at the path that names it; one that lost its name (another
// program removed it, or renamed another file over it) at the path it was opened by, over the file
// found there now (through a link, at its target) or as a new file. `target` is empty when none passes.
struct SavePaths {
  SavePaths(HANDLE handle, const std::wstring& opened);
  // The new file's path in `slot`; empty without a target.
  std::wstring NewFilePath(int slot) const;
  // Removes what a Close ended part-way left: a new file in any slot, and the one that earlier versions
  // wrote beside `opened` under its name with ".scrivo-tmp" added; each only where it is a plain file
  // of that one name, reached through no link, neither the document's file nor the target's, and no
  // Close can still be writing it (NewFile). Anything else found there is left alone.
  void RemoveLeftovers(const std::wstring& opened) const;

  FileId document;  // the open file
  std::wstring target;
  DWORD links = 0;     // the open file's names
  bool named = false;  // the open file has a name: a link, and no delete pending
};

// Close's new file beside the target, from its creation to its rename. It is always made anew, never
// one found there, held without sharing and marked at once as written by a live Close: a lock of one
// byte far past any data, which binds the processes of every Wine prefix too (sharing binds only those
// of one wineserver) and goes with the handle, or with its process when that ends. A plain file found
// under a slot's name (SavePaths::RemoveLeftovers) whose mark can be taken is what an ended Close left:
// it is removed and the slot taken; one held or marked is another Close's, and the next slot is tried,
// as it is where the name holds anything else that a file can be opened by (a link, a second name of a
// file) and where this file has no name left once marked (another Close removed it as a leftover
// before the mark).
class NewFile {
 public:
  // Creates the new file with these rights, security and attributes in the first free slot.
  NewFile(const SavePaths& paths, DWORD access, SECURITY_ATTRIBUTES* security, DWORD attributes);
  // Closes a handle still held and leaves its file: its name may be another Close's by then.
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  bool Made() const { return handle != INVALID_HANDLE_VALUE; }
  // Whether the new file's path still names this very file: under Wine a rename through the handle
  // moves whatever that name holds.
  bool Named() const;
  // Removes the new file through its own handle and closes it.
  void Discard();
  // Renames the new file over the target through its own handle, with its mark, and closes it; false
  // with the system's error, the file still held.
  bool RenameOver(const std::wstring& target);

  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring path;   // where it was made; else the first slot's path
  bool taken = false;  // none made: other Closes, other programs or files left alone hold every slot
  DWORD error = 0;     // none made for another reason: the system's error

 private:
  FileId id_;
};

// The attributes of the document's file that the file taking its place is created with.
inline constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Makes the folders missing on the way to the file of a path, as Open does; false with the system's
// error.
bool MakeFolders(const std::wstring& path);

}  // namespace MT
