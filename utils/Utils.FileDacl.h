#pragma once
// The DACL of an open file, read to be given to the file that takes its place.
#include <windows.h>

#include <memory>

namespace Utils {

class FileDacl {
 public:
  // Reads the DACL of the open file: ERROR_SUCCESS, or the system's code. A file system without
  // ACLs gives none, and none is kept.
  DWORD Read(HANDLE file);
  // Whether there is a DACL to give: the file that gets it is opened with WRITE_DAC.
  bool Present() const { return dacl_ != nullptr; }
  // Gives the DACL as read, inherited entries and protection included, to the file open on `to`;
  // false with the system's last error. Without a DACL there is nothing to give.
  bool GiveTo(HANDLE to) const;

 private:
  struct LocalFreed {
    void operator()(void* p) const { LocalFree(p); }
  };
  std::unique_ptr<void, LocalFreed> sd_;  // allocated by the system
  PACL dacl_ = nullptr;                   // inside sd_
};

}  // namespace Utils
