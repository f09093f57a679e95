#pragma once
// The INI document engine: the text of one document in memory, its section tags, the current
// section and the section and key names the text holds.
//
// Text format: lines end with CR LF; "//" lines and "/*" .. "*/" blocks are comments; a header
// line holds the opening tag of the pair in use, "End" as its name ends a section; any other line
// is "key=value". Line 1 may hold a "//" title.
//
//   Utils::Tavrin doc;
//   doc.Init(text, L"[]");            // normalises and validates; refused lines become "// " lines
//   doc.SectionOpen(L"Main", L"DEFAULT");
//   doc.SetKeyString(L"k", L"1");     // replaces or inserts the key line of the current section
//   std::wstring v = doc.GetKeyString(L"k");
//   doc.SectionClose();
//
// One parse decides what a line is: empty lines, "//" lines and "/*" blocks are comments; a line
// holding the opening tag of the pair in use is a header line, named by what is left of it without
// its tabs, trailing spaces and first and (with a closing tag) last character; any other line is a
// key line of the section whose header line stands last above it (none after an End line). The
// check accepts or comments out each line on that parse; the lookups, counts and lists answer from
// it; the writers refuse what the next check would read otherwise, and keep the names current.
//
// Every public operation holds `cs` for its whole run (re-entrant). Check, ClearNames and the three
// line checks run under their caller's hold. Only the engine's members change the text.
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "utils/Utils.Smart.h"
#include "utils/Utils.Synchronize.h"

namespace Utils {

class KeyIndex;

class Tavrin : public virtual Smart::Base {
 public:
  // Position record of a key line; (u64)-1 in nLineStart: not found; in nSectionEnd: the lookup
  // did not use the current section's region.
  struct _COORDLINES {
    unsigned long long nLineStart;    // first character of the key line
    unsigned long long nLineLength;   // without its CR LF
    unsigned long long nValueStart;   // first character after the key's "="
    unsigned long long nValueLength;  // up to the CR that ends the line
    unsigned long long nSectionEnd;   // section-tag line ending the region, or the text length
  };

  Tavrin();
  virtual ~Tavrin();
  Tavrin(const Tavrin&) = delete;
  Tavrin& operator=(const Tavrin&) = delete;

  // --- Life cycle and normalisation -----------------------------------------------------------

  // Pair index 0, everything else emptied.
  void Reset();
  // Empties the current section and both name sets (no lock: the caller holds cs).
  void ClearNames();
  // Installs text and tag list (kept even when the tag list is refused), then validates a
  // non-empty text with Check(false); the section the text ends in is current afterwards. The text
  // is taken over: pass it by move to spare a copy.
  void Init(std::wstring text, const std::wstring& tags);
  // validate false: normalises the line ends, checks that the comment marks pair up, splits the
  // lines at them, then runs the line loop on the lines as kept. validate true: the line loop on the
  // lines as they stand. Returns the accepted key lines. The current section is the caller's
  // again afterwards. No lock: the caller holds cs.
  unsigned long long Check(bool validate);
  // Empties the text, the names and the current section; the tags and the pair in use stay.
  void ClearText();
  // A copy of the document text.
  std::wstring Text();
  // std::hash of the document text, without a copy of it.
  std::size_t Hash();
  // A number that moves with every change of the text.
  unsigned long long TextVersion() {
    Sync::Lock<Sync::CriticalSection> lock(cs);
    return nTextVersion;
  }

  // --- Tag pairs ------------------------------------------------------------------------------

  std::wstring CurrentTags();                          // GetTags(nVariant)
  std::wstring GetTags(const unsigned long long index);  // the two characters of pair `index`
  std::wstring NewLineSectionTag();                    // CR LF + opening tag; empty with no pair
  std::wstring NameSectionFull(const std::wstring& name);  // header line of `name` with CR LF

  // --- Line checks (boxes with a 20 s time-out; no lock: they run inside Check) ----------------

  bool CheckSection(const std::wstring& name);
  bool CheckKey(const std::wstring& key);
  bool CheckValue(const std::wstring& value);

  // --- Lookup ---------------------------------------------------------------------------------

  _COORDLINES GetLineCoord(const std::wstring& key);  // no lock: the caller holds cs
  // Raw value text of the key in the current section (or outside sections); throws when missing.
  std::wstring GetKeyString(const std::wstring& key);
  bool IsKey(const std::wstring& key);
  bool IsSection(const std::wstring& name);
  unsigned long long Keys(const std::wstring& text);
  unsigned long long Sections(const std::wstring& prefix);
  std::wstring NameSectionByIndex(const unsigned long long index);
  // Section name + key name of every key line the names hold, with the number of (section, key)
  // pairs that join to the same text (key C of section AB and key BC of section A both give "ABC").
  std::map<std::wstring, int> KeyNames();
  // The section names, each with the value 1.
  std::map<std::wstring, int> SectionNames();

