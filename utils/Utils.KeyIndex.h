#pragma once
// Where the header lines and the key lines of a document text stand, so that finding a section or
// a key costs the same in a large document as in a small one. Build makes it from a text; the
// engine's check fills it as it walks the lines (Clear, AddHeader and Append in text order, then
// Filled). Then the engine's writers tell it what they changed (Edited, AddHeader, AddKey) and it
// follows each edit instead of being built again. Build is also the plain reference that the tests
// compare the filled and the followed index with.
//
//   Utils::KeyIndex x;
//   x.Build(text, true, L'[', L']');
//   const size_t h = x.Header(L"Main");                                       // header line number
//   const size_t at = x.Find(text, static_cast<unsigned>(h + 1), L"Bars");    // its key line, or npos
//
// The lines are those of the engine's parse (utils/Utils.Lines.h): outside comments, a line holding
// the opening tag is a header line; any other line holding "=" is a key line, whose key is what
// stands before its first "=", in the section of the header line last above it (none after an End
// line). Sections are numbered 0 (outside every section) and h + 1 (the section of header line h).
// A key counts once per section: its first line, as a scan from the top finds it.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "utils/Utils.NameTable.h"

namespace Utils {

class KeyIndex {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  // Every header and key line of `text`; `tagged` false: no pair is in use and no line is a header.
  void Build(const std::wstring& text, bool tagged, wchar_t open, wchar_t close);
  // Emptied, with room for a text of `lines` lines, to be filled line by line in text order
  // (AddHeader, Append), then Filled.
  void Clear(size_t lines);
  // A key line of `key` in section `section` at `start`, whose (section, key) no line added before
  // holds; it is found once Filled has run.
  void Append(size_t start, unsigned section, std::wstring_view key);
  // The lines are in, of the text whose header lines are those of that pair: the appended keys are
  // put in the table all at once.
  void Filled(bool tagged, wchar_t open, wchar_t close);
  // Whether it was built for that pair.
  bool Of(bool tagged, wchar_t open, wchar_t close) const {
    return tagged == tagged_ && (!tagged || (open == open_ && close == close_));
  }
  // Whether the text ends inside a "/*" block without "*/": a line added at its end is a comment.
  bool OpenBlock() const { return openBlock_; }

  // [at, at + n) of the text became `add` characters: every line that starts at or after at + n
  // moves along. The edit covers no line start but that of a key line at `at` that it rewrites
  // with the same key.
  void Edited(size_t at, size_t n, size_t add);
  // A header line of section `name` ("End": an End line) at `start`, after every other line.
  // Returns the section of the key lines that follow it.
  unsigned AddHeader(size_t start, std::wstring_view name);
  // A key line of `key` in section `section` at `start`, where the text holds it now.
  void AddKey(const std::wstring& text, size_t start, unsigned section, std::wstring_view key);

  size_t Headers() const { return headers_.size(); }
  size_t HeaderStart(size_t h) const { return headers_[h].start; }
  bool IsEnd(size_t h) const { return headers_[h].isEnd; }
  // The number of the first header line of section `name`; npos when none.
  size_t Header(const std::wstring& name) const;
  // The start of the key line of `key` in section `section`; npos when none.
  size_t Find(const std::wstring& text, unsigned section, std::wstring_view key) const;

  // The same lines found: headers, section names and key lines (the order keys were added aside).
  bool operator==(const KeyIndex& other) const;

 private:
  struct HeaderLine {
    size_t start;
    bool isEnd;
    bool operator==(const HeaderLine& o) const { return start == o.start && isEnd == o.isEnd; }
  };

  bool tagged_ = false;
  wchar_t open_ = 0;
  wchar_t close_ = 0;
  bool openBlock_ = false;
  struct Section {
    size_t header;            // its first header line
    unsigned offset, length;  // its name in sectionChars_
  };

  std::vector<HeaderLine> headers_;  // in text order
  std::vector<Section> sections_;    // the section names, in the order of their first header lines
  std::wstring sectionChars_;        // the names, one after another
  NameTable sectionTable_;           // section name -> its number in sections_
  std::wstring_view Name(const Section& s) const {
    return std::wstring_view(sectionChars_).substr(s.offset, s.length);
  }
  // The slot of section `name` (hash `hash`) in sectionTable_: found, or where it goes.
  size_t SectionSlot(std::wstring_view name, unsigned hash, bool& found) const;
  // Whether the line at `start` is a key line of `key` in section `section`: the section is told by
  // where the line stands among the header lines, so that an entry needs no more than its start.
  bool Is(const std::wstring& text, size_t start, unsigned section, std::wstring_view key) const;

  std::vector<size_t> keyStart_;  // the key lines' starts, by number in the order added
  size_t lastKeyStart_ = 0;  // the largest start: edits after it move no key line
  NameTable keys_;           // (section, key) -> number
  std::vector<unsigned> appended_;  // the hashes of the keys appended and not yet in the table
};

}  // namespace Utils
