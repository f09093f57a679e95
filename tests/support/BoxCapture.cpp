#include "support/BoxCapture.h"

#include <gtest/gtest.h>

#include <atomic>

namespace TestSupport {

namespace {
std::atomic<BoxCapture*> current{nullptr};
}  // namespace

BoxCapture::BoxCapture() {
  InitializeCriticalSection(&lock_);
  previous_ = current.exchange(this);
  previousHook_ = Utils::SetMessageBoxHook(&BoxCapture::Hook);
}

BoxCapture::~BoxCapture() {
  Utils::SetMessageBoxHook(previousHook_);
  current.store(previous_);
  DeleteCriticalSection(&lock_);
}

int BoxCapture::Hook(const wchar_t* text, const wchar_t* caption, UINT type, DWORD timeoutMs) {
  if (BoxCapture* capture = current.load())
    capture->Record(Box{text ? text : L"", caption ? caption : L"", type, timeoutMs});
  return IDOK;
}

void BoxCapture::Record(Box box) {
  EnterCriticalSection(&lock_);
  boxes_.push_back(std::move(box));
  LeaveCriticalSection(&lock_);
}

std::vector<Box> BoxCapture::Boxes() const {
  EnterCriticalSection(&lock_);
  std::vector<Box> copy = boxes_;
  LeaveCriticalSection(&lock_);
  return copy;
}

std::size_t BoxCapture::Count() const { return Boxes().size(); }

Box BoxCapture::operator[](std::size_t i) const {
  const std::vector<Box> boxes = Boxes();
  EXPECT_LT(i, boxes.size()) << "no box number " << i;
  return i < boxes.size() ? boxes[i] : Box{L"", L"", 0, 0};
}

void BoxCapture::Clear() {
  EnterCriticalSection(&lock_);
  boxes_.clear();
  LeaveCriticalSection(&lock_);
}

}  // namespace TestSupport
