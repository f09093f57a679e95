#include "support/LiteralScan.h"

#include <vector>

namespace TestSupport {

namespace {
constexpr unsigned long long kNone = static_cast<unsigned long long>(-1);
}

Utils::Tavrin::_COORDLINES LiteralCoord(const std::wstring& t, const std::wstring& tags, unsigned long long variant,
                                        const std::wstring& section, const std::wstring& key) {
  Utils::Tavrin::_COORDLINES r{0, 0, 0, 0, kNone};
  struct Line {
    size_t s, e;
    bool comment;
  };
  std::vector<Line> lines;
  for (size_t pos = 0; pos < t.size();) {
    size_t e = t.find(L"\r\n", pos);
    if (e == std::wstring::npos) e = t.size();
    lines.push_back({pos, e, e == pos || t.compare(pos, 2, L"//") == 0});
    pos = e == t.size() ? e : e + 2;
  }
  for (size_t i = 0; i < lines.size();) {
    if (t.compare(lines[i].s, 2, L"/*") != 0 || lines[i].e - lines[i].s < 2) {
      ++i;
      continue;
    }
    const size_t q = t.find(L"*/", lines[i].s);
    size_t j = i;
    if (q == std::wstring::npos)
      j = lines.size() - 1;
    else
      while (lines[j].e <= q) ++j;
    for (size_t k = i; k <= j; ++k) lines[k].comment = true;
    i = j + 1;
  }
  const bool usable = key.find_first_of(L"=\r\n") == std::wstring::npos;
  std::vector<size_t> region;
  auto content = [&](size_t i) { return t.substr(lines[i].s, lines[i].e - lines[i].s); };
  if (variant == kNone) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (!lines[i].comment) region.push_back(i);
  } else {
    const wchar_t open = tags[2 * variant], close = tags[2 * variant + 1];
    auto isHeader = [&](size_t i) { return !lines[i].comment && content(i).find(open) != std::wstring::npos; };
    auto name = [&](size_t i) {
      const std::wstring c = content(i);
      const size_t drop = close != L' ' ? 2 : 1;
      return c.size() > drop ? c.substr(1, c.size() - drop) : std::wstring();
    };
    size_t h = std::wstring::npos;
    if (!section.empty())
      for (size_t i = 0; i < lines.size() && h == std::wstring::npos; ++i)
        if (isHeader(i) && name(i) == section) h = i;
    if (h != std::wstring::npos) {
      size_t j = h + 1;
      for (; j < lines.size() && !isHeader(j); ++j)
        if (!lines[j].comment) region.push_back(j);
      r.nSectionEnd = j < lines.size() ? lines[j].s : t.size();
    } else {
      bool outside = true;
      for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].comment) continue;
        if (isHeader(i)) {
          outside = name(i) == L"End";
          continue;
        }
        if (outside) region.push_back(i);
      }
    }
  }
  r.nLineStart = kNone;
  if (!usable) return r;
  for (size_t i : region)
    if (content(i).compare(0, key.size() + 1, key + L"=") == 0) {
      r.nLineStart = lines[i].s;
      r.nLineLength = lines[i].e - lines[i].s;
      r.nValueStart = lines[i].s + key.size() + 1;
      r.nValueLength = lines[i].e - r.nValueStart;
      break;
    }
  return r;
}

}  // namespace TestSupport
