#include "utils/Utils.Scrivo.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "utils/Utils.Checking.h"
#include "utils/Utils.Error.h"
#include "utils/Utils.KeyIndex.h"
#include "utils/Utils.Lines.h"
#include "utils/Utils.NameTable.h"
#include "utils/Utils.Strings.h"
#include "utils/Utils.TextScan.h"

namespace Utils {

namespace {

using Lines::BlockNext;
using Lines::FindPairIn;
using Lines::HeaderName;
using Lines::KeptHeader;
using Lines::LineEnd;
using Lines::StartsBlock;
using TextScan::FindAny;
using TextScan::FindChar;
using TextScan::FindLoneBreak;
using TextScan::FindPair;
using TextScan::FindSplitPoint;
using TextScan::LineScan;

constexpr unsigned long long kNone = static_cast<unsigned long long>(-1);
constexpr UINT kWarningType = 0x52040;
constexpr DWORD kWarningTimeout = 20000;

std::wstring Dec(unsigned long long value) { return NumToStrW<unsigned long long>(value, 1, true); }

// The same, with every position that was not found set to the line's length.
inline void ScanLineIn(const wchar_t* p, size_t n, wchar_t tag, LineScan& s) {
  ScanLine(p, n, tag, s);
  if (s.eq > s.end) s.eq = s.end;
  if (s.tag > s.end) s.tag = s.end;
  if (s.nul > s.end) s.nul = s.end;
}

// Number of comment marks ("//", "/*", "*/", overlapping ones too) in [p, p + n).
size_t CommentMarks(const wchar_t* p, size_t n) {
  size_t marks = 0;
  for (size_t i = 0; i + 1 < n; ++i)
    if ((p[i] == L'/' && (p[i + 1] == L'/' || p[i + 1] == L'*')) || (p[i] == L'*' && p[i + 1] == L'/')) ++marks;
  return marks;
}

// The refusal of a text whose "/*" and "*/" do not pair up, each "*/" after its "/*" (every mark
// counts, in comments and values too); empty when they pair.
std::wstring PairingFault(const std::wstring& a) {
  for (size_t from = 0;;) {
    const size_t open = FindPairIn(a, from, L'/', L'*'), close = FindPairIn(a, from, L'*', L'/');
    const wchar_t* const which = from == 0 ? L"первый " : L"";
    if (open != std::wstring::npos && close == std::wstring::npos)
      return std::wstring(L"Не согласован ") + which + L"открывающий комментарий (/*) в позиции " + Dec(open) +
             L". Отсутствует к нему закрывающий комментарий (*/).";
    if (close != std::wstring::npos && (open == std::wstring::npos || open > close))
      return std::wstring(L"Не согласован ") + which + L"закрывающий комментарий (*/) в позиции " + Dec(close) +
             L". Отсутствует к нему открывающий комментарий (/*).";
    if (open == std::wstring::npos || close + 2 >= a.size()) return std::wstring();
    from = close + 2;
  }
}

inline bool CommentsPaired(const std::wstring& a) { return PairingFault(a).empty(); }

// Whether replacing [at, at + n) of `text` by `with` would unpair its comment marks.
bool UnpairsComments(const std::wstring& text, size_t at, size_t n, std::wstring_view a, std::wstring_view b = {},
                     std::wstring_view c = {}) {
  const std::wstring_view old(text.data() + at, n);
  if (old.find(L"/*") == std::wstring_view::npos && old.find(L"*/") == std::wstring_view::npos) return false;
  std::wstring with(a);
  with.append(b.data(), b.size());
  with.append(c.data(), c.size());
  std::wstring changed = text;
  changed.replace(at, n, with);
  return CommentsPaired(text) && !CommentsPaired(changed);
}

// Membership of the characters in the sets that judge names and values.
enum : unsigned char {
  kDigit = 1,         // set 0
  kLatin = 2,         // set 12
  kCyrillic = 4,      // set 18
  kPunctuation = 8,   // set 24
  kSeparator = 16,    // set 25
  kTypography = 32,   // set 26
  kCurrency = 64,     // set 27
  kMathematics = 128  // set 28
};

// Classes of a value's characters: allowed, allowed but part of a comment mark with the right
// neighbour ('/' and '*'), not allowed (CR, LF, NUL and the rest outside the value sets).
enum : unsigned char { kPlain = 0, kMarkPart = 1, kNotAllowed = 2 };

struct CharTable {
  unsigned char bits[65536];
  unsigned char value[65536];
  // The printable ASCII characters (space to '~') that a value may not hold, when there are at most
  // two: a run of printable ASCII without them is an allowed value, found eight characters at a time.
  wchar_t refusedAscii[2] = {0, 0};
  bool asciiRun = true;
  CharTable() {
    std::memset(bits, 0, sizeof bits);
    const struct {
      unsigned short id;
      unsigned char bit;
    } sets[] = {{0, kDigit},       {12, kLatin},      {18, kCyrillic}, {24, kPunctuation},
                {25, kSeparator},  {26, kTypography}, {27, kCurrency}, {28, kMathematics}};
    for (const auto& s : sets)
      for (wchar_t c : String::CharSetW(s.id)) bits[static_cast<unsigned short>(c)] |= s.bit;
    for (unsigned c = 0; c < 65536; ++c) value[c] = bits[c] || c == L'_' ? kPlain : kNotAllowed;
    value[L'/'] = value[L'*'] = kMarkPart;  // both are allowed characters
    size_t refused = 0;
    for (wchar_t c = L' '; c <= L'~'; ++c)
      if (value[c] == kNotAllowed) {
        if (refused < 2) refusedAscii[refused] = c;
        asciiRun = ++refused <= 2;
      }
    if (refused == 1) refusedAscii[1] = refusedAscii[0];
  }
};

const CharTable& Table() {
  static const CharTable table;
  return table;
}

inline unsigned char Bits(wchar_t c) { return Table().bits[static_cast<unsigned short>(c)]; }

// The length of the leading run of printable ASCII that a value may hold, found eight characters at
// a time; kept out of line, so that the check of short values stays as quick as it is.
__attribute__((noinline)) size_t AllowedAsciiRun(const wchar_t* p, size_t n) {
  const CharTable& t = Table();
  return t.asciiRun ? TextScan::FindNotAscii(p, n, t.refusedAscii[0], t.refusedAscii[1]) : 0;
}

// Every number form (decimal, hexadecimal, octal) is made of allowed characters, so a value is
// accepted exactly when it is empty or all its characters are allowed.
bool ValueAllowed(const wchar_t* p, size_t n) {
  const unsigned char* cls = Table().value;
  for (size_t i = n >= 16 ? AllowedAsciiRun(p, n) : 0; i < n; ++i)
    if (cls[static_cast<unsigned short>(p[i])] == kNotAllowed) return false;
  return true;
}

// Whether a value passes every value refusal but the tag ones, in one pass: no CR, LF, NUL or
// comment mark, and only allowed characters (so trimming changes nothing the check sees).
bool PlainValue(const wchar_t* p, size_t n) {
  const unsigned char* cls = Table().value;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char k = cls[static_cast<unsigned short>(p[i])];
    if (k == kPlain) continue;
    if (k == kNotAllowed) return false;
    if (i + 1 < n && ((p[i] == L'/' && (p[i + 1] == L'/' || p[i + 1] == L'*')) || (p[i] == L'*' && p[i + 1] == L'/')))
      return false;
  }
  return true;
}

// First position in `s` of one of `chars`; npos when none.
size_t FirstOf(std::wstring_view s, const std::wstring& chars) {
  size_t first = s.size();
  for (wchar_t c : chars) first = FindChar(s.data(), first, c);
  return first == s.size() ? std::wstring_view::npos : first;
}

inline bool IsBlank(wchar_t c) { return c == L' ' || c == L'\n' || c == L'\r' || c == L'\t'; }

// Whether a value begins or ends with a space or a tab, which the check cuts off.
inline bool BlankEnds(std::wstring_view v) {
  return !v.empty() && (v.front() == L' ' || v.front() == L'\t' || v.back() == L' ' || v.back() == L'\t');
}

inline bool HasAny(std::wstring_view s, std::wstring_view chars) {
  return s.find_first_of(chars) != std::wstring_view::npos;
}

inline bool HasCommentMark(std::wstring_view s) {
  return s.find(L"//") != std::wstring_view::npos || s.find(L"/*") != std::wstring_view::npos ||
         s.find(L"*/") != std::wstring_view::npos;
}

// The refusal of a tag pair whose tags would break the lines they stand in, or make key lines
// header lines; empty when the pair is sound. `at` names the pair by its position in the list.
std::wstring PairFault(wchar_t open, wchar_t close, size_t at) {
  if (open == L' ')
    return L"Открывающий тег пары с индексом " + Dec(at) +
           L" является пустой строкой, обозначенный пробелом!\r\n"
           L"Открывающий тег не может быть пустой строкой!";
  auto breaks = [](wchar_t c) { return c == L'\t' || c == L'\r' || c == L'\n' || c == L'\0'; };
  if (open == L'=' || breaks(open))
    return L"Открывающий тег пары с индексом " + Dec(at) +
           L" недопустим!\r\nОткрывающий тег не может быть знаком равно, табуляцией, символом конца строки "
           L"(CR или LF) или нулевым символом.";
  if (breaks(close))
    return L"Закрывающий тег пары с индексом " + Dec(at) +
           L" недопустим!\r\nЗакрывающий тег не может быть табуляцией, символом конца строки (CR или LF) или "
           L"нулевым символом.";
  return std::wstring();
}

// Whether some line from line 2 on has a "//" or "/*" that does not begin it, a "*/" that does
// not end it, or leading blanks (a text written by the library has none).
bool NeedsSplit(const std::wstring& s) {
  const size_t n = s.size();
  const wchar_t* d = s.data();
  size_t i;
  LineEnd(s, 0, i);
  if (i < n && (d[i] == L' ' || d[i] == L'\t')) return true;
  // Whether position k (k + 1 < n) breaks the rule.
  auto breaks = [&](size_t k) {
    const wchar_t c = d[k], next = d[k + 1];
    if (c == L'\n') return next == L' ' || next == L'\t';
    if (c == L'/') return (next == L'/' || next == L'*') && !(d[k - 2] == L'\r' && d[k - 1] == L'\n');
    if (c == L'*') return next == L'/' && !(k + 3 < n && d[k + 2] == L'\r' && d[k + 3] == L'\n');
    return false;
  };
  // Only a blank after LF or a comment mark needs a closer look.
  for (; i + 1 < n; ++i) {
    i += FindSplitPoint(d + i, n - i);
    if (i + 1 >= n) break;
    if (breaks(i)) return true;
  }
  return false;
}

// Output of a line loop over `in`. While it repeats `in` from its start nothing is written: most
// texts come out of a loop unchanged, and then `in` itself is the result.
struct LoopOut {
  const std::wstring& in;
  std::wstring& out;
  size_t reserve;
  size_t len = 0;       // output length while it repeats `in`
  bool copied = false;  // the output is in `out`

