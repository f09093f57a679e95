#include "utils/Utils.KeyIndex.h"

#include <algorithm>
#include <utility>

#include "utils/Utils.Lines.h"
#include "utils/Utils.TextScan.h"

namespace Utils {

void KeyIndex::Build(const std::wstring& text, bool tagged, wchar_t open, wchar_t close) {
  // Emptied, keeping the room of the last build for this one.
  openBlock_ = false;
  headers_.clear();
  names_.clear();
  keyLines_.clear();
  lastKeyStart_ = 0;
  keys_.Clear();
  tagged_ = tagged;
  open_ = open;
  close_ = close;
  keys_.Reserve(TextScan::CountChar(text.data(), text.size(), L'\n'));  // a key a line at the most
  std::wstring buffer;
  unsigned section = 0;
  for (size_t pos = 0, n = text.size(); pos < n;) {
    size_t next;
    const size_t end = Lines::LineEnd(text, pos, next);
    const wchar_t* line = text.data() + pos;
    const size_t len = end - pos;
    if (len == 0 || (len >= 2 && line[0] == L'/' && line[1] == L'/')) {
      pos = next;
      continue;
    }
    if (Lines::StartsBlock(text, pos, end)) {
      pos = Lines::BlockNext(text, pos);
      if (pos == std::wstring::npos) {
        openBlock_ = true;
        break;
      }
      continue;
    }
    if (tagged && TextScan::FindChar(line, len, open) != len) {
      const std::wstring_view name = Lines::HeaderName(Lines::KeptHeader(line, len, buffer), close);
      AddHeader(pos, name);
      section = headers_.back().isEnd ? 0 : static_cast<unsigned>(headers_.size());
    } else {
      const size_t eq = TextScan::FindChar(line, len, L'=');
      if (eq != len) AddKey(text, pos, section, std::wstring_view(line, eq));
    }
    pos = next;
  }
}

void KeyIndex::Edited(size_t at, size_t n, size_t add) {
  if (add == n) return;
  const size_t from = at + n, delta = add - n;  // unsigned: a shrinking edit wraps as it should
  auto h = std::lower_bound(headers_.begin(), headers_.end(), from,
                            [](const HeaderLine& l, size_t v) { return l.start < v; });
  for (; h != headers_.end(); ++h) h->start += delta;
  if (keyLines_.empty() || lastKeyStart_ < from) return;
  for (KeyLine& k : keyLines_)
    if (k.start >= from) k.start += delta;
  lastKeyStart_ += delta;
}

void KeyIndex::AddHeader(size_t start, std::wstring_view name) {
  const bool isEnd = name == L"End";
  if (!isEnd) names_.emplace(std::wstring(name), headers_.size());
  headers_.push_back({start, isEnd});
}

void KeyIndex::AddKey(const std::wstring& text, size_t start, unsigned section, std::wstring_view key) {
  const unsigned hash = NameHash(section, key);
  bool found;
  const size_t slot = keys_.Find(
      hash,
      [&](unsigned k) {
        const KeyLine& l = keyLines_[k];
        return l.section == section && text.compare(l.start, key.size(), key.data(), key.size()) == 0 &&
               text[l.start + key.size()] == L'=';
      },
      found);
  if (found) return;  // a later line of a key counts for nothing
  keys_.Put(slot, hash, static_cast<unsigned>(keyLines_.size()));
  keyLines_.push_back({start, section});
  lastKeyStart_ = std::max(lastKeyStart_, start);
}

size_t KeyIndex::Header(const std::wstring& name) const {
  const auto it = names_.find(name);
  return it == names_.end() ? npos : it->second;
}

size_t KeyIndex::Find(const std::wstring& text, unsigned section, std::wstring_view key) const {
  bool found;
  const size_t slot = keys_.Find(
      NameHash(section, key),
      [&](unsigned k) {
        const size_t s = keyLines_[k].start;
        return keyLines_[k].section == section && s + key.size() < text.size() && text[s + key.size()] == L'=' &&
               text.compare(s, key.size(), key.data(), key.size()) == 0;
      },
      found);
  return found ? keyLines_[keys_.Number(slot)].start : npos;
}

bool KeyIndex::operator==(const KeyIndex& other) const {
  auto lines = [](const KeyIndex& x) {
    std::vector<std::pair<size_t, unsigned>> v;
    for (const KeyLine& k : x.keyLines_) v.emplace_back(k.start, k.section);
    std::sort(v.begin(), v.end());
    return v;
  };
  return tagged_ == other.tagged_ && open_ == other.open_ && close_ == other.close_ &&
         openBlock_ == other.openBlock_ && headers_ == other.headers_ && names_ == other.names_ &&
         lines(*this) == lines(other);
}

}  // namespace Utils
