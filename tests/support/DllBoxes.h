#pragma once
// Records the message boxes that anything in this process shows through User32's
// MessageBoxTimeoutW, the built DLL's included (the library's own hook, BoxCapture, reaches only the
// library linked into the test program). While a DllBoxes lives, the function begins with a jump
// to a recorder: each box is recorded instead of shown, and the call returns IDOK at once.
//
//   TestSupport::DllBoxes boxes;
//   Dll<void (*)(const wchar_t*, int*, unsigned long long)>("ScrivoSetKeyIntArrayW")(L"k", a, ~0ull);
//   ASSERT_EQ(boxes.Count(), 1u);
#include <windows.h>

#include "support/BoxCapture.h"

namespace TestSupport {

class DllBoxes : public BoxList {
 public:
  // Patches the function (one DllBoxes at a time). Each box stays up `upMs` after it is recorded, as
  // one that waits for the user, before its call returns.
  explicit DllBoxes(DWORD upMs = 0);
  ~DllBoxes();  // puts its first instructions back

 private:
  static int WINAPI Recorder(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type, WORD language,
                             DWORD timeoutMs);

  const DWORD upMs_;
  unsigned char* target_ = nullptr;
  unsigned char saved_[12] = {};
};

}  // namespace TestSupport
