#pragma once
// Records the message boxes the library would show. While a BoxCapture lives, every
// Utils::MessageBoxTimeoutW call in this process is recorded and returns at once (result IDOK).
//
//   TestSupport::BoxCapture boxes;
//   ... code that shows a box ...
//   ASSERT_EQ(boxes.Count(), 1u);
//   EXPECT_EQ(boxes[0].caption, L"Utils::Tavrin::CheckSection");
//   EXPECT_EQ(boxes[0].type, 0x52040u);
//   EXPECT_EQ(boxes[0].timeoutMs, 20000u);
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "utils/Utils.Error.h"

namespace TestSupport {

struct Box {
  std::wstring text;
  std::wstring caption;
  UINT type;
  DWORD timeoutMs;
};

// The boxes recorded so far, safe from any thread; what BoxCapture and DllBoxes record into.
class BoxList {
 public:
  BoxList() { InitializeCriticalSection(&lock_); }
  ~BoxList() { DeleteCriticalSection(&lock_); }
  BoxList(const BoxList&) = delete;
  BoxList& operator=(const BoxList&) = delete;

  std::vector<Box> Boxes() const;  // copies, in the order shown
  std::size_t Count() const;
  Box operator[](std::size_t i) const;  // copy of box i (fails the test's assertion if missing)
  void Clear();

 protected:
  void Record(Box box);

 private:
  mutable CRITICAL_SECTION lock_;
  std::vector<Box> boxes_;
};

class BoxCapture : public BoxList {
 public:
  BoxCapture();   // installs the hook (captures nest: the innermost records)
  ~BoxCapture();  // puts back what was installed before

 private:
  static int Hook(const wchar_t* text, const wchar_t* caption, UINT type, DWORD timeoutMs);

  BoxCapture* previous_;
  Utils::MessageBoxHook previousHook_;
};

}  // namespace TestSupport
