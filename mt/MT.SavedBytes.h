#pragma once
// The bytes Close writes for the document's text, and whether the open file holds them already.
#include <algorithm>
#include <string>

#include "utils/Utils.FileHdd.h"
#include "utils/Utils.FileScan.h"

namespace MT {

// The bytes Close writes for a text, handed out part by part without a copy of the whole text:
// the FF FE mark and the text as UTF-16LE; an ANSI text of ASCII alone narrowed into a small buffer
// as it goes; any other ANSI text as converted.
class SavedBytes {
 public:
  SavedBytes(const std::wstring& text, bool wide, bool ascii, const std::string& ansi)
      : text_(text), ansi_(ansi), wide_(wide), ascii_(ascii) {}

  unsigned __int64 Size() const {
    return wide_ ? 2 + text_.size() * sizeof(wchar_t) : ascii_ ? text_.size() : ansi_.size();
  }
  // Calls take(const void* bytes, size_t count) for each part of the bytes in [from, to), in order.
  template <typename F>
  void Range(unsigned __int64 from, unsigned __int64 to, F&& take) const {
    unsigned __int64 at = 0;
    Each([&](const void* data, size_t n) {
      const unsigned __int64 begin = std::max(at, from), end = std::min(at + n, to);
      if (begin < end) take(static_cast<const char*>(data) + (begin - at), static_cast<size_t>(end - begin));
      at += n;
    });
  }
  // Calls take(const void* bytes, size_t count) for each part, in order.
  template <typename F>
  void Each(F&& take) const {
    if (wide_) {
      static const char mark[2] = {'\xFF', '\xFE'};
      take(mark, sizeof(mark));
      take(text_.data(), text_.size() * sizeof(wchar_t));
    } else if (ascii_) {
      // 64 KB: a larger buffer costs more in fresh pages than it saves in calls.
      std::string part(std::min<size_t>(text_.size(), 1 << 16), '\0');
      for (size_t at = 0; at < text_.size(); at += part.size()) {
        const size_t n = std::min(part.size(), text_.size() - at);
        Utils::FileScan::NarrowAscii(text_.data() + at, n, &part[0]);
        take(part.data(), n);
      }
    } else {
      take(ansi_.data(), ansi_.size());
    }
  }

 private:
  const std::wstring& text_;
  const std::string& ansi_;
  bool wide_, ascii_;
};

// Whether the open file holds exactly these bytes.
bool Holds(Utils::FileHdd& file, const SavedBytes& bytes);

}  // namespace MT
