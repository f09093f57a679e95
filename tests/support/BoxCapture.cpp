#include "support/BoxCapture.h"

#include <gtest/gtest.h>

#include <atomic>

namespace TestSupport {

namespace {
std::atomic<BoxCapture*> current{nullptr};
}  // namespace

BoxCapture::BoxCapture() {
  previous_ = current.exchange(this);
  previousHook_ = Utils::SetMessageBoxHook(&BoxCapture::Hook);
}

BoxCapture::~BoxCapture() {
  Utils::SetMessageBoxHook(previousHook_);
  current.store(previous_);
}

int BoxCapture::Hook(const wchar_t* text, const wchar_t* caption, UINT type, DWORD timeoutMs) {
  if (BoxCapture* capture = current.load())
    capture->Record(Box{text ? text : L"", caption ? caption : L"", type, timeoutMs});
  return IDOK;
}

void BoxList::Record(Box box) {
  EnterCriticalSection(&lock_);
  boxes_.push_back(std::move(box));
  LeaveCriticalSection(&lock_);
}

std::vector<Box> BoxList::Boxes() const {
  EnterCriticalSection(&lock_);
  std::vector<Box> copy = boxes_;
  LeaveCriticalSection(&lock_);
  return copy;
}

std::size_t BoxList::Count() const { return Boxes().size(); }

Box BoxList::operator[](std::size_t i) const {
  const std::vector<Box> boxes = Boxes();
  EXPECT_LT(i, boxes.size()) << "no box number " << i;
  return i < boxes.size() ? boxes[i] : Box{L"", L"", 0, 0};
}

void BoxList::Clear() {
  EnterCriticalSection(&lock_);
  boxes_.clear();
  LeaveCriticalSection(&lock_);
}

}  // namespace TestSupport