  LoopOut(const std::wstring& i, std::wstring& o, size_t r) : in(i), out(o), reserve(r) {}
  void Append(const wchar_t* p, size_t k) {
    if (!copied) {
      if (k <= in.size() - len &&
          (p == in.data() + len || std::memcmp(in.data() + len, p, k * sizeof(wchar_t)) == 0)) {
        len += k;
        return;
      }
      out.clear();
      out.reserve(reserve);
      out.append(in.data(), len);
      copied = true;
    }
    out.append(p, k);
  }
  void Append(const std::wstring& t) { Append(t.data(), t.size()); }
  void Push(wchar_t c) { Append(&c, 1); }
  size_t Size() const { return copied ? out.size() : len; }
  const wchar_t* Data() const { return copied ? out.data() : in.data(); }
  void Shrink(size_t k) {  // k <= Size()
    if (copied)
      out.resize(k);
    else
      len = k;
  }
};

}  // namespace

// Where an accepted key is registered: its section's number, its hash and its slot in the table.
struct Tavrin::KeyPlace {
  unsigned section;
  unsigned hash;
  size_t slot;
};

// The names of the document. Sections: every header name the check accepted or a writer added, by
// number (0 is no section), in a table by name and, when asked, in name order. Keys: every key
// line's (section number, key) pair in the order registered. All the characters stand in one
// buffer, so that registering a name costs no allocation of its own. The running check judges key
// repeats on the pairs: a section's key lines stand together (its name is accepted once), so one
// small table serves the section in hand and only the keys outside every section need a table for
// the whole text.
struct Tavrin::Names {
  struct Entry {
    unsigned section;  // keys: the section's number; sections: 1 when the name is registered
    unsigned offset;
    unsigned length;
  };
  std::wstring chars;
  std::vector<Entry> sections{{0u, 0u, 0u}};
  NameTable sectionTable;
  size_t registered = 0;         // sections whose names are registered
  std::vector<unsigned> sorted;  // their numbers in name order, when `isSorted`
  bool isSorted = true;
  unsigned current = 0;  // the section of the running check's key lines
  std::vector<Entry> entries;
  size_t checked = 0;   // entries of the last check: the first ones
  NameTable outside;    // the running check's keys outside every section
  NameTable inSection;  // its keys of section `tableSection`
  unsigned tableSection = 0;  // 0: none (the keys outside every section have their own table)

  std::wstring_view Text(const Entry& e) const { return std::wstring_view(chars.data() + e.offset, e.length); }
  Entry Store(unsigned section, std::wstring_view name) {
    const Entry e{section, static_cast<unsigned>(chars.size()), static_cast<unsigned>(name.size())};
    chars.append(name.data(), name.size());
    return e;
  }

  // --- Sections

  // The number of section `name`; 0 when it has none (an empty name is no section). Otherwise
  // `hash` and `slot` tell where AddSection puts it.
  unsigned FindSection(std::wstring_view name, unsigned& hash, size_t& slot) const {
    if (name.empty()) return 0;
    hash = NameHash(0, name);
    bool found;
    slot = sectionTable.Find(hash, [&](unsigned n) { return Text(sections[n]) == name; }, found);
    return found ? sectionTable.Number(slot) : 0;
  }
  unsigned FindSection(std::wstring_view name) const {
    unsigned hash;
    size_t slot;
    return FindSection(name, hash, slot);
  }
  // The number of section `name`, added (not registered) when it has none.
  unsigned Section(std::wstring_view name) {
    unsigned hash;
    size_t slot;
    const unsigned n = FindSection(name, hash, slot);
    if (n || name.empty()) return n;
    sections.push_back(Store(0, name));
    sectionTable.Put(slot, hash, static_cast<unsigned>(sections.size() - 1));
    return static_cast<unsigned>(sections.size() - 1);
  }
  bool IsRegistered(std::wstring_view name) const { return sections[FindSection(name)].section == 1; }
  // Registers section `name` (its number goes to `n`), the check's way (`inOrder` false: the name
  // order is made when asked) or a writer's (it keeps the name order); false when it was already.
  bool Register(std::wstring_view name, bool inOrder, unsigned& n) {
    n = Section(name);
    if (sections[n].section) return false;
    sections[n].section = 1;
    ++registered;
    if (inOrder && isSorted) {
      sorted.insert(std::lower_bound(sorted.begin(), sorted.end(), name,
                                     [&](unsigned k, std::wstring_view v) { return Text(sections[k]) < v; }),
                    n);
    } else {
      sorted.push_back(n);
      isSorted = false;
    }
    return true;
  }
  // The registered section numbers in name order.
  const std::vector<unsigned>& InOrder() {
    if (!isSorted) {
      std::sort(sorted.begin(), sorted.end(),
                [&](unsigned a, unsigned b) { return Text(sections[a]) < Text(sections[b]); });
      isSorted = true;
    }
    return sorted;
  }

  // --- Keys

