#pragma once
// The document bound to a file (Open, Close, Delete), the process-wide document class and the
// per-thread result texts. Close saves with the pieces of MT.SavedBytes (the bytes), MT.SaveTarget
// (the path and the new file beside it) and MT.InPlace (the write over the file itself).
#include <atomic>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "mt/MT.Arrays.h"
#include "mt/MT.Path.h"
#include "mt/MT.StringArrays.h"
#include "mt/MT.Values.h"
#include "utils/Utils.FileHdd.h"
#include "utils/Utils.Scrivo.h"
#include "utils/Utils.Synchronize.h"

namespace MT {

// Typed key members: each forwards to the worker of the same name in MT::Values, on this document.
#define SCRIVO_TYPED_KEY_MEMBER(Name)                          \
  template <typename T, typename... A>                         \
  decltype(auto) Name(A&&... args) {                           \
    return Values::Name<T>(*this, std::forward<A>(args)...);   \
  }
#define SCRIVO_KEY_MEMBER(Name)                              \
  template <typename... A>                                   \
  decltype(auto) Name(A&&... args) {                         \
    return Values::Name(*this, std::forward<A>(args)...);    \
  }

// The bytes Close writes for the document's text (MT.SavedBytes.h).
class SavedBytes;

// Prefix of the per-file mutex name; other processes build the same name.
inline constexpr const wchar_t* kMutexPrefix = L"class MT::TAV_RIN<0>_";

class Tavrin : public Utils::Tavrin {
 public:
  // Warning boxes (text, caption) to be shown later.
  using Boxes = std::vector<std::pair<std::wstring, const wchar_t*>>;

  Tavrin();
  explicit Tavrin(PathEnvironment environment);
  ~Tavrin() override;
  Tavrin(const Tavrin&) = delete;
  Tavrin& operator=(const Tavrin&) = delete;

  // Binds the document to a file: a relative name is joined to the terminal's files folder.
  // flag 0 reads ANSI text, any other value UTF-16LE with the FF FE mark. A file whose text holds
  // a NUL is refused. An Open that fails leaves the disk as it found it; a changed document that
  // it drops unsaved is reported.
  void Open(const std::wstring& name, const std::wstring& tags, const int flag);
  // Writes the text back (Save) when the last Open read it in full, unless the document is unchanged
  // since that Open and the file holds its bytes already; then lets the file go. A Close that fails
  // leaves the document open, and its report ends with what is true of the file.
  void Close();
  // Deletes the file of the last Open once it is closed; after a failed Open it refuses.
  void Delete();
  std::wstring ResolvePath(const std::wstring& name);

  // The open file's size in bytes.
  unsigned __int64 Size();
  // Name of the per-file mutex for a resolved path.
  static std::wstring MutexName(const std::wstring& path);

  MT::Path& GetPath() { return path; }

  // Scalars and numeric arrays of one to three dimensions.
  SCRIVO_TYPED_KEY_MEMBER(SetKey)
  SCRIVO_TYPED_KEY_MEMBER(GetKey)
  SCRIVO_TYPED_KEY_MEMBER(SetKeyArray)
  SCRIVO_TYPED_KEY_MEMBER(GetKeyArray)
  SCRIVO_TYPED_KEY_MEMBER(SetKeyArray2)
  SCRIVO_TYPED_KEY_MEMBER(GetKeyArray2)
  SCRIVO_TYPED_KEY_MEMBER(SetKeyArray3)
  SCRIVO_TYPED_KEY_MEMBER(GetKeyArray3)
  // Strings: vectors, text pointer arrays (A, W) and terminal string records (MA, MW).
  SCRIVO_KEY_MEMBER(SetKeyVector)
  SCRIVO_KEY_MEMBER(GetKeyVector)
  SCRIVO_KEY_MEMBER(SetKeyVector2)
  SCRIVO_KEY_MEMBER(GetKeyVector2)
  SCRIVO_KEY_MEMBER(SetKeyVector3)
  SCRIVO_KEY_MEMBER(GetKeyVector3)
  SCRIVO_KEY_MEMBER(SetKeyStringArrayA)
  SCRIVO_KEY_MEMBER(SetKeyStringArrayW)
  SCRIVO_KEY_MEMBER(SetKeyStringArrayMA)
  SCRIVO_KEY_MEMBER(SetKeyStringArrayMW)
  SCRIVO_KEY_MEMBER(SetKeyStringArray2A)
  SCRIVO_KEY_MEMBER(SetKeyStringArray2W)
  SCRIVO_KEY_MEMBER(SetKeyStringArray2MA)
  SCRIVO_KEY_MEMBER(SetKeyStringArray2MW)
  SCRIVO_KEY_MEMBER(SetKeyStringArray3A)
  SCRIVO_KEY_MEMBER(SetKeyStringArray3W)
  SCRIVO_KEY_MEMBER(SetKeyStringArray3MA)
  SCRIVO_KEY_MEMBER(SetKeyStringArray3MW)
  SCRIVO_KEY_MEMBER(GetKeyStringArrayA)
  SCRIVO_KEY_MEMBER(GetKeyStringArrayW)
  SCRIVO_KEY_MEMBER(GetKeyStringArrayMA)
  SCRIVO_KEY_MEMBER(GetKeyStringArrayMW)
  SCRIVO_KEY_MEMBER(GetKeyStringArray2A)
  SCRIVO_KEY_MEMBER(GetKeyStringArray2W)
  SCRIVO_KEY_MEMBER(GetKeyStringArray3A)
  SCRIVO_KEY_MEMBER(GetKeyStringArray3W)
  SCRIVO_KEY_MEMBER(GetKeyStringArray3MA)
  SCRIVO_KEY_MEMBER(GetKeyStringArray3MW)

