#include "support/DllBoxes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>

namespace TestSupport {

namespace {

std::atomic<DllBoxes*> current{nullptr};

// Writes `bytes` over the code at `at`.
bool Overwrite(unsigned char* at, const unsigned char* bytes, std::size_t size) {
  DWORD old = 0;
  if (!VirtualProtect(at, size, PAGE_EXECUTE_READWRITE, &old)) return false;
  std::memcpy(at, bytes, size);
  VirtualProtect(at, size, old, &old);
  return FlushInstructionCache(GetCurrentProcess(), at, size) != 0;
}

}  // namespace

DllBoxes::DllBoxes() {
  InitializeCriticalSection(&lock_);
  DllBoxes* none = nullptr;
  if (!current.compare_exchange_strong(none, this)) {
    ADD_FAILURE() << "another DllBoxes records the boxes";
    return;
  }
  const HMODULE user32 = LoadLibraryW(L"user32.dll");
  const FARPROC box = user32 ? GetProcAddress(user32, "MessageBoxTimeoutW") : nullptr;
  if (!box) {
    ADD_FAILURE() << "no MessageBoxTimeoutW in user32.dll";
    return;
  }
  // mov rax, Record; jmp rax
  unsigned char jump[sizeof saved_] = {0x48, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xE0};
  const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(&DllBoxes::Record);
  std::memcpy(jump + 2, &to, sizeof to);
  unsigned char* const at = reinterpret_cast<unsigned char*>(box);
  std::memcpy(saved_, at, sizeof saved_);
  if (Overwrite(at, jump, sizeof jump))
    target_ = at;
  else
    ADD_FAILURE() << "MessageBoxTimeoutW could not be patched";
}

DllBoxes::~DllBoxes() {
  if (target_ && !Overwrite(target_, saved_, sizeof saved_)) ADD_FAILURE() << "MessageBoxTimeoutW not restored";
  DllBoxes* self = this;
  current.compare_exchange_strong(self, nullptr);
  DeleteCriticalSection(&lock_);
}

int WINAPI DllBoxes::Record(HWND, const wchar_t* text, const wchar_t* caption, UINT type, WORD, DWORD timeoutMs) {
  if (DllBoxes* boxes = current.load()) {
    EnterCriticalSection(&boxes->lock_);
    boxes->boxes_.push_back(Box{text ? text : L"", caption ? caption : L"", type, timeoutMs});
    LeaveCriticalSection(&boxes->lock_);
  }
  return IDOK;
}

std::vector<Box> DllBoxes::Boxes() const {
  EnterCriticalSection(&lock_);
  std::vector<Box> copy = boxes_;
  LeaveCriticalSection(&lock_);
  return copy;
}

std::size_t DllBoxes::Count() const { return Boxes().size(); }

Box DllBoxes::operator[](std::size_t i) const {
  const std::vector<Box> boxes = Boxes();
  EXPECT_LT(i, boxes.size()) << "no box number " << i;
  return i < boxes.size() ? boxes[i] : Box{L"", L"", 0, 0};
}

}  // namespace TestSupport