  NameTable& Table(unsigned section) {
    if (section == 0) return outside;
    if (section != tableSection) {
      inSection.Clear();
      tableSection = section;
    }
    return inSection;
  }
  // Whether the running check accepted the pair (section `current`, key) already; otherwise
  // `place` is where Put registers it.
  bool Find(std::wstring_view key, KeyPlace& place) {
    place.section = current;
    place.hash = NameHash(place.section, key);
    bool found;
    place.slot = Table(place.section).Find(
        place.hash, [&](unsigned n) { return entries[n].section == place.section && Text(entries[n]) == key; },
        found);
    return found;
  }
  void Put(const KeyPlace& place, std::wstring_view key) {
    Table(place.section).Put(place.slot, place.hash, static_cast<unsigned>(entries.size()));
    entries.push_back(Store(place.section, key));
    checked = entries.size();
  }
  // A writer's key, in section `section` (a name; empty: outside every section).
  void Add(std::wstring_view section, std::wstring_view key) { entries.push_back(Store(Section(section), key)); }
  // Whether the last check accepted the pair, for a key check outside a check: a plain search.
  bool Accepted(std::wstring_view section, std::wstring_view key) const {
    const unsigned s = FindSection(section);
    if (s == 0 && !section.empty()) return false;
    for (size_t n = 0; n < checked; ++n)
      if (entries[n].section == s && Text(entries[n]) == key) return true;
    return false;
  }

  // The number of entries whose section name followed by the key name holds `text`.
  unsigned long long Count(std::wstring_view text) const {
    if (text.empty()) return entries.size();
    unsigned long long n = 0;
    std::wstring joined;
    for (const Entry& e : entries) {
      joined.assign(Text(sections[e.section]));
      joined.append(Text(e));
      if (joined.find(text.data(), 0, text.size()) != std::wstring::npos) ++n;
    }
    return n;
  }
  // Section name + key name of every entry, with the number of entries that join to it.
  std::map<std::wstring, int> Joined() const {
    std::map<std::wstring, int> keys;
    for (const Entry& e : entries) {
      std::wstring joined(Text(sections[e.section]));
      ++keys[joined.append(Text(e))];
    }
    return keys;
  }

  // Room for `lines` key lines with names of eight characters on average, so that the names of a
  // fresh registry do not grow by copies (a later check reuses the room of the last).
  void Reserve(size_t lines) {
    entries.reserve(lines);
    chars.reserve(lines * 8);
  }

  void Clear() {
    chars.clear();
    sections.assign(1, Entry{0u, 0u, 0u});
    sectionTable.Clear();
    registered = 0;
    sorted.clear();
    isSorted = true;
    current = 0;
    entries.clear();
    checked = 0;
    outside.Clear();
    tableSection = 0;  // the next section empties inSection, which keeps its size when it was well filled
  }
};

// ---------------------------------------------------------------------------------------------
// Life cycle

Tavrin::Tavrin() : nVariant(0), nTextVersion(0), pIndex(new KeyIndex), pNames(new Names) { Reset(); }

Tavrin::~Tavrin() {
  try {
    Reset();
  } catch (...) {
  }
}

void Tavrin::Reset() {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  nVariant = 0;
  std::wstring().swap(sText);  // the memory of a large document goes back at once
  std::wstring().swap(sSpare);
  sSection.clear();
  sTags.clear();
  pNames.reset(new Names);
  *pIndex = KeyIndex();
  Touched();
}

void Tavrin::ClearNames() {
  sSection.clear();
  pNames->Clear();
}

void Tavrin::ClearText() {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  sText.clear();
  Touched();
  sSection.clear();  // its header went with the text
  pNames->Clear();
}

std::wstring Tavrin::Text() {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  return sText;
}

std::size_t Tavrin::Hash() {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  return std::hash<std::wstring>{}(sText);
}

void Tavrin::Init(std::wstring text, const std::wstring& tags) {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  sText = std::move(text);
  sTags = tags;
  nVariant = kNone;
  Touched();
  ClearNames();  // the names of the former text go with it, also when the tag list is refused
  if (sTags.empty())
    SCRIVO_THROW(L"",
                 L"Параметр \"sSectionTags\" не может быть пустой строкой!\r\n"
                 L"Должна быть указана хотя бы одна пара тегов!",
                 false);
  if (sTags.size() % 2)
    SCRIVO_THROW(L"",
                 L"Количество тегов в параметре \"sSectionTags\" нечётно!\r\n"
                 L"Теги должны быть указаны парами.",
                 false);
  for (size_t i = 0; i < sTags.size(); i += 2) {
    const std::wstring fault = PairFault(sTags[i], sTags[i + 1], i);
    if (!fault.empty()) SCRIVO_THROW(L"", fault, false);
  }
  if (sText.empty()) return;
  struct NoIndex {
    bool& fill;
    ~NoIndex() { fill = true; }
  } noIndex{bIndexInCheck};
  bIndexInCheck = false;
  Check(false);
  sSection = pNames->Text(pNames->sections[pNames->current]);  // the section the text ends in
}

// ---------------------------------------------------------------------------------------------
// Normalisation and validation

unsigned long long Tavrin::Check(bool validate) {
  // The line checks move the current section through the text; the caller's comes back, also
  // after a failure.
  struct Keep {
    std::wstring& section;
    const std::wstring saved;
    ~Keep() { section = saved; }
  } keep{sSection, sSection};
  ClearNames();
  if (validate) {
    if (sText.empty()) return 0;  // only empty lines were left: an empty document
  } else {
    if (sText.empty()) SCRIVO_THROW(L"", L"Отсутствует текст.", false);
    Normalise();
    const std::wstring fault = PairingFault(sText);
    if (!fault.empty()) SCRIVO_THROW(L"", fault, false);
    SplitComments();
  }
  const unsigned long long count = LineLoop(!validate);
  std::wstring().swap(sSpare);
  if (count == kNone) SCRIVO_THROW(L"", L"Отсутствует закрывающий комметарий \"*/\".", false);
  return count;
}

void Tavrin::Normalise() {
  const size_t n = sText.size();
  const wchar_t* d = sText.data();

  // Most texts need nothing: every CR is followed by LF, every LF follows a CR, CR LF at the end.
  size_t lone = 0;  // lone CR and lone LF: each becomes CR LF, one character more
  for (size_t i = FindLoneBreak(d, n, 0); i < n; i = FindLoneBreak(d, n, i + 1)) ++lone;
  if (lone == 0 && n >= 2 && d[n - 2] == L'\r' && d[n - 1] == L'\n') return;

  // Lone LF and lone CR become CR LF; the text ends with CR LF. The result is written into a buffer
  // of its exact size.
  const bool endsLine = n > 0 && (d[n - 1] == L'\r' || d[n - 1] == L'\n');
  std::wstring& a = sSpare;
  a.resize(n + lone + (endsLine ? 0 : 2));
  wchar_t* o = a.data();
  size_t i = 0;
  while (i < n) {
    const size_t j = i + FindAny(d + i, n - i, L'\r', L'\n', L'\n');
    std::memcpy(o, d + i, (j - i) * sizeof(wchar_t));
    o += j - i;
    if (j == n) break;
    *o++ = L'\r';
    *o++ = L'\n';
    i = (d[j] == L'\r' && j + 1 < n && d[j + 1] == L'\n') ? j + 2 : j + 1;
  }
  if (!endsLine) {
    *o++ = L'\r';
    *o++ = L'\n';
  }
  sText.swap(a);
  Touched();
}

