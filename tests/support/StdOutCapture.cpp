#include "support/StdOutCapture.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>

namespace TestSupport {

StdOutCapture::StdOutCapture(bool textMode) : path_(dir_ / L"stdout.txt") {
  std::fflush(stdout);
  saved_ = _dup(1);
  const int fd = _wopen(path_.c_str(), _O_CREAT | _O_TRUNC | _O_WRONLY | (textMode ? _O_TEXT : _O_BINARY),
                        _S_IREAD | _S_IWRITE);
  _dup2(fd, 1);
  _close(fd);
}

StdOutCapture::~StdOutCapture() { Restore(); }

std::string StdOutCapture::Text() {
  Restore();
  return ReadBytes(path_);
}

void StdOutCapture::Restore() {
  if (saved_ < 0) return;
  std::fflush(stdout);
  _dup2(saved_, 1);
  _close(saved_);
  saved_ = -1;
}

}  // namespace TestSupport
