#pragma once
// Caller memory as a terminal passes it to the key readers: plain elements, text buffers behind
// an array of pointers, and string records. Every block lies between two guards and starts filled
// with a known byte, so a test sees each write outside what a reader was allowed to fill.
//
//   TestSupport::Guarded<int> a(4);          // 4 ints, all bytes kFill
//   read(a.data(), 4);
//   EXPECT_EQ(a.At(0), 1);  EXPECT_FALSE(a.Written(3));  EXPECT_TRUE(a.GuardsIntact());
//
// And elements that end where a no-access page begins, for the writers: reading past the last one
// ends the process with an access violation, as it would end a terminal.
//
//   TestSupport::BeforeNoAccess<int> v({1, 2, 3});
//   write(L"k", v.data(), 3);                // reads 1, 2, 3; a fourth read would fault
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace TestSupport {

inline constexpr unsigned char kFill = 0xA5;  // no value the tests read has these bytes
inline constexpr std::size_t kGuard = 32;     // bytes on each side of a block

// `count` elements of T (T may be a pointer or a packed record) between two guards.
template <class T>
class Guarded {
 public:
  explicit Guarded(std::size_t count) : count_(count), bytes_(2 * kGuard + count * sizeof(T), kFill) {}
  T* data() { return reinterpret_cast<T*>(bytes_.data() + kGuard); }
  const T* data() const { return reinterpret_cast<const T*>(bytes_.data() + kGuard); }
  std::size_t size() const { return count_; }
  T At(std::size_t i) const {
    T value;
    std::memcpy(static_cast<void*>(&value), Cell(i), sizeof(T));
    return value;
  }
  void Set(std::size_t i, const T& value) { std::memcpy(const_cast<unsigned char*>(Cell(i)), &value, sizeof(T)); }
  // Element i holds something else than the fill.
  bool Written(std::size_t i) const {
    for (std::size_t k = 0; k < sizeof(T); ++k)
      if (Cell(i)[k] != kFill) return true;
    return false;
  }
  bool GuardsIntact() const {
    for (std::size_t k = 0; k < kGuard; ++k)
      if (bytes_[k] != kFill || bytes_[bytes_.size() - 1 - k] != kFill) return false;
    return true;
  }
  // Nothing of the block or its guards was written.
  bool Untouched() const {
    for (unsigned char b : bytes_)
      if (b != kFill) return false;
    return true;
  }

 private:
  const unsigned char* Cell(std::size_t i) const { return bytes_.data() + kGuard + i * sizeof(T); }
  std::size_t count_;
  std::vector<unsigned char> bytes_;
};

// The text of `capacity` characters at `p`: up to the first zero, or kFill characters when the
// buffer holds no zero (a reader always terminates what it fills).
template <class C>
std::basic_string<C> Terminated(const C* p, std::size_t capacity) {
  std::size_t n = 0;
  while (n < capacity && p[n] != 0) ++n;
  return n == capacity ? std::basic_string<C>() : std::basic_string<C>(p, n);
}

// `count` text buffers of `capacity` characters (C = char or wchar_t) behind a guarded array of
// pointers, each buffer guarded too.
template <class C>
class TextBuffers {
 public:
  TextBuffers(std::size_t count, std::size_t capacity) : pointers_(count), capacity_(capacity) {
    for (std::size_t i = 0; i < count; ++i) {
      buffers_.emplace_back(capacity);
      pointers_.Set(i, buffers_.back().data());
    }
  }
  C** data() { return pointers_.data(); }
  std::basic_string<C> Text(std::size_t i) const { return Terminated(buffers_[i].data(), capacity_); }
  bool Written(std::size_t i) const {
    for (std::size_t k = 0; k < capacity_; ++k)
      if (buffers_[i].Written(k)) return true;
    return false;
  }
  // The pointers are as they were and no guard was written.
  bool GuardsIntact() const {
    for (std::size_t i = 0; i < buffers_.size(); ++i)
      if (!buffers_[i].GuardsIntact() || pointers_.At(i) != buffers_[i].data()) return false;
    return pointers_.GuardsIntact();
  }
  bool Untouched() const {
    for (std::size_t i = 0; i < buffers_.size(); ++i)
      if (!buffers_[i].Untouched()) return false;
    return GuardsIntact();
  }

 private:
  Guarded<C*> pointers_;
  std::vector<Guarded<C>> buffers_;
  std::size_t capacity_;
};

// String records (R = MT::_MQLSTRA or MT::_MQLSTRW) with the given nSize each, every record's
// buffer holding max(nSize, 1) characters; the record array and every buffer are guarded.
template <class R, class C>
class Records {
 public:
  explicit Records(const std::vector<int>& sizes) : records_(sizes.size()) {
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      buffers_.emplace_back(static_cast<std::size_t>(sizes[i] > 1 ? sizes[i] : 1));
      R record;
      record.nSize = sizes[i];
      record.pBuffer = buffers_.back().data();
      records_.Set(i, record);
      before_.push_back(record);
    }
  }
  R* data() { return records_.data(); }
  std::basic_string<C> Text(std::size_t i) const { return Terminated(buffers_[i].data(), buffers_[i].size()); }
  bool Written(std::size_t i) const {
    for (std::size_t k = 0; k < buffers_[i].size(); ++k)
      if (buffers_[i].Written(k)) return true;
    return false;
  }
  // The records hold their nSize and pBuffer as before and no guard was written.
  bool GuardsIntact() const {
    for (std::size_t i = 0; i < buffers_.size(); ++i) {
      const R now = records_.At(i);
      if (!buffers_[i].GuardsIntact() || std::memcmp(&now, &before_[i], sizeof(R)) != 0) return false;
    }
    return records_.GuardsIntact();
  }
  bool Untouched() const {
    for (std::size_t i = 0; i < buffers_.size(); ++i)
      if (!buffers_[i].Untouched()) return false;
    return GuardsIntact();
  }

 private:
  Guarded<R> records_;
  std::vector<Guarded<C>> buffers_;
  std::vector<R> before_;
};

// The elements, copied to the end of committed memory that a no-access page follows.
template <class T>
class BeforeNoAccess {
 public:
  explicit BeforeNoAccess(const std::vector<T>& items) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const std::size_t page = info.dwPageSize, bytes = items.size() * sizeof(T);
    const std::size_t readable = (bytes + page - 1) / page * page;
    base_ = static_cast<unsigned char*>(VirtualAlloc(nullptr, readable + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    if (base_ && VirtualProtect(base_ + readable, page, PAGE_NOACCESS, &old)) {
      data_ = reinterpret_cast<T*>(base_ + readable - bytes);
      if (bytes) std::memcpy(static_cast<void*>(data_), items.data(), bytes);
    }
  }
  ~BeforeNoAccess() {
    if (base_) VirtualFree(base_, 0, MEM_RELEASE);
  }
  BeforeNoAccess(const BeforeNoAccess&) = delete;
  BeforeNoAccess& operator=(const BeforeNoAccess&) = delete;
  // Null when the memory could not be laid out.
  T* data() const { return data_; }

 private:
  unsigned char* base_ = nullptr;
  T* data_ = nullptr;
};

}  // namespace TestSupport