// From line 2 on: "//" and "/*" begin a line, "*/" ends one, and lines lose their leading spaces
// and tabs.
void Tavrin::SplitComments() {
  if (!NeedsSplit(sText)) return;
  const std::wstring& a = sText;
  const size_t n = a.size();
  const wchar_t* d = a.data();
  size_t first;
  LineEnd(a, 0, first);
  std::wstring& b = sSpare;
  b.clear();
  b.reserve(n + n / 16 + 16);
  b.append(d, first);
  wchar_t q2 = L'\r', q1 = L'\n';  // the last two characters before leading blanks are cut
  bool lineStart = true;
  size_t i = first;
  while (i < n) {
    if (lineStart) {
      while (i < n && (d[i] == L' ' || d[i] == L'\t')) {
        q2 = q1;
        q1 = d[i++];
      }
      lineStart = false;
      if (i == n) break;
    }
    const size_t j = i + FindSplitPoint(d + i, n - i);
    if (j > i) {
      b.append(d + i, j - i);
      q2 = j - i >= 2 ? d[j - 2] : q1;
      q1 = d[j - 1];
      i = j;
      if (i == n) break;
    }
    const wchar_t c = d[i];
    if (c == L'\n') {
      b.push_back(c);
      q2 = q1;
      q1 = c;
      lineStart = true;
      ++i;
    } else if (c == L'/' && i + 1 < n && (d[i + 1] == L'/' || d[i + 1] == L'*')) {
      if (!(q2 == L'\r' && q1 == L'\n')) b += L"\r\n";
      b.push_back(c);
      q2 = L'\n';
      q1 = c;
      ++i;
    } else if (c == L'*' && i + 1 < n && d[i + 1] == L'/') {
      b += L"*/";
      q2 = L'*';
      q1 = L'/';
      i += 2;
      if (!(i + 1 < n && d[i] == L'\r' && d[i + 1] == L'\n')) {
        b += L" \r\n";
        q2 = L'\r';
        q1 = L'\n';
        lineStart = true;
      }
    } else {
      b.push_back(c);
      q2 = q1;
      q1 = c;
      ++i;
    }
  }
  sText.swap(b);
  Touched();
}

unsigned long long Tavrin::LineLoop(bool asKept) {
  std::wstring x;  // the input; its buffer is the spare afterwards
  x.swap(sText);
  nIndexVersion = kNone;  // the names are registered anew; the index is filled below or built at the next lookup
  const size_t n = x.size();
  std::wstring spare;
  spare.swap(sSpare);
  LoopOut y(x, spare, n + n / 32 + 16);
  const size_t lines = TextScan::CountChar(x.data(), n, L'\n');
  if (pNames->entries.capacity() == 0) pNames->Reserve(lines);
  // A loop on the lines as kept fills the key index with each line as the output holds it (its keys
  // are those registered, each new); `section` numbers the key lines' section there.
  KeyIndex* const index = asKept && bIndexInCheck ? pIndex.get() : nullptr;
  if (index) index->Clear(lines);
  unsigned section = 0;
  size_t pos = 0;
  unsigned long long count = 0;
  bool haveTags = false;
  wchar_t open = 0, close = L' ';
  std::wstring keptKey, keptHeader;  // a key name without its blanks, a header line without its tabs
  // The boxes of the key and value checks of a loop on the lines as kept wait for its end: they
  // follow those of the section checks, as if the keys were checked in a pass of their own.
  std::vector<std::pair<std::wstring, const wchar_t*>> held;
  pHeldBoxes = asKept ? &held : nullptr;

  auto finish = [&]() {
    pHeldBoxes = nullptr;
    if (pos < n) y.Append(x.data() + pos, n - pos);
    if (y.copied) {
      sText.swap(spare);
      sSpare.swap(x);
    } else {
      x.resize(y.len);
      sText.swap(x);
      sSpare.swap(spare);
    }
    if (y.copied || y.len != n) Touched();  // a text that comes out as it went in is no change
  };

  try {
    while (pos < n) {
      LineScan ls;
      ScanLineIn(x.data() + pos, n - pos, haveTags ? open : L'\0', ls);
      const size_t end = pos + ls.end, next = pos + ls.next;
      const size_t len = end - pos;
      const wchar_t* line = x.data() + pos;
      if (len == 0) {  // empty lines are dropped
        pos = next;
        continue;
      }
      if (len >= 2 && line[0] == L'/' && line[1] == L'/') {
        y.Append(line, next - pos);
        pos = next;
        continue;
      }
      if (StartsBlock(x, pos, end)) {
        const size_t b = BlockNext(x, pos);
        if (b == std::wstring::npos) {
          finish();
          return kNone;
        }
        y.Append(x.data() + pos, b - pos);
        pos = b;
        continue;
      }

      bool header = false;
      const bool choosing = nVariant == kNone;  // this line may choose the pair
      if (nVariant != kNone) {
        if (!haveTags) {
          const std::wstring t = CurrentTags();
          open = t[0];
          close = t[1];
          haveTags = true;
          ls.tag = FindChar(line, len, open);
        }
        header = ls.tag != len;
      } else {
        for (size_t k = 0; 2 * k + 1 < sTags.size(); ++k)
          if (FindChar(line, len, sTags[2 * k]) != len) {
            nVariant = k;
            const std::wstring t = CurrentTags();
            open = t[0];
            close = t[1];
            haveTags = true;
            header = true;
            break;
          }
      }

      if (header) {
        std::wstring_view h = KeptHeader(line, len, keptHeader);
        const std::wstring_view name = HeaderName(h, close);
        bool accepted;
        if (h.data() != line && (CommentMarks(h.data(), h.size()) > CommentMarks(line, len) ||
                                 (h.size() >= 2 && h[0] == L'/' && (h[1] == L'/' || h[1] == L'*')))) {
          // Deleting the tabs would join a comment mark that the next check would cut or fail on,
          // or would make the line begin a comment: the line keeps them and is refused, since its
          // name would not match the line. A name the section check refuses anyway gets its box.
          h = std::wstring_view(line, len);
          while (!h.empty() && h.back() == L' ') h.remove_suffix(1);
          const bool refused = name.empty() || (name == L"End" ? sSection.empty()
                                                               : name.find(open) != std::wstring::npos ||
                                                                     (close != L' ' && name.find(close) != std::wstring::npos) ||
                                                                     pNames->IsRegistered(name));
          if (refused) {
            accepted = AcceptSection(name);
          } else {
            Warn(L"Парсер обнаружил в строке раздела табуляцию, удаление которой образует знак "
                 L"комментария.\r\nСтрока раздела:\r\n\"" + std::wstring(h) + L"\".",
                 L"Utils::Tavrin::CheckSection");
            accepted = false;
          }
        } else {
          accepted = AcceptSection(name);
        }
        if (accepted) {
          if (index) section = index->AddHeader(y.Size(), name);
        } else {
          y.Append(L"// ", 3);
          if (choosing) {
            // A refused line chooses nothing: the next check of the saved text will not see it
            // as a header either, so the next line decides as it will then.
            nVariant = kNone;
            haveTags = false;
          }
        }
        y.Append(h.data(), h.size());
        y.Append(L"\r\n", 2);
        pos = next;
        continue;
      }

      const wchar_t* eq = ls.eq == len ? nullptr : line + ls.eq;
      if (!eq || eq == line) {  // no key line: a comment
        y.Append(L"// ", 3);
        y.Append(line, next - pos);
        if (next == end) y.Append(L"\r\n", 2);
        pos = next;
        continue;
      }
      // The line as it is kept: the blanks of the key name deleted, unless that joins a comment
      // mark or makes the name begin one (such a name fails the key check anyway); the value cut at
      // its first NUL, unless the cut drops a comment mark (the marks must stay paired for the next
      // check), then its blanks cut at both ends.
      const std::wstring_view rawKey(line, static_cast<size_t>(eq - line));
      const std::wstring_view rawValue(eq + 1, len - rawKey.size() - 1);
      std::wstring_view key = rawKey, value = rawValue;
      if (FindAny(rawKey.data(), rawKey.size(), L' ', L'\t', L'\t') != rawKey.size()) {
        keptKey.clear();
        for (wchar_t c : rawKey)
          if (c != L' ' && c != L'\t') keptKey.push_back(c);
        if (CommentMarks(keptKey.data(), keptKey.size()) == CommentMarks(rawKey.data(), rawKey.size()) &&
            !(keptKey.size() >= 2 && keptKey[0] == L'/' && (keptKey[1] == L'/' || keptKey[1] == L'*')))
          key = keptKey;
      }
      if (ls.nul != len) {
        const size_t cut = ls.nul > ls.eq ? ls.nul - ls.eq - 1 : FindChar(value.data(), value.size(), L'\0');
        if (cut < value.size() && !CommentMarks(value.data() + cut, value.size() - cut)) value = value.substr(0, cut);
      }
      while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);
      while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);

      // Only a line whose key and value both pass registers its key; a refused line is kept as a
      // comment. A key name of blanks alone leaves "=" first: no key line, and no box.
      const std::wstring_view checkedKey = asKept ? key : rawKey, checkedValue = asKept ? value : rawValue;
      KeyPlace place;
      const bool accepted = !checkedKey.empty() && AcceptKey(checkedKey, &place) &&
                            (ValueAllowed(checkedValue.data(), checkedValue.size()) ||
                             CheckValue(std::wstring(checkedValue)));
      if (accepted) {
        pNames->Put(place, checkedKey);
        ++count;
        if (index) index->Append(y.Size(), section, key);
      } else {
        y.Append(L"// ", 3);
      }
      if ((accepted || asKept) && key.data() == line && value.data() == eq + 1 && value.size() == rawValue.size() &&
          next == end + 2) {
        y.Append(line, next - pos);  // kept as it stands
      } else if (accepted || asKept) {
        y.Append(key.data(), key.size());
        y.Push(L'=');
        y.Append(value.data(), value.size());
        y.Append(L"\r\n", 2);
      } else {
        y.Append(line, next - pos);
        if (next == end) y.Append(L"\r\n", 2);
      }
      pos = next;
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  if (index) {
    std::wstring().swap(sSpare);  // the check's other buffer goes before the index's table comes
    bool tagged;
    wchar_t indexOpen, indexClose;
    IndexTags(tagged, indexOpen, indexClose);
    index->Filled(tagged, indexOpen, indexClose);
    nIndexVersion = nTextVersion;  // the index holds the lines of the text as the loop left it
  }
  for (const auto& box : held) Warn(box.first, box.second);
  return count;
}

