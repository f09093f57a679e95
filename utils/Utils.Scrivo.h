#pragma once
// The INI document engine: the text of one document in memory, its section tags, the current
// section and the names accepted by the last validation.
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
// Every public operation holds `cs` for its whole run (re-entrant). Check, ClearNames and the three
// line checks run under their caller's hold. Callers that touch sText directly hold `cs` too.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "utils/Utils.Smart.h"
#include "utils/Utils.Synchronize.h"

namespace Utils {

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
  // non-empty text with Check(false).
  void Init(const std::wstring& text, const std::wstring& tags);
  // validate false: normalise line ends and comments, then the line loop without key checks, then
  // Check(true). validate true: the line loop with the key checks. Returns the accepted key lines.
  // No lock: the caller holds cs.
  unsigned long long Check(bool validate);
  // Empties the text (the document's other state stays until the next check).
  void ClearText();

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

  // --- Writers (change only the text and the current section) -----------------------------------
  // A write that the next validation would refuse or cut (line breaks, comment marks or tags where
  // they do not belong, names and values the line checks refuse) throws a report and changes
  // nothing, so that every write that succeeds reads back after the document is opened again.

  void SetKeyString(const std::wstring& key, const std::wstring& value);
  // tags: one pair of two characters, or text beginning with "DEFAULT" (the exports pass that).
  void SectionOpen(const std::wstring& name, const std::wstring& tags);
  void SectionClose();
  void SetComment(const std::wstring& text);
  void SetTitle(const std::wstring& title);

  // --- Fields -----------------------------------------------------------------------------------

  unsigned long long nVariant;            // pair in use; (u64)-1 none chosen yet
  std::wstring sText;                     // the document text
  std::wstring sSection;                  // current section; empty: none
  std::wstring sTags;                     // tag characters in pairs (opening, closing; ' ' = none)
  std::map<std::wstring, int> mKeys;      // section name + key name, accepted by the last check
  std::map<std::wstring, int> mSections;  // section names accepted by the last check
  Sync::CriticalSection cs;               // the document lock

 protected:
  // Gives the text its final CR LF (no lock of its own).
  void EnsureCRLF();
  // Every writer passes each text it is about to add (names, values, tags, comments, titles) here
  // before the text changes, under cs; a throw refuses the write. The engine accepts everything; a
  // document bound to a file refuses what the file's encoding cannot hold.
  virtual void CheckStorable(const std::wstring& /*text*/) {}

 private:
  struct LineIndex;  // section-tag lines of one text version and pair
  struct Names;      // (section, key) pairs accepted by the running check

  unsigned long long LineLoop(bool validate);
  // CheckKey without a copy of the key.
  bool AcceptKey(std::wstring_view key);
  void Normalise();
  LineIndex& Index();
  // Header line of `name` outside comment blocks: its number among the section-tag lines, or
  // (u64)-1.
  unsigned long long FindHeaderLine(const std::wstring& name);
  void Touched() { ++nTextVersion; }

  unsigned long long nTextVersion;
  std::wstring sSpare;  // the other buffer of a running check
  std::unique_ptr<LineIndex> pIndex;
  std::unique_ptr<Names> pNames;
};

}  // namespace Utils
