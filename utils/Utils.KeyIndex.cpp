#include "utils/Utils.KeyIndex.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "utils/Utils.Lines.h"
#include "utils/Utils.TextScan.h"

namespace Utils {

void KeyIndex::Clear(size_t lines) {
  // The room of the last fill serves this one.
  openBlock_ = false;
  headers_.clear();
  sections_.clear();
  sectionChars_.clear();
  sectionTable_.Clear();
  keyStart_.clear();
  lastKeyStart_ = 0;
  keys_.Clear();
  appended_.clear();
  tagged_ = false;
  open_ = close_ = 0;
  // A key or a header a line at the most: room never used is never touched, and no vector holds
  // its old and its new copy at once as it grows.
  headers_.reserve(lines);
  keyStart_.reserve(lines);
  appended_.reserve(lines);
}

void KeyIndex::Build(const std::wstring& text, bool tagged, wchar_t open, wchar_t close) {
  const size_t lines = TextScan::CountChar(text.data(), text.size(), L'\n');
  Clear(lines);
  keys_.Reserve(lines);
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
      section = AddHeader(pos, name);
    } else {
      const size_t eq = TextScan::FindChar(line, len, L'=');
      if (eq != len) AddKey(text, pos, section, std::wstring_view(line, eq));
    }
    pos = next;
  }
  Filled(tagged, open, close);
}

void KeyIndex::Edited(size_t at, size_t n, size_t add) {
  if (add == n) return;
  const size_t from = at + n, delta = add - n;  // unsigned: a shrinking edit wraps as it should
  auto h = std::lower_bound(headers_.begin(), headers_.end(), from,
                            [](const HeaderLine& l, size_t v) { return l.start < v; });
  for (; h != headers_.end(); ++h) h->start += delta;
  if (keyStart_.empty() || lastKeyStart_ < from) return;
  for (size_t& k : keyStart_)
    if (k >= from) k += delta;
  lastKeyStart_ += delta;
}

unsigned KeyIndex::AddHeader(size_t start, std::wstring_view name) {
  const bool isEnd = name == L"End";
  if (!isEnd) {
    const unsigned hash = NameHash(0, name);
    bool found;
    const size_t slot = SectionSlot(name, hash, found);
    if (!found) {  // a later header line of a section counts for nothing
      sectionTable_.Put(slot, hash, static_cast<unsigned>(sections_.size()));
      sections_.push_back(
          {headers_.size(), static_cast<unsigned>(sectionChars_.size()), static_cast<unsigned>(name.size())});
      sectionChars_.append(name.data(), name.size());
    }
  }
  headers_.push_back({start, isEnd});
  return isEnd ? 0 : static_cast<unsigned>(headers_.size());
}

void KeyIndex::AddKey(const std::wstring& text, size_t start, unsigned section, std::wstring_view key) {
  const unsigned hash = NameHash(section, key);
  bool found;
  const size_t slot = keys_.Find(hash, [&](unsigned k) { return Is(text, keyStart_[k], section, key); }, found);
  if (found) return;  // a later line of a key counts for nothing
  keys_.Put(slot, hash, static_cast<unsigned>(keyStart_.size()));
  keyStart_.push_back(start);
  lastKeyStart_ = std::max(lastKeyStart_, start);
}

void KeyIndex::Append(size_t start, unsigned section, std::wstring_view key) {
  appended_.push_back(NameHash(section, key));
  keyStart_.push_back(start);
  lastKeyStart_ = start;
}

void KeyIndex::Filled(bool tagged, wchar_t open, wchar_t close) {
  tagged_ = tagged;
  open_ = open;
  close_ = close;
  keys_.PutAll(appended_, static_cast<unsigned>(keyStart_.size() - appended_.size()));
  appended_.clear();  // its room serves the next fill
}

size_t KeyIndex::SectionSlot(std::wstring_view name, unsigned hash, bool& found) const {
  return sectionTable_.Find(hash, [&](unsigned k) { return Name(sections_[k]) == name; }, found);
}

size_t KeyIndex::Header(const std::wstring& name) const {
  bool found;
  const size_t slot = SectionSlot(name, NameHash(0, name), found);
  return found ? sections_[sectionTable_.Number(slot)].header : npos;
}

size_t KeyIndex::Find(const std::wstring& text, unsigned section, std::wstring_view key) const {
  bool found;
  const size_t slot =
      keys_.Find(NameHash(section, key), [&](unsigned k) { return Is(text, keyStart_[k], section, key); }, found);
  return found ? keyStart_[keys_.Number(slot)] : npos;
}

bool KeyIndex::Is(const std::wstring& text, size_t start, unsigned section, std::wstring_view key) const {
  if (start + key.size() >= text.size() || text[start + key.size()] != L'=' ||
      text.compare(start, key.size(), key.data(), key.size()) != 0)
    return false;
  if (section == 0) {  // before the first header line, or after an End line
    const auto h = std::upper_bound(headers_.begin(), headers_.end(), start,
                                    [](size_t v, const HeaderLine& l) { return v < l.start; });
    return h == headers_.begin() || std::prev(h)->isEnd;
  }
  const size_t h = section - 1;
  return h < headers_.size() && headers_[h].start < start &&
         (h + 1 == headers_.size() || start < headers_[h + 1].start);
}

bool KeyIndex::operator==(const KeyIndex& other) const {
  auto lines = [](const KeyIndex& x) {
    std::vector<size_t> v = x.keyStart_;
    std::sort(v.begin(), v.end());
    return v;
  };
  auto names = [](const KeyIndex& x) {
    std::vector<std::pair<std::wstring_view, size_t>> v;
    for (const Section& s : x.sections_) v.emplace_back(x.Name(s), s.header);
    std::sort(v.begin(), v.end());
    return v;
  };
  return tagged_ == other.tagged_ && open_ == other.open_ && close_ == other.close_ &&
         openBlock_ == other.openBlock_ && headers_ == other.headers_ && names(*this) == names(other) &&
         lines(*this) == lines(other);
}

}  // namespace Utils
