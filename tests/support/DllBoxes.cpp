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

DllBoxes::DllBoxes(DWORD upMs) : upMs_(upMs) {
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
  // mov rax, Recorder; jmp rax
  unsigned char jump[sizeof saved_] = {0x48, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xE0};
  const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(&DllBoxes::Recorder);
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
}

int WINAPI DllBoxes::Recorder(HWND, const wchar_t* text, const wchar_t* caption, UINT type, WORD, DWORD timeoutMs) {
  if (DllBoxes* boxes = current.load()) {
    boxes->Record(Box{text ? text : L"", caption ? caption : L"", type, timeoutMs});
    Sleep(boxes->upMs_);
  }
  return IDOK;
}

}  // namespace TestSupport
