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
  // The access the file that gets the DACL is opened with, besides its own.
  DWORD Access() const { return dacl_ ? WRITE_DAC | READ_CONTROL : 0; }
  // What the file that gets the DACL is created with: under Wine the DACL itself, so that the
  // mode Wine makes of it passes through the process's umask; elsewhere nothing.
  SECURITY_ATTRIBUTES* AtCreation();
  // Gives the DACL as read, inherited entries and protection included, to the file open on `to`;
  // false with the system's last error. Without a DACL there is nothing to give. Under Wine a file
  // created with the DACL keeps the mode it got, narrowed by the umask, unless the DACL gives the
  // owner no right that it does not give everyone and the umask took some that it gives.
  bool GiveTo(HANDLE to) const;

 private:
  struct LocalFreed {
    void operator()(void* p) const { LocalFree(p); }
  };
  std::unique_ptr<void, LocalFreed> sd_;  // allocated by the system
  PACL dacl_ = nullptr;                   // inside sd_
  bool wine_ = false;
  bool giveAgain_ = false;  // under Wine: the DACL may be given again after creation
  SECURITY_ATTRIBUTES attributes_{};
};

}  // namespace Utils