  // --- Writers (change the text, the current section and the names) ----------------------------
  // A write that the next validation would refuse, cut or read otherwise (line breaks, NUL, blanks
  // at the ends of a value, comment marks or tags where they do not belong, names and values the
  // line checks refuse) throws a report and changes nothing, so that every write that succeeds
  // reads back as written after the document is opened again with the same tag list.

  void SetKeyString(const std::wstring& key, const std::wstring& value);
  // tags: one pair of two characters, or text beginning with "DEFAULT" (the exports pass that).
  void SectionOpen(const std::wstring& name, const std::wstring& tags);
  void SectionClose();
  void SetComment(const std::wstring& text);
  void SetTitle(const std::wstring& title);

  // --- Fields -----------------------------------------------------------------------------------

  unsigned long long nVariant;  // pair in use; (u64)-1 none chosen yet
  std::wstring sSection;        // current section; empty: none
  std::wstring sTags;           // tag characters in pairs (opening, closing; ' ' = none)
  Sync::CriticalSection cs;     // the document lock

 protected:
  // Gives the text its final CR LF (no lock of its own).
  void EnsureCRLF();
  // Every writer passes each text it is about to add (names, values, tags, comments, titles) here
  // before the text changes, under cs; a throw refuses the write. The engine accepts everything; a
  // document bound to a file refuses what the file's encoding cannot hold.
  virtual void CheckStorable(const std::wstring& /*text*/) {}
  // The document text itself, for a reader that holds cs while it uses it.
  const std::wstring& HeldText() const { return sText; }
  // The header and key lines of the text as it stands, built anew when it does not follow them.
  KeyIndex& Index();
  // The index while it follows the text (edits keep it current); null: the next Index builds it.
  KeyIndex* Followed();
  // The pair whose header lines the index holds; tagged false: no pair is in use.
  void IndexTags(bool& tagged, wchar_t& open, wchar_t& close) const;

 private:
  struct Names;      // the section names and the (section, key) pairs of the key lines
  struct KeyPlace;   // where a key would be registered

  // Every line decided, refused ones made comments, the names registered; (u64)-1: a "/*" line
  // without "*/". asKept: the key and value checks judge a key line as it is kept (its key name
  // without blanks, its value cut) and their boxes come after the loop, after those of the section
  // checks; otherwise they judge it as it stands. A loop on the lines as kept that ends well leaves
  // the key index of the text it leaves (but the check of Init: see bIndexInCheck); after any other
  // the next lookup builds it.
  unsigned long long LineLoop(bool asKept);
  // CheckKey without a copy of the key. With `place` the repeats are judged on the keys of the
  // running check, and `place` tells where the key would be registered; without, on those of the
  // last check.
  bool AcceptKey(std::wstring_view key, KeyPlace* place);
  bool AcceptSection(std::wstring_view name);  // CheckSection without a copy of the name
  void Normalise();      // lone CR and LF become CR LF; CR LF at the end
  void SplitComments();  // from line 2 on, comment marks begin or end lines; no leading blanks
  // Shows a box of the key and value checks, or holds it for the running line loop.
  void Box(const std::wstring& text, const wchar_t* caption);
  // Shows a warning of the checks (ShowWarning), or keeps it in pCallerBoxes.
  void Warn(const std::wstring& text, const wchar_t* caption);
  // Header line of `name`: its number among the header lines, or (u64)-1.
  unsigned long long FindHeaderLine(const std::wstring& name);
  // Appends the header line of `name` (an End line for "End").
  void AppendHeader(const std::wstring& name);
  // The one place where a writer changes the text: [at, at + n) becomes the pieces, joined. The
  // index follows: the lines after the edit move along.
  void Edit(size_t at, size_t n, std::initializer_list<std::wstring_view> pieces);
  void Touched() { ++nTextVersion; }

  std::wstring sText;  // the document text
  unsigned long long nTextVersion;
  std::wstring sSpare;  // the other buffer of a running check
  std::unique_ptr<KeyIndex> pIndex;
  unsigned long long nIndexVersion = static_cast<unsigned long long>(-1);  // text version the index holds
  // Whether a check fills the key index. Init's does not: Open keeps its own time, and the first
  // lookup builds the index (a fresh index costs Open about half again on this platform).
  bool bIndexInCheck = true;
  std::unique_ptr<Names> pNames;
  std::vector<std::pair<std::wstring, const wchar_t*>>* pHeldBoxes = nullptr;  // see LineLoop

 protected:
  // Where the checks' warnings go instead of the screen while it is set (under cs): a caller that
  // holds locks of its own shows them once it has let go.
  std::vector<std::pair<std::wstring, const wchar_t*>>* pCallerBoxes = nullptr;
};

// Shows a warning box of the document (it closes itself after 20 seconds).
void ShowWarning(const std::wstring& text, const wchar_t* caption);

}  // namespace Utils