 protected:
  // In a document saved as ANSI text, refuses a text that the code page cannot hold exactly.
  void CheckStorable(const std::wstring& text) override;
  // Open, Close and Delete hold the binding for their whole run (Turn).
  class Turn;
  // Open under the binding; the boxes it has to show wait in `boxes` until the binding is let go.
  void Bind(const std::wstring& name, const std::wstring& tags, const int flag, Boxes& boxes);
  // After a caller that ended holding the binding: what an unfinished Open took is let go.
  void Recover();
  // Lets go of a held document: the file closed unwritten, the mutex released.
  void Drop();
  // Closes the file handle, if any, and clears it.
  void CloseFile();
  // The warning that Open dropped the changed document of `path` unsaved.
  static void ReportDropped(const std::wstring& path, Boxes& boxes);
  // Reads the opened file and hands its text to the engine, whose warnings go into `boxes`.
  void Load(const std::wstring& tags, const int flag, Boxes& boxes);
  // Writes the bytes into a new file (NewFile: a name of its own beside the target, created with the
  // file's attributes) beside the path that names the open file (checked to reach that very file by a
  // last name that is no link; for a file that lost its name, the path Open was given, its folders made
  // again), flushed to disk, closes the open file and renames the new one over that path in one step,
  // once its name is checked to still hold it. The new file is held without sharing and marked until
  // its rename, which goes through its own handle. A failure on the way leaves the file as it was, open
  // again where it can be opened (else the next Close opens it). Writes over the open file instead where
  // it has more than one name, where no path is known to name it or where no new file can be made beside
  // it; never over a file that lost its name, and never where other Closes hold every new file's name.
  void Save(const SavedBytes& bytes);

  int nCoding = -1;
  std::wstring sOpenTags;
  // The per-file mutex, held by the document from the Open that takes it to the Close or Open that
  // lets it go, whichever threads call them. Declared before the file: at destruction the file closes
  // first.
  Utils::Sync::KeptMutex mutex;
  Utils::FileHdd file;
  MT::Path path;

  bool bLoaded = false;  // the open file's text was read in full by a successful Open
  bool bOpenFailed = false;         // the last Open failed: Delete has no file to delete
  std::atomic<bool> bAnsi{false};   // the held document is saved in the ANSI code page
  std::size_t nLoadedHash = 0;      // hash of the text as the last successful Open left it
  unsigned long long nOpenVersion = 0;  // the engine's text version as the last successful Open left it
  std::wstring sLastOpened;  // path of the last successful Open
  // Open, Close and Delete change the binding one at a time; readers and writers take `cs` alone. A
  // kernel mutex, so that a caller's thread ended inside one of them (the terminal ends a program
  // that does not stop in time, above all one that waits in Open) leaves it to the next caller.
  Utils::Sync::Mutex binding;
};

// The class of the process-wide document.
template <int N>
class TAV_RIN : public Tavrin {};

// The calling thread's result texts: its last text result of each width, valid until its next one
// of that width and given back when the thread ends.
class SyncText {
 public:
  static char* StoreA(std::string text);
  static wchar_t* StoreW(std::wstring text);
};

}  // namespace MT

#undef SCRIVO_TYPED_KEY_MEMBER
#undef SCRIVO_KEY_MEMBER