void Tavrin::Box(const std::wstring& text, const wchar_t* caption) {
  if (pHeldBoxes)
    pHeldBoxes->emplace_back(text, caption);
  else
    Warn(text, caption);
}

void Tavrin::Warn(const std::wstring& text, const wchar_t* caption) {
  if (pCallerBoxes)
    pCallerBoxes->emplace_back(text, caption);
  else
    ShowWarning(text, caption);
}

void ShowWarning(const std::wstring& text, const wchar_t* caption) {
  MessageBoxTimeoutW(text.c_str(), caption, kWarningType, kWarningTimeout);
}

// ---------------------------------------------------------------------------------------------
// Tag pairs

std::wstring Tavrin::CurrentTags() { return GetTags(nVariant); }

std::wstring Tavrin::GetTags(const unsigned long long index) {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  const unsigned long long pairs = sTags.size() / 2;
  if (index >= pairs)
    SCRIVO_THROW(L"",
                 L"Указан слишком большой индекс (" + Dec(index) + L") пары тегов.\r\nИндекс должен быть меньше " +
                     Dec(pairs) + L".",
                 false);
  return sTags.substr(static_cast<size_t>(2 * index), 2);
}

std::wstring Tavrin::NewLineSectionTag() {
  if (nVariant == kNone) return std::wstring();
  if (2 * nVariant >= sTags.size())
    SCRIVO_THROW(L"",
                 L"Идентификатор варианта обозначения раздела имеет слишком большое значение (" + Dec(nVariant) +
                     L").",
                 false);
  return L"\r\n" + std::wstring(1, sTags[static_cast<size_t>(2 * nVariant)]);
}

std::wstring Tavrin::NameSectionFull(const std::wstring& name) {
  const unsigned long long at = 2 * nVariant;
  if (at >= sTags.size())
    SCRIVO_THROW(L"",
                 L"Идентификатор варианта обозначения раздела имеет слишком большое значение (" + Dec(nVariant) +
                     L").",
                 false);
  std::wstring line(1, sTags[static_cast<size_t>(at)]);
  line += name;
  if (at + 1 < sTags.size() && sTags[static_cast<size_t>(at + 1)] != L' ') line.push_back(sTags[static_cast<size_t>(at + 1)]);
  line += L"\r\n";
  return line;
}

// ---------------------------------------------------------------------------------------------
// Line checks

bool Tavrin::CheckSection(const std::wstring& name) { return AcceptSection(name); }

bool Tavrin::AcceptSection(std::wstring_view name) {
  static const wchar_t* const caption = L"Utils::Tavrin::CheckSection";
  if (name.empty()) {
    Warn(L"Парсер не обнаружил имени раздела после его объявления.", caption);
    return false;
  }
  if (name == L"End") {
    if (!sSection.empty()) {
      sSection.clear();
      pNames->current = 0;
      return true;
    }
    Warn(L"Парсер обнаружил лишний тег (" + NameSectionFull(L"End") + L"), завершающий несуществующий раздел.",
         caption);
    return false;
  }
  if (nVariant >= sTags.size() / 2) CurrentTags();  // the report of a pair index beyond the list
  const wchar_t open = sTags[static_cast<size_t>(2 * nVariant)], close = sTags[static_cast<size_t>(2 * nVariant + 1)];
  if (name.find(open) != std::wstring_view::npos) {
    Warn(L"Парсер обнаружил в имени секции \"" + NameSectionFull(std::wstring(name)) + L"\" тег (" + open +
             L"), открывающий раздел.",
         caption);
    return false;
  }
  if (close != L' ' && name.find(close) != std::wstring_view::npos) {
    Warn(L"Парсер обнаружил в имени секции тег \"" + NameSectionFull(std::wstring(name)) + L"\" тег (" + close +
             L"), закрывающий раздел.",
         caption);
    return false;
  }
  unsigned n;
  if (!pNames->Register(name, false, n)) {
    Warn(L"Парсер обнаружил повторное использование имени раздела.\r\nИмя раздела:\r\n\"" + std::wstring(name) + L"\".",
         caption);
    return false;
  }
  pNames->current = n;
  sSection.assign(name.data(), name.size());
  return true;
}

namespace {

// The first key rule (1 to 6, the repeat rule aside) that refuses `key`; 0: none.
int KeyRule(std::wstring_view key) {
  if (key.empty()) return 1;
  const CharTable& t = Table();
  unsigned char all = 0;
  bool typographyDecided = false;
  for (wchar_t c : key) {
    const unsigned char bits = t.bits[static_cast<unsigned short>(c)];
    if (!typographyDecided && (bits & kTypography)) {
      if (c != L'_') return 2;
      typographyDecided = true;
    }
    all |= bits;
  }
  if (all & kPunctuation) return 3;
  if (all & kSeparator) return 4;
  if (all & kMathematics) return 5;
  if (key.substr(0, 3) == L"End") return 6;
  return 0;
}

std::wstring KeyIdent(const std::wstring& key, const std::wstring& section) {
  return L"\r\nИмя ключа:\r\n\"" + (section.empty() ? std::wstring() : section + L".") + key + L"\"";
}

std::wstring KeyRuleMessage(int rule, const std::wstring& key, const std::wstring& section) {
  static const wchar_t* const messages[] = {
      L"", L"Парсер не обнаружил имени ключа.", L"Парсер обнаружил в имени ключа символы типографики.",
      L"Парсер обнаружил в имени ключа знаки пунктуации.", L"Парсер обнаружил в имени ключа разделители слов.",
      L"Парсер обнаружил в имени ключа математические знаки.",
      L"Парсер обнаружил в имени ключа зарезервированное слово \"End\"."};
  if (rule <= 0) return std::wstring();
  if (rule == 1) return messages[1];
  return messages[rule] + KeyIdent(key, section);
}

std::wstring KeyRuleFault(const std::wstring& key, const std::wstring& section) {
  return KeyRuleMessage(KeyRule(key), key, section);
}

std::wstring ValueRuleFault(const std::wstring& value) {
  if (ValueAllowed(value.data(), value.size())) return std::wstring();
  return L"Парсер обнаружил в значении ключа символы несоответствующие принятым правилам.\r\nЗначение ключа:\r\n\"" +
         value + L"\"";
}

}  // namespace

