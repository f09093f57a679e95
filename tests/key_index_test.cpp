// The key index: what Build finds in small texts, the index that the engine's check fills (Make)
// and the one that follows the engine's writers compared, after every step of random
// sequences of every kind of write, with the index built anew from the text, with a literal scan of
// the text and with the document opened again.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/BoxCapture.h"
#include "support/LiteralScan.h"
#include "utils/Utils.KeyIndex.h"
#include "utils/Utils.Scrivo.h"

using Utils::KeyIndex;
using Utils::Tavrin;

namespace {

constexpr size_t npos = KeyIndex::npos;
constexpr unsigned long long kNone = static_cast<unsigned long long>(-1);

TEST(KeyIndexBuild, GoldenRows) {
  struct Found {
    unsigned section;
    std::wstring key;
    size_t at;
  };
  struct Row {
    const char* name;
    std::wstring text;
    bool tagged;
    wchar_t open, close;
    std::vector<std::pair<size_t, bool>> headers;  // start, End line
    std::map<std::wstring, size_t> names;          // section -> its header line
    std::vector<Found> found;
    bool openBlock;
  };
  const Row rows[] = {
      {"sections, End lines and keys outside",
       L"a=0\r\n[A]\r\nk=1\r\n[End]\r\nb=2\r\n[B]\r\nk=3\r\n", true, L'[', L']',
       {{5, false}, {15, true}, {27, false}}, {{L"A", 0}, {L"B", 2}},
       {{0, L"a", 0}, {1, L"k", 10}, {3, L"k", 32}, {0, L"b", 22}, {0, L"k", npos}, {1, L"a", npos}, {2, L"k", npos}},
       false},
      {"comment lines and blocks hold nothing", L"// k=1\r\n/* [A]\r\nk=2 */\r\nk=3\r\n", true, L'[', L']', {}, {},
       {{0, L"k", 24}}, false},
      {"no pair in use: no header lines", L"[A]\r\nk=1\r\n", false, 0, L' ', {}, {}, {{0, L"k", 5}, {1, L"k", npos}},
       false},
      {"the first line of a key counts", L"k=1\r\nk=2\r\n[A]\r\nk=3\r\nk=4\r\n", true, L'[', L']', {{10, false}},
       {{L"A", 0}}, {{0, L"k", 0}, {1, L"k", 15}}, false},
      {"the key ends at the first =", L"a=b=c\r\n=x\r\nab\r\n", true, L'[', L']', {}, {},
       {{0, L"a", 0}, {0, L"", 7}, {0, L"a=b", npos}, {0, L"ab", npos}}, false},
      {"header names as the check keeps them", L"\t[ A b ]\t \r\n[A]\r\n[A]\r\nk=1\r\n", true, L'[', L']',
       {{0, false}, {12, false}, {17, false}}, {{L" A b ", 0}, {L"A", 1}}, {{3, L"k", 22}, {2, L"k", npos}}, false},
      {"a pair without a closing tag", L"#Main\r\nk=1\r\n#End\r\nk=2\r\n", true, L'#', L' ', {{0, false}, {12, true}},
       {{L"Main", 0}}, {{1, L"k", 7}, {0, L"k", 18}}, false},
      {"a block without its end", L"k=1\r\n/* open\r\nk=2\r\n", true, L'[', L']', {}, {}, {{0, L"k", 0}}, true},
      {"no final line end", L"[A]\r\nk=1", true, L'[', L']', {{0, false}}, {{L"A", 0}}, {{1, L"k", 5}}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KeyIndex x;
    x.Build(row.text, row.tagged, row.open, row.close);
    ASSERT_EQ(x.Headers(), row.headers.size());
    for (size_t h = 0; h < row.headers.size(); ++h) {
      EXPECT_EQ(x.HeaderStart(h), row.headers[h].first) << h;
      EXPECT_EQ(x.IsEnd(h), row.headers[h].second) << h;
    }
    for (const auto& name : row.names) EXPECT_EQ(x.Header(name.first), name.second);
    EXPECT_EQ(x.Header(L"End"), npos);
    EXPECT_EQ(x.Header(L"Missing"), npos);
    for (const Found& f : row.found)
      EXPECT_EQ(x.Find(row.text, f.section, f.key), f.at) << f.section << " " << std::string(f.key.begin(), f.key.end());
    EXPECT_EQ(x.OpenBlock(), row.openBlock);
    EXPECT_TRUE(x.Of(row.tagged, row.open, row.close));
  }
}

TEST(KeyIndexFollow, EditsMoveWhatStandsAfterThem) {
  std::wstring text = L"[A]\r\nk=1\r\n[B]\r\nk=2\r\n";
  KeyIndex x;
  x.Build(text, true, L'[', L']');
  // A longer value of A's key: B's lines move, A's stay.
  text.replace(5, 3, L"k=100");
  x.Edited(5, 3, 5);
  // A new key line at the end of A, before B's header.
  text.insert(12, L"n=5\r\n");
  x.Edited(12, 0, 5);
  x.AddKey(text, 12, 1, L"n");
  // A title before everything, then a section and a key at the end.
  text.insert(0, L"// t\r\n");
  x.Edited(0, 0, 6);
  const size_t end = text.size();
  text += L"[C]\r\nk=3\r\n";
  x.Edited(end, 0, 10);
  x.AddHeader(end, L"C");
  x.AddKey(text, end + 5, 3, L"k");
  KeyIndex fresh;
  fresh.Build(text, true, L'[', L']');
  EXPECT_TRUE(x == fresh);
  EXPECT_EQ(x.Find(text, 1, L"k"), 11u);
  EXPECT_EQ(x.Find(text, 1, L"n"), 18u);
  EXPECT_EQ(x.Find(text, 2, L"k"), 28u);
  EXPECT_EQ(x.Find(text, 3, L"k"), end + 5);
  EXPECT_EQ(x.HeaderStart(x.Header(L"B")), 23u);
  // A shorter value moves them back.
  text.replace(11, 5, L"k=1");
  x.Edited(11, 5, 3);
  fresh.Build(text, true, L'[', L']');
  EXPECT_TRUE(x == fresh);
  EXPECT_FALSE(x == KeyIndex());
}

// ---------------------------------------------------------------------------------------------
// Random writes against the references

// The engine with its index in reach.
struct Doc : Tavrin {
  using Tavrin::Followed;
  using Tavrin::IndexTags;
};

// The index that `doc` holds for its text: there is one, and it equals one built anew.
void ExpectFilled(Doc& doc) {
  const KeyIndex* x = doc.Followed();
  ASSERT_NE(x, nullptr);
  bool tagged;
  wchar_t open, close;
  doc.IndexTags(tagged, open, close);
  const std::wstring text = doc.Text();
  KeyIndex fresh;
  fresh.Build(text, tagged, open, close);
  EXPECT_TRUE(*x == fresh) << std::string(text.begin(), text.end());
}

// A check that fails leaves no index behind: the first lookup builds one from the text as it is.
TEST(KeyIndexFill, FailedChecksLeaveNone) {
  struct Row {
    const char* name;
    std::wstring text, tags;
    bool validate;   // then Check(true) after the Init
    bool openBlock;  // the text ends inside a block: the index is built anew for every lookup
  };
  const Row rows[] = {
      {"a refused tag list", L"k=1\r\n[A]\r\nk=2\r\n", L"[]<", false, false},
      {"comment marks that do not pair", L"k=1\r\n/* a\r\n[A]\r\nk=2\r\n", L"[]", false, true},
      {"a check that ends inside a block", L"k=1\r\n[A]\r\n/* open\r\nk=2\r\n", L"[]<", true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Doc doc;
    TestSupport::BoxCapture quiet;
    EXPECT_ANY_THROW(doc.Init(row.text, row.tags));
    if (row.validate) {
      EXPECT_ANY_THROW(doc.Check(true));
    }
    EXPECT_EQ(doc.Followed(), nullptr);
    EXPECT_EQ(doc.GetLineCoord(L"k").nLineStart, 0u);
    const std::wstring text = doc.Text();
    bool tagged;
    wchar_t open, close;
    doc.IndexTags(tagged, open, close);
    KeyIndex fresh;
    fresh.Build(text, tagged, open, close);
    EXPECT_EQ(fresh.OpenBlock(), row.openBlock);
    EXPECT_EQ(doc.Followed() != nullptr, !row.openBlock);
  }
}

const std::vector<std::wstring> kSections = {L"", L"A", L"B", L"Main", L"Цены", L"x y", L"Missing"};
const std::vector<std::wstring> kKeys = {L"k", L"k1", L"key", L"a_b", L"Ключ", L"n", L"", L"a b", L"k=1"};
const std::vector<std::wstring> kValues = {L"1",   L"22",  L"333", L"4444444444", L"",     L"-2.5",
                                           L"a,b", L"x y", L"a//b", L"1\r\n2",     L"[x]", L" lead"};

// A document of sections with keys, comments, End lines and keys outside sections.
std::wstring Generated(std::mt19937& rng, const std::wstring& tags) {
  const wchar_t open = tags[0], close = tags[1];
  auto header = [&](const std::wstring& name) {
    return open + name + (close != L' ' ? std::wstring(1, close) : L"") + L"\r\n";
  };
  std::wstring t = rng() % 2 ? L"// title\r\n" : L"";
  const size_t sections = rng() % 12;
  for (size_t s = 0; s < sections; ++s) {
    if (rng() % 3 == 0) t += L"out" + std::to_wstring(s) + L"=" + std::to_wstring(rng() % 1000) + L"\r\n";
    t += header(s < 5 ? kSections[1 + s] : L"S" + std::to_wstring(s));
    const size_t keys = rng() % 8;
    for (size_t k = 0; k < keys; ++k) {
      if (rng() % 6 == 0) t += rng() % 2 ? L"// note\r\n" : L"/* a\r\nb=2 */\r\n";
      t += kKeys[k % 6] + (k >= 6 ? std::to_wstring(k) : L"") + L"=" + std::to_wstring(rng() % 100000) + L"\r\n";
    }
    if (rng() % 3 == 0) t += header(L"End");
  }
  return t;
}

TEST(KeyIndexFollow, RandomWritesMatchTheReferences) {
  std::mt19937 rng(17);
  const std::vector<std::wstring> tagLists = {L"[]", L"[]<>", L"# "};
  int followed = 0, steps = 0;
  for (int round = 0; round < 160; ++round) {
    SCOPED_TRACE(round);
    const std::wstring tags = tagLists[round % tagLists.size()];
    Doc doc;
    bool reopens = true;  // the text is one that an opening keeps
    {
      TestSupport::BoxCapture quiet;
      if (round % 10 == 9) {
        // A refused tag list keeps the text unchecked: here one that ends inside a comment block.
        try {
          doc.Init(L"k=1\r\n[A]\r\n/* open\r\nk=2\r\n", L"[]<");
        } catch (const std::wstring&) {
        }
        reopens = false;
      } else {
        doc.Init(round % 5 == 0 ? L"" : Generated(rng, tags), tags);
      }
    }
    // Open leaves the index to the first lookup, which builds it (checked below as after every step).
    EXPECT_EQ(doc.Followed(), nullptr);
    const std::wstring docTags = doc.sTags;
    for (int op = 0; op < 50 && !HasFailure(); ++op, ++steps) {
      const std::wstring section = doc.sSection;
      bool moves = false, cleared = false, checked = false;
      try {
        TestSupport::BoxCapture quiet;
        const unsigned pick = rng() % 20;
        if (pick < 10) {
          doc.SetKeyString(kKeys[rng() % kKeys.size()], kValues[rng() % kValues.size()]);
        } else if (pick < 13) {
          moves = true;
          doc.SectionOpen(kSections[rng() % kSections.size()], rng() % 8 ? L"DEFAULT" : tags.substr(0, 2));
        } else if (pick < 15) {
          moves = true;
          doc.SectionClose();
        } else if (pick == 15) {
          doc.SetComment(rng() % 2 ? L"note" : L"two\r\nlines");
        } else if (pick == 16) {
          doc.SetTitle(rng() % 2 ? L"T" : L"a longer title");
        } else if (pick == 17) {
          doc.Check(false);  // Make
          checked = true;
        } else if (pick == 18) {
          doc.Keys(L"");
        } else if (rng() % 3 == 0) {
          cleared = true;
          doc.ClearText();
        }
      } catch (const std::wstring&) {
      }
      // Only opening and closing a section and emptying the text move the current section.
      if (cleared) {
        EXPECT_EQ(doc.sSection, L"");
      } else if (!moves) {
        EXPECT_EQ(doc.sSection, section);
      }
      // A check that succeeds leaves the index of the text it leaves.
      if (checked && !doc.Text().empty()) ExpectFilled(doc);
      const std::wstring text = doc.Text();
      // The followed index holds what one built anew from the text holds.
      bool tagged;
      wchar_t open, close;
      doc.IndexTags(tagged, open, close);
      if (const KeyIndex* x = doc.Followed()) {
        KeyIndex fresh;
        fresh.Build(text, tagged, open, close);
        EXPECT_TRUE(*x == fresh) << std::string(text.begin(), text.end());
        ++followed;
      }
      if (text.empty()) continue;
      // Every lookup answers as a literal scan of the text does.
      const std::wstring current = doc.sSection;
      for (const std::wstring& s : kSections) {
        doc.sSection = s;
        for (const std::wstring& key : kKeys) {
          const Tavrin::_COORDLINES got = doc.GetLineCoord(key);
          const Tavrin::_COORDLINES want = TestSupport::LiteralCoord(text, docTags, doc.nVariant, s, key);
          ASSERT_EQ(got.nLineStart, want.nLineStart) << std::string(s.begin(), s.end()) << "/"
                                                     << std::string(key.begin(), key.end());
          EXPECT_EQ(got.nLineLength, want.nLineLength);
          EXPECT_EQ(got.nValueLength, want.nValueLength);
          EXPECT_EQ(got.nSectionEnd, want.nSectionEnd);
          EXPECT_EQ(doc.IsKey(key), want.nLineStart != kNone);
        }
      }
      doc.sSection = current;
      // The counts and the section list are those of the document opened again.
      if (reopens) {
        TestSupport::BoxCapture boxes;
        Tavrin again;
        again.Init(text, tags);
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_EQ(again.SectionNames(), doc.SectionNames());
        EXPECT_EQ(again.KeyNames(), doc.KeyNames());
        EXPECT_EQ(again.Sections(L""), doc.Sections(L""));
      }
    }
  }
  // The followed index was compared in earnest, not only rebuilt.
  EXPECT_GT(followed, steps / 2);
}

}  // namespace
