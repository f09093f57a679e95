#pragma once
// Everything written to the process's standard output (descriptor 1) while a capture lives.
//
//   TestSupport::StdOutCapture out;
//   ... code that writes ...
//   EXPECT_EQ(out.Text(), "...");
#include <string>

#include "support/TempDir.h"

namespace TestSupport {

class StdOutCapture {
 public:
  // textMode: the output is translated as a console's standard output is (LF written as CR LF);
  // otherwise the bytes pass unchanged.
  explicit StdOutCapture(bool textMode = false);
  ~StdOutCapture();  // puts the standard output back
  StdOutCapture(const StdOutCapture&) = delete;
  StdOutCapture& operator=(const StdOutCapture&) = delete;

  // Puts the standard output back and returns what was written.
  std::string Text();

 private:
  void Restore();

  TempDir dir_;
  std::wstring path_;
  int saved_ = -1;
};

}  // namespace TestSupport