bool Tavrin::CheckKey(const std::wstring& key) { return AcceptKey(key, nullptr); }

bool Tavrin::AcceptKey(std::wstring_view key, KeyPlace* place) {
  static const wchar_t* const caption = L"Utils::Tavrin::CheckKey";
  const int rule = KeyRule(key);
  if (rule) {
    Box(KeyRuleMessage(rule, std::wstring(key), sSection), caption);
    return false;
  }
  if (place ? pNames->Find(key, *place) : pNames->Accepted(sSection, key)) {
    Box(L"Парсер обнаружил повторное использование имени ключа." + KeyIdent(std::wstring(key), sSection), caption);
    return false;
  }
  return true;
}

bool Tavrin::CheckValue(const std::wstring& value) {
  const std::wstring fault = ValueRuleFault(value);
  if (fault.empty()) return true;
  Box(fault, L"Utils::Tavrin::CheckValue");
  return false;
}

// ---------------------------------------------------------------------------------------------
// Lookup

void Tavrin::IndexTags(bool& tagged, wchar_t& open, wchar_t& close) const {
  const size_t at = static_cast<size_t>(2 * nVariant);
  tagged = nVariant != kNone && at < sTags.size();
  open = tagged ? sTags[at] : 0;
  close = tagged && at + 1 < sTags.size() ? sTags[at + 1] : L' ';
}

KeyIndex& Tavrin::Index() {
  bool tagged;
  wchar_t open, close;
  IndexTags(tagged, open, close);
  if (nIndexVersion != nTextVersion || !pIndex->Of(tagged, open, close)) {
    pIndex->Build(sText, tagged, open, close);
    nIndexVersion = nTextVersion;
  }
  return *pIndex;
}

KeyIndex* Tavrin::Followed() {
  bool tagged;
  wchar_t open, close;
  IndexTags(tagged, open, close);
  const bool follows = nIndexVersion == nTextVersion && pIndex->Of(tagged, open, close) && !pIndex->OpenBlock();
  return follows ? pIndex.get() : nullptr;
}

namespace {

// A key name ends at the first "=" of its line and holds no line end: another finds no line.
inline bool UsableKey(const std::wstring& key) { return key.find_first_of(L"=\r\n") == std::wstring::npos; }

}  // namespace

Tavrin::_COORDLINES Tavrin::GetLineCoord(const std::wstring& key) {
  _COORDLINES r{0, 0, 0, 0, kNone};
  NewLineSectionTag();
  if (sText.empty()) Checking::CountDirect<unsigned long long, unsigned long long, unsigned long long>(SCRIVO_WHERE, 0, 0, kNone);
  const KeyIndex& x = Index();
  unsigned section = 0;  // outside every section, also for a current section without a header line
  const size_t h = sSection.empty() ? KeyIndex::npos : x.Header(sSection);
  if (h != KeyIndex::npos) {
    section = static_cast<unsigned>(h + 1);
    r.nSectionEnd = h + 1 < x.Headers() ? x.HeaderStart(h + 1) : sText.size();
  }
  const size_t at = UsableKey(key) ? x.Find(sText, section, key) : KeyIndex::npos;
  if (at == KeyIndex::npos) {
    r.nLineStart = kNone;
    return r;
  }
  size_t next;
  const size_t end = LineEnd(sText, at, next);
  r.nLineStart = at;
  r.nLineLength = end - at;
  r.nValueStart = at + key.size() + 1;
  r.nValueLength = end - r.nValueStart;
  return r;
}

std::wstring Tavrin::GetKeyString(const std::wstring& key) {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  const _COORDLINES r = GetLineCoord(key);
  if (r.nLineStart == kNone)
    SCRIVO_THROW(L"", L"Попытка чтения несуществующего ключа: \"" + key + L"\".", false);
  return sText.substr(static_cast<size_t>(r.nValueStart), static_cast<size_t>(r.nValueLength));
}

bool Tavrin::IsKey(const std::wstring& key) {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  return GetLineCoord(key).nLineStart != kNone;
}

bool Tavrin::IsSection(const std::wstring& name) {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  return pNames->IsRegistered(name);
}

unsigned long long Tavrin::Sections(const std::wstring& prefix) {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  Names& names = *pNames;
  if (prefix.empty()) return names.registered;
  const std::vector<unsigned>& order = names.InOrder();
  const std::wstring_view p(prefix);
  auto it = std::lower_bound(order.begin(), order.end(), p,
                             [&](unsigned k, std::wstring_view v) { return names.Text(names.sections[k]) < v; });
  unsigned long long n = 0;
  for (; it != order.end() && names.Text(names.sections[*it]).substr(0, p.size()) == p; ++it) ++n;
  return n;
}

std::wstring Tavrin::NameSectionByIndex(const unsigned long long index) {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  const unsigned long long n = Sections(std::wstring());
  if (n == 0) return std::wstring();
  if (index >= n)
    SCRIVO_THROW(L"",
                 L"Указан слишком большой индекс (" + Dec(index) + L") раздела.\r\nИндекс раздела должен быть меньше " +
                     Dec(n) + L".",
                 false);
  return std::wstring(pNames->Text(pNames->sections[pNames->InOrder()[static_cast<size_t>(index)]]));
}

std::map<std::wstring, int> Tavrin::SectionNames() {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  std::map<std::wstring, int> sections;
  for (unsigned k : pNames->InOrder()) sections.emplace(pNames->Text(pNames->sections[k]), 1);
  return sections;
}

std::map<std::wstring, int> Tavrin::KeyNames() {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  return pNames->Joined();
}

unsigned long long Tavrin::Keys(const std::wstring& text) {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  if (text.empty() && pNames->entries.empty()) return Check(false);
  if (pNames->entries.empty())
    SCRIVO_THROW(L"", L"Имена ключей отсутствуют.\r\nВозможно парсер не был применён.", false);
  return pNames->Count(text);
}

// ---------------------------------------------------------------------------------------------
// Writers

void Tavrin::EnsureCRLF() {
  const size_t n = sText.size();
  if (n < 2 || sText[n - 2] != L'\r' || sText[n - 1] != L'\n') Edit(n, 0, {L"\r\n"});
}

void Tavrin::Edit(size_t at, size_t n, std::initializer_list<std::wstring_view> pieces) {
  KeyIndex* const index = Followed();
  size_t add = 0;
  for (std::wstring_view p : pieces) add += p.size();
  const size_t size = sText.size() - n + add;
  if (size > sText.capacity()) {
    std::wstring out;
    out.reserve(std::max(size, 2 * sText.capacity()));  // many small writes stay linear
    out.append(sText, 0, at);
    for (std::wstring_view p : pieces) out.append(p.data(), p.size());
    out.append(sText, at + n, std::wstring::npos);
    sText.swap(out);
  } else {
    sText.replace(at, n, add, L'\0');
    wchar_t* d = sText.data() + at;
    for (std::wstring_view p : pieces) {
      if (p.empty()) continue;
      std::memcpy(d, p.data(), p.size() * sizeof(wchar_t));
      d += p.size();
    }
  }
  Touched();
  if (index) {
    index->Edited(at, n, add);
    nIndexVersion = nTextVersion;
  }
}

namespace {

// The opening tags a line would be recognised by: the pair in use, or every pair while none is.
std::wstring OpeningTags(const std::wstring& tags, unsigned long long variant) {
  std::wstring open;
  if (variant == kNone) {
    for (size_t k = 0; k + 1 < tags.size(); k += 2) open.push_back(tags[k]);
  } else if (2 * variant < tags.size()) {
    open.push_back(tags[static_cast<size_t>(2 * variant)]);
  }
  return open;
}

std::wstring TagFault(const wchar_t* what, std::wstring_view text, const std::wstring& tags, const wchar_t* kind) {
  const size_t at = FirstOf(text, tags);
  if (at == std::wstring_view::npos) return std::wstring();
  return std::wstring(what) + L" содержит " + kind + L" тег раздела (" + text[at] + L").";
}

// The refusal of a comment text that the next check would not keep as written. It is appended as
// "// text", or as "/* text */" when it holds CR LF, from line 2 on: there every "//" and "/*" must
// begin a line and "*/" end one, no line may begin with a blank, and the marks must stay paired.
std::wstring CommentFault(const std::wstring& text) {
  if (text.find(L'\0') != std::wstring::npos) return L"Текст комментария содержит нулевой символ.";
  if (text.find(L"*/") != std::wstring::npos) return L"Текст комментария содержит знак конца комментария (\"*/\").";
  if (text.find(L"\r\n") == std::wstring::npos) {
    if (text.find(L"/*") != std::wstring::npos)
      return L"Однострочный комментарий содержит знак начала комментария (\"/*\").";
    if (HasAny(text, L"\r\n")) return L"Однострочный комментарий содержит символ конца строки (CR или LF).";
    if (text.find(L"//") != std::wstring::npos)
      return L"Однострочный комментарий содержит знак комментария (\"//\"): при чтении документа с него начнётся "
             L"новая строка.";
    return std::wstring();
  }
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, L"\r\n") == 0)
    return L"Многострочный комментарий оканчивается концом строки: строка с \"*/\" при чтении документа изменится.";
  for (size_t pos = 0, line = 0; pos <= text.size(); ++line) {
    size_t end = text.find(L"\r\n", pos);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring_view l(text.data() + pos, end - pos);
    if (HasAny(l, L"\r\n")) return L"Многострочный комментарий содержит одиночный символ конца строки (CR или LF).";
    if (line > 0 && !l.empty() && (l[0] == L' ' || l[0] == L'\t'))
      return L"Строка многострочного комментария начинается с пробела или табуляции, которые при чтении документа "
             L"отбрасываются.";
    // The first line follows "/* ", every other one begins a line of the text.
    const size_t from = line > 0 ? 1 : 0;
    if (l.find(L"//", from) != std::wstring_view::npos || l.find(L"/*", from) != std::wstring_view::npos)
      return L"Многострочный комментарий содержит знак комментария (\"//\" или \"/*\") не в начале строки: при "
             L"чтении документа с него начнётся новая строка.";
    pos = end + 2;
  }
  return std::wstring();
}

}  // namespace

void Tavrin::SetKeyString(const std::wstring& key, const std::wstring& value) {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  // The key's line, or where a new one goes, found once unless the text gets its final line end.
  _COORDLINES r{kNone, 0, 0, 0, kNone};
  const bool located = !sText.empty() && (nVariant == kNone || 2 * nVariant + 1 < sTags.size());
  if (located) r = GetLineCoord(key);
  {
    std::wstring fault;
    const std::wstring open = OpeningTags(sTags, nVariant);
    const std::wstring allOpen = OpeningTags(sTags, kNone);
    // Another pair's opening tag is harmless only after the first header line: before it, the
    // next check would take the line for a header of that pair.
    int before = -1;
    auto beforeFirstHeader = [&]() {
      if (before < 0) {
        const size_t at = static_cast<size_t>(r.nLineStart != kNone    ? r.nLineStart
                                              : r.nSectionEnd == kNone ? sText.size()
                                                                       : r.nSectionEnd);
        const KeyIndex& x = Index();
        before = x.Headers() == 0 || at <= x.HeaderStart(0);
      }
      return before == 1;
    };
    const bool otherPairs = nVariant != kNone && 2 * nVariant + 1 < sTags.size();
    if (HasAny(key, L"\r\n"))
      fault = L"Имя ключа содержит символ конца строки (CR или LF).";
    else if (key.find(L'\0') != std::wstring::npos)
      fault = L"Имя ключа содержит нулевой символ.";
    else if (key.find(L'\t') != std::wstring::npos)
      fault = L"Имя ключа содержит символ табуляции.";
    else if (!(fault = KeyRuleFault(key, sSection)).empty()) {
    } else if (!(fault = TagFault(L"Имя ключа", key, open, L"открывающий")).empty()) {
    } else if (otherPairs && key.find_first_of(allOpen) != std::wstring::npos && beforeFirstHeader()) {
      fault = TagFault(L"Имя ключа", key, allOpen, L"открывающий");
    } else if (PlainValue(value.data(), value.size()) && !BlankEnds(value)) {
      // Only the tag refusals can apply.
      if ((fault = TagFault(L"Значение ключа", value, open, L"открывающий")).empty() && otherPairs &&
          FirstOf(value, allOpen) != std::wstring::npos && beforeFirstHeader())
        fault = TagFault(L"Значение ключа", value, allOpen, L"открывающий");
    } else if (HasAny(value, L"\r\n"))
      fault = L"Значение ключа содержит символ конца строки (CR или LF).";
    else if (value.find(L'\0') != std::wstring::npos)
      fault = L"Значение ключа содержит нулевой символ.";
    else if (BlankEnds(value))
      // There is no quoting: the next check cuts them off.
      fault = L"Значение ключа начинается или оканчивается пробелом или табуляцией, которые при чтении документа "
              L"отбрасываются.";
    else if (HasCommentMark(value))
      fault = L"Значение ключа содержит знак комментария (\"//\", \"/*\" или \"*/\").";
    else if (!(fault = TagFault(L"Значение ключа", value, open, L"открывающий")).empty()) {
    } else if (!(fault = ValueRuleFault(value)).empty()) {
    } else if (otherPairs && value.find_first_of(allOpen) != std::wstring::npos && beforeFirstHeader()) {
      fault = TagFault(L"Значение ключа", value, allOpen, L"открывающий");
    }
    if (!fault.empty()) SCRIVO_THROW(L"", fault, false);
  }
  if (r.nLineStart != kNone) {
    if (UnpairsComments(sText, static_cast<size_t>(r.nLineStart), static_cast<size_t>(r.nLineLength), key, L"=",
                        value))
      SCRIVO_THROW(L"",
                   L"Строка ключа содержит знак комментария, парный другому: её замена нарушит "
                   L"согласование комментариев (/* */).",
                   false);
  }
  CheckStorable(key);
  CheckStorable(value);
  const unsigned long long version = nTextVersion;
  EnsureCRLF();
  if (!located || nTextVersion != version) r = GetLineCoord(key);
  if (r.nLineStart != kNone) {
    Edit(static_cast<size_t>(r.nLineStart), static_cast<size_t>(r.nLineLength), {key, L"=", value});
    return;
  }
  const size_t at = r.nSectionEnd == kNone ? sText.size() : static_cast<size_t>(r.nSectionEnd);
  const unsigned section = r.nSectionEnd == kNone ? 0 : static_cast<unsigned>(Index().Header(sSection) + 1);
  std::wstring end;
  // Outside every section: the last section of the text gets its End line first.
  if (r.nSectionEnd == kNone && nVariant != kNone) {
    const KeyIndex& x = Index();
    if (x.Headers() != 0 && !x.IsEnd(x.Headers() - 1)) end = NameSectionFull(L"End");
  }
  Edit(at, 0, {end, key, L"=", value, L"\r\n"});
  if (KeyIndex* x = Followed()) {
    if (!end.empty()) x->AddHeader(at, L"End");
    x->AddKey(sText, at + end.size(), section, key);
  }
  pNames->Add(r.nSectionEnd != kNone ? std::wstring_view(sSection) : std::wstring_view(), key);
}

unsigned long long Tavrin::FindHeaderLine(const std::wstring& name) {
  NewLineSectionTag();
  if (nVariant == kNone) return kNone;
  const size_t h = Index().Header(name);
  return h == KeyIndex::npos ? kNone : h;
}

void Tavrin::AppendHeader(const std::wstring& name) {
  const size_t at = sText.size();
  Edit(at, 0, {NameSectionFull(name)});
  if (KeyIndex* x = Followed()) x->AddHeader(at, name);
}

void Tavrin::SectionOpen(const std::wstring& name, const std::wstring& tags) {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  const bool byDefault = tags.compare(0, 7, L"DEFAULT") == 0;
  const bool onePair = !byDefault && tags.size() == 2;
  // The pair the section is written with: the pair in use; while none is, the first pair of the
  // list for DEFAULT, or the given pair, which must be one of the list (an Open with that list would
  // not recognise another).
  unsigned long long pair = nVariant != kNone ? nVariant : byDefault ? 0 : kNone;
  if (onePair) {
    std::wstring fault = PairFault(tags[0], tags[1], 0);
    if (fault.empty() && nVariant == kNone) {
      size_t k = 0;
      while (2 * k + 1 < sTags.size() && sTags.compare(2 * k, 2, tags) != 0) ++k;
      if (2 * k + 1 < sTags.size())
        pair = k;
      else
        fault = L"Пара тегов \"" + tags +
                L"\" отсутствует в списке тегов документа.\r\nРаздел с такой парой не будет распознан при "
                L"следующем открытии документа.";
    }
    if (!fault.empty()) SCRIVO_THROW(L"", fault, false);
  }
  // A section whose header line the text holds is only made current: nothing is written.
  const bool exists = nVariant != kNone && 2 * nVariant + 1 < sTags.size() && Index().Header(name) != KeyIndex::npos;
  if (!name.empty() && !exists && (byDefault || onePair)) {
    const bool known = pair != kNone && 2 * pair + 1 < sTags.size();
    const wchar_t open = known ? sTags[static_cast<size_t>(2 * pair)] : 0;
    const wchar_t close = known ? sTags[static_cast<size_t>(2 * pair + 1)] : L' ';
    const std::wstring line = std::wstring(1, open) + name + (close != L' ' ? std::wstring(1, close) : L"");
    // The first header line chooses the pair when the document is opened again: the first pair of
    // the list whose opening tag it holds.
    size_t earlier = std::wstring::npos;
    if (known && (nVariant == kNone || Index().Headers() == 0))
      for (size_t j = 0; j < pair && earlier == std::wstring::npos; ++j)
        if (line.find(sTags[2 * j]) != std::wstring::npos) earlier = 2 * j;
    std::wstring fault;
    if (HasAny(name, L"\r\n"))
      fault = L"Имя раздела содержит символ конца строки (CR или LF).";
    else if (name.find(L'\0') != std::wstring::npos)
      fault = L"Имя раздела содержит нулевой символ.";
    else if (name.find(L'\t') != std::wstring::npos)
      fault = L"Имя раздела содержит символ табуляции.";
    else if (HasCommentMark(name))
      fault = L"Имя раздела содержит знак комментария (\"//\", \"/*\" или \"*/\").";
    else if (name == L"End")
      fault = L"Имя раздела \"End\" зарезервировано для завершения раздела.";
    else if (known && HasCommentMark(line))
      // With '/' or '*' as a tag, the header line itself can form a mark.
      fault = L"Строка раздела вместе с тегами содержит знак комментария (\"//\", \"/*\" или \"*/\").";
    else if (known && name.find(open) != std::wstring::npos)
      fault = L"Имя раздела содержит открывающий тег раздела (" + std::wstring(1, open) + L").";
    else if (known && close != L' ' && name.find(close) != std::wstring::npos)
      fault = L"Имя раздела содержит закрывающий тег раздела (" + std::wstring(1, close) + L").";
    else if (known && close == L' ' && name.back() == L' ')
      fault = L"Имя раздела оканчивается пробелом, а у пары тегов нет закрывающего тега.";
    else if (earlier != std::wstring::npos && name.find(sTags[earlier]) != std::wstring::npos)
      fault = L"Имя раздела содержит открывающий тег раздела (" + std::wstring(1, sTags[earlier]) + L").";
    else if (earlier != std::wstring::npos)
      fault = L"Строка раздела содержит открывающий тег (" + std::wstring(1, sTags[earlier]) +
              L") пары, стоящей в списке тегов раньше: при следующем открытии документа она выберет ту пару.";
    if (!fault.empty()) SCRIVO_THROW(L"", fault, false);
    CheckStorable(line);
  }
  EnsureCRLF();
  if (name.empty()) SCRIVO_THROW(L"", L"Отсутствует имя раздела.", false);
  if (!byDefault && !onePair)
    SCRIVO_THROW(L"",
                 L"Количество тегов в параметре \"sSectionTags\" не равно двум!\r\n"
                 L"Должна быть указано строго одна пара тегов.",
                 false);
  nVariant = pair;
  if (FindHeaderLine(name) == kNone) {
    AppendHeader(name);
    unsigned n;
    pNames->Register(name, true, n);
  }
  sSection = name;
}

void Tavrin::SectionClose() {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  EnsureCRLF();
  if (sSection.empty()) return;
  const unsigned long long h = FindHeaderLine(sSection);
  if (h == kNone) return;
  if (h + 1 >= Index().Headers()) AppendHeader(L"End");
  sSection.clear();
}

void Tavrin::SetComment(const std::wstring& text) {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  const std::wstring fault = CommentFault(text);
  if (!fault.empty()) SCRIVO_THROW(L"", fault, false);
  CheckStorable(text);
  EnsureCRLF();
  if (text.empty())
    SCRIVO_THROW(L"", L"Отсутствует текст комметариев.\r\nПоставте хотя бы один символ.", false);
  if (text.find(L"\r\n") != std::wstring::npos)
    Edit(sText.size(), 0, {L"/* ", text, L" */\r\n"});
  else
    Edit(sText.size(), 0, {L"// ", text, L"\r\n"});
}

void Tavrin::SetTitle(const std::wstring& title) {
  Sync::Lock<Sync::CriticalSection> lock(cs);
  if (HasAny(title, L"\r\n"))
    SCRIVO_THROW(L"", L"Заголовок содержит символ конца строки (CR или LF).", false);
  if (title.find(L'\0') != std::wstring::npos) SCRIVO_THROW(L"", L"Заголовок содержит нулевой символ.", false);
  if (title.find(L"/*") != std::wstring::npos || title.find(L"*/") != std::wstring::npos)
    SCRIVO_THROW(L"", L"Заголовок содержит знак комментария (\"/*\" или \"*/\").", false);
  if (sText.compare(0, 2, L"//") != 0) {
    // The first line becomes the second, where the next check breaks lines at comment marks and
    // drops leading blanks: a line that this would change stays first.
    size_t next;
    const std::wstring_view first(sText.data(), LineEnd(sText, 0, next));
    bool changes = !first.empty() && (first[0] == L' ' || first[0] == L'\t');
    for (size_t i = 0; !changes && i + 1 < first.size(); ++i)
      changes = (i > 0 && first[i] == L'/' && (first[i + 1] == L'/' || first[i + 1] == L'*')) ||
                (first[i] == L'*' && first[i + 1] == L'/' && i + 2 != first.size());
    if (changes)
      SCRIVO_THROW(L"",
                   L"Заголовок не может быть вставлен: первая строка документа станет второй и будет "
                   L"разделена по знакам комментария или потеряет начальные пробелы.",
                   false);
  }
  if (sText.compare(0, 2, L"//") == 0) {
    size_t next;
    if (UnpairsComments(sText, 0, LineEnd(sText, 0, next), L"// " + title))
      SCRIVO_THROW(L"",
                   L"Первая строка содержит знак комментария, парный другому: её замена нарушит "
                   L"согласование комментариев (/* */).",
                   false);
  }
  CheckStorable(title);
  EnsureCRLF();
  if (sText.compare(0, 2, L"//") == 0) {
    size_t next;
    Edit(0, LineEnd(sText, 0, next), {L"// ", title});
  } else {
    Edit(0, 0, {L"// ", title, L"\r\n"});
  }
}

}  // namespace Utils
