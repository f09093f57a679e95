// Search, count, replace, delete, trim and upper-case of wide text.
#include <gtest/gtest.h>

#include <string>

#include "utils/Utils.Strings.h"

using namespace Utils::String;

namespace {

// All ones in 64 bits. As a count it means "to the end", as a reverse start it means "from the
// end", and as a result it means "not found".
constexpr unsigned long long npos = ~0ull;

// Returns the thrown wide-string text. If nothing is thrown, it records a failure and returns an
// empty string; other exception types pass out of the test.
template <typename F> std::wstring Thrown(F&& f) {
  try {
    f();
  } catch (const std::wstring& text) {
    return text;
  }
  ADD_FAILURE() << "nothing thrown";
  return L"";
}

bool Has(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }
bool EndsWith(const std::wstring& text, const std::wstring& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// These strings are compared exactly as the library reports them.
const std::wstring kNoSub = L"Отсутсвует искомая подстрока.";
const std::wstring kNoCount = L"\r\nОтсутствует количество элементов.";
const std::wstring kZeroTotal = L"Количество всех элементов равно нулю.\n";
const std::wstring kStartPast = L"Номер стартового элемента больше или равен количеству всех элементов.\n";

}  // namespace

// The range is [start, start + count) and a hit must fit wholly inside it. For "bc" from 3, a
// count of 3 covers indices 3 to 5, which holds the hit at 4; a count of 2 ends at 4, so that hit
// spills over and the result is npos.
TEST(FindDirectW, HitMustLieWhollyInsideTheRange) {
  struct Case {
    const wchar_t* text;
    const wchar_t* sub;
    unsigned long long start, count, expected;
  } cases[] = {
      {L"abcabc", L"b", 2, 3, 4},
      {L"abcabc", L"b", 2, 2, npos},
      {L"abcabc", L"bc", 3, 3, 4},
      {L"abcabc", L"bc", 3, 2, npos},  // begins inside, ends outside
      {L"abcabc", L"abc", 0, npos, 0},
      {L"abcabc", L"c", 5, npos, 5},
      {L"abcabc", L"c", 3, 100, 5},  // count past the end is cut
      {L"abcabc", L"x", 0, npos, npos},
      {L"abc", L"abcd", 0, npos, npos},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindDirectW(c.text, c.sub, c.start, c.count), c.expected) << c.text << " / " << c.sub;
    // For one-character searches the symbol form must give the same result.
    if (std::wstring(c.sub).size() == 1) {
      EXPECT_EQ(FindSymbolDirectW(c.text, c.sub[0], c.start, c.count), c.expected) << c.text;
    }
  }
}

TEST(FindDirectW, Failures) {
  // Empty searched text: its own message, in the name of FindDirectW.
  std::wstring report = Thrown([] { FindDirectW(L"abc", L"", 0, npos); });
  // rfind from position 0 succeeds only at 0, so this is a starts-with test.
  EXPECT_EQ(report.rfind(L"Ошибка в функции \"", 0), 0u) << report;
  EXPECT_TRUE(Has(report, L"Utils::String::FindDirectW(")) << report;
  EXPECT_TRUE(Has(report, L"File: \"utils/Utils.Strings.cpp\"\r\nLine: ")) << report;
  EXPECT_TRUE(EndsWith(report, L"\r\n\n" + kNoSub + L"\n")) << report;

  // Range faults come from the range check, naming FindDirectW as the caller.
  report = Thrown([] { FindDirectW(L"", L"a", 0, npos); });
  EXPECT_TRUE(Has(report, L"Utils::String::FindDirectW(")) << report;
  EXPECT_TRUE(Has(report, kZeroTotal + kStartPast)) << report;
  report = Thrown([] { FindDirectW(L"abc", L"a", 3, npos); });
  EXPECT_TRUE(Has(report, kStartPast)) << report;
  EXPECT_FALSE(Has(report, kZeroTotal)) << report;
  report = Thrown([] { FindSymbolDirectW(L"abc", L'a', 0, 0); });
  EXPECT_TRUE(EndsWith(report, kNoCount)) << report;
}

// Hits do not overlap, because the scan resumes after each hit: "aaaaa" counts hits at 0 and 2. A
// hit only has to begin inside the range, so with a count of 5 the "bc" at 4 still counts.
TEST(NumberSubStringsDirectW, CountsWithoutOverlapHitsThatBeginInsideTheRange) {
  struct Case {
    const wchar_t* text;
    const wchar_t* sub;
    unsigned long long start, count, expected;
  } cases[] = {
      {L"aaaa", L"aa", 0, npos, 2},
      {L"aaaaa", L"aa", 0, npos, 2},
      {L"aaaa", L"aa", 1, npos, 1},
      {L"abcabc", L"bc", 0, npos, 2},
      {L"abcabc", L"bc", 0, 5, 2},  // the hit at 4 begins inside the range
      {L"abcabc", L"bc", 0, 4, 1},
      {L"abc", L"x", 0, npos, 0},
      {L"a,b,,c", L",", 0, npos, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NumberSubStringsDirectW(c.text, c.sub, c.start, c.count), c.expected) << c.text << " / " << c.sub;
  EXPECT_EQ(NumberSymbolsDirectW(L"a,b,,c", L','), 3u);
  EXPECT_EQ(NumberSymbolsDirectW(L"abc", L','), 0u);
}

// With both strings empty, only the range fault is reported. This shows the range is checked
// before the searched text.
TEST(NumberSubStringsDirectW, RangeIsCheckedBeforeTheSearchedText) {
  std::wstring report = Thrown([] { NumberSubStringsDirectW(L"", L"", 0, npos); });
  EXPECT_TRUE(Has(report, kZeroTotal)) << report;
  EXPECT_FALSE(Has(report, kNoSub)) << report;
  report = Thrown([] { NumberSubStringsDirectW(L"abc", L"", 0, npos); });
  EXPECT_TRUE(EndsWith(report, L"\n" + kNoSub + L"\n")) << report;
  EXPECT_TRUE(Has(report, L"Utils::String::NumberSubStringsDirectW(")) << report;
}

// The search runs backwards from start, and n is changed to the number of hits found: the
// backslashes in "C:\a\b\" sit at 6, 4 and 2, so asking for the 5th leaves n at 3. With n = 0, the
// result is the start itself, and npos as start means the last index.
TEST(PosByReverseNumberSubStringsW, NthHitFromTheEndWithOverlaps) {
  struct Case {
    const wchar_t* text;
    const wchar_t* sub;
    unsigned long long n, start, count, expected, nAfter;
  } cases[] = {
      {L"C:\\a\\b\\", L"\\", 1, npos, npos, 6, 1},
      {L"C:\\a\\b\\", L"\\", 2, npos, npos, 4, 2},
      {L"C:\\a\\b\\", L"\\", 3, npos, npos, 2, 3},
      {L"C:\\a\\b\\", L"\\", 5, npos, npos, npos, 3},
      {L"aaaa", L"aa", 1, npos, npos, 2, 1},
      {L"aaaa", L"aa", 3, npos, npos, 0, 3},  // hits overlap: 2, 1, 0
      {L"aaaa", L"aa", 4, npos, npos, npos, 3},
      {L"C:\\a\\b\\", L"\\", 0, npos, npos, 6, 0},  // n = 0 gives the start
      {L"C:\\a\\b\\", L"\\", 0, 3, npos, 3, 0},
      {L"abcabc", L"c", 1, 4, npos, 2, 1},
      {L"abcabc", L"c", 1, 4, 2, npos, 0},  // range [3, 4]
      {L"abcabc", L"c", 1, 99, npos, 5, 1},  // start past the end: the last character
  };
  for (const Case& c : cases) {
    // The function writes through n, so each case works on a copy.
    unsigned long long n = c.n;
    EXPECT_EQ(PosByReverseNumberSubStringsW(c.text, c.sub, n, c.start, c.count), c.expected)
        << c.text << " n=" << c.n;
    EXPECT_EQ(n, c.nAfter) << c.text << " n=" << c.n;
  }
  unsigned long long n = 1;
  std::wstring report = Thrown([&] { PosByReverseNumberSubStringsW(L"abc", L"", n, npos, npos); });
  EXPECT_TRUE(EndsWith(report, L"\n" + kNoSub + L"\n")) << report;
  report = Thrown([&] { PosByReverseNumberSubStringsW(L"", L"a", n, npos, npos); });
  EXPECT_TRUE(Has(report, L"Количество всех элементов равно нулю.")) << report;
}

// When whole is true, the what text is replaced as a unit. When it is false, every character of
// what that appears in the text is replaced by with. The scan resumes after the inserted text, so
// replacing "a" with "aa" ends with six characters.
TEST(ReplaceW, SubstringAndCharacterSetForms) {
  struct Case {
    const wchar_t* text;
    unsigned long long start, count;
    const wchar_t* what;
    const wchar_t* with;
    bool whole;
    const wchar_t* expected;
  } cases[] = {
      {L"aaa", 0, npos, L"a", L"b", true, L"bbb"},
      {L"aaa", 0, npos, L"a", L"aa", true, L"aaaaaa"},  // resumes behind the inserted text
      {L"aaaa", 0, 2, L"a", L"bb", true, L"bbbbaa"},  // characters behind the range stay outside
      {L"abcabc", 0, npos, L"bc", L"", true, L"aa"},
      {L"abab", 1, 2, L"ab", L"X", true, L"abX"},  // a hit that begins inside the range
      {L"abab", 0, 1, L"ab", L"X", true, L"Xab"},
      {L"xyz", 0, npos, L"", L"q", true, L"xyz"},  // empty what: nothing to replace
      {L"xyz", 0, npos, L"", L"q", false, L"xyz"},
      {L"C:/a//b\\c", 0, npos, L"/\\", L"\\", false, L"C:\\a\\\\b\\c"},
      {L"a-b+c", 0, npos, L"-+", L"", false, L"abc"},
      {L"a-b+c", 2, npos, L"-+", L"=", false, L"a-b=c"},
  };
  for (const Case& c : cases) {
    std::wstring text = c.text;
    // ReplaceW returns the string it was given, by reference.
    EXPECT_EQ(&ReplaceW(text, c.start, c.count, c.what, c.with, c.whole), &text);
    EXPECT_EQ(text, c.expected) << c.text << " what=" << c.what;
  }

  std::wstring path = L"C:\\a\\b";
  // The range 0 to 2 covers only the first backslash, which is at index 2.
  EXPECT_EQ(ReplaceW(path, 0, 3, L'\\', L'_'), L"C:_a\\b");
  EXPECT_EQ(ReplaceW(path, 0, npos, L'\\', L'_'), L"C:_a_b");

  std::wstring empty;
  EXPECT_TRUE(Has(Thrown([&] { ReplaceW(empty, 0, npos, L"a", L"b", true); }), kZeroTotal));
  // A count of 0 is reported, just as in FindSymbolDirectW.
  EXPECT_TRUE(EndsWith(Thrown([&] { ReplaceW(path, 0, 0, L'a', L'b'); }), kNoCount));
}

// Unlike ReplaceW, these return a new string. A count of 0 or an empty text returns the text
// unchanged instead of throwing, and the number argument acts as a count from index 0.
TEST(Replace, CopyingFormsLeaveTheArgumentAndNeverFail) {
  const std::wstring text = L"aaaa";
  EXPECT_EQ(Replace(text, 2, L"a", L"bb"), L"bbbbaa");
  EXPECT_EQ(Replace(text, L"a", L"b"), L"bbbb");
  EXPECT_EQ(Replace(text, L"aa", L"b"), L"bb");
  EXPECT_EQ(text, L"aaaa");
  EXPECT_EQ(Replace(L"my.exe.dll", L".exe", L".dll"), L"my.dll.dll");
  EXPECT_EQ(Replace(L"C:\\x\\y.ini", L'\\', L'_'), L"C:_x_y.ini");
  EXPECT_EQ(Replace(L"C:\\x\\y.ini", 3, L'\\', L'_'), L"C:_x\\y.ini");
  EXPECT_EQ(Replace(L"", L"a", L"b"), L"");
  EXPECT_EQ(Replace(L"", L'a', L'b'), L"");
  EXPECT_EQ(Replace(L"abc", 0, L"a", L"b"), L"abc");
}

// In "a b\tc d", a count of 5 covers "a b\tc", so the space and tab inside are erased and the last
// space stays: "abc d".
TEST(DeleteW, ErasesCharactersOfTheSetInsideTheRange) {
  struct Case {
    const wchar_t* text;
    unsigned long long start, count;
    const wchar_t* set;
    const wchar_t* expected;
  } cases[] = {
      {L"a b\tc d", 0, 5, L" \t", L"abc d"},
      {L"a b\tc d", 0, npos, L" \t", L"abcd"},
      {L"a b c", 2, npos, L" ", L"a bc"},
      {L"  ab", 0, npos, L" ", L"ab"},  // adjacent hits
      {L"a b", 0, npos, L"", L"a b"},
  };
  for (const Case& c : cases) {
    std::wstring text = c.text;
    EXPECT_EQ(DeleteW(text, c.start, c.count, c.set), c.expected) << c.text;
  }
  std::wstring empty;
  EXPECT_TRUE(Has(Thrown([&] { DeleteW(empty, 0, npos, L" "); }), kZeroTotal));
}

// TrimRightW first cuts the text at the first NUL, then strips set characters from the end.
// TrimLeftW skips leading NULs only when the set is not empty.
TEST(Trim, RightCutsAtNulLeftSkipsNul) {
  using namespace std::string_literals;
  struct Case {
    bool right;
    std::wstring text, set, expected;
  } cases[] = {
      {true, L"ab\0cd  "s, L" ", L"ab"},
      {true, L"ab\0cd"s, L"", L"ab"},  // cut at NUL even with an empty set
      {true, L"abxx", L"x", L"ab"},
      {true, L"xxx", L"x", L""},
      {true, L"ab ", L"", L"ab "},
      {true, L"", L" ", L""},
      {false, L"\0 ab"s, L" ", L"ab"},
      {false, L"\0ab"s, L"", L"\0ab"s},  // empty set: nothing, not even a NUL
      {false, L"  ", L" ", L""},
      {false, L"xyab", L"yx", L"ab"},
      {false, L"", L" ", L""},
  };
  for (const Case& c : cases) {
    std::wstring text = c.text;
    EXPECT_EQ(c.right ? TrimRightW(text, c.set) : TrimLeftW(text, c.set), c.expected)
        << (c.right ? "right " : "left ") << c.text;
  }
}

// UpperW changes count characters from start; a count of 0xFFFFFFFF runs to the end. Upper returns
// an upper-cased copy, Cyrillic included.
TEST(Upper, RangeAndCopy) {
  std::wstring text = L"abc";
  EXPECT_EQ(UpperW(text, 1, 1), L"aBc");
  EXPECT_EQ(UpperW(text, 0, 0xFFFFFFFFul), L"ABC");
  EXPECT_EQ(Upper(L"путь\\file.ini"), L"ПУТЬ\\FILE.INI");
  EXPECT_EQ(Upper(L""), L"");
  std::wstring empty;
  const std::wstring report = Thrown([&] { UpperW(empty, 0, 0xFFFFFFFFul); });
  EXPECT_TRUE(Has(report, L"Utils::String::UpperW(")) << report;
  EXPECT_TRUE(Has(report, kZeroTotal)) << report;
}

// TrimEndSeparator removes one trailing backslash. AddEndSeparator appends the separator unless
// the path already ends in a backslash. NameFileW starts after the last backslash that comes
// before the final character, so "C:\dir\" gives "dir\".
TEST(PathSeparators, TrimAddAndFileName) {
  struct Case {
    const wchar_t* path;
    const wchar_t* trimmed;
    const wchar_t* added;
    const wchar_t* name;
  } cases[] = {
      {L"C:\\dir\\file.txt", L"C:\\dir\\file.txt", L"C:\\dir\\file.txt\\", L"file.txt"},
      {L"C:\\dir\\", L"C:\\dir", L"C:\\dir\\", L"dir\\"},
      {L"file", L"file", L"file\\", L"file"},
      {L"\\", L"", L"\\", L"\\"},
      {L"", L"", L"\\", L""},
      {L"C:\\dir\\\\", L"C:\\dir\\", L"C:\\dir\\\\", L"\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Path::TrimEndSeparatorW(c.path), c.trimmed) << c.path;
    EXPECT_EQ(Path::TrimEndSeparator(c.path), c.trimmed) << c.path;
    EXPECT_EQ(Path::AddEndSeparatorW(c.path, L'\\'), c.added) << c.path;
    EXPECT_EQ(Path::NameFileW(c.path), c.name) << c.path;
  }
  // The test is for a backslash whatever the separator.
  EXPECT_EQ(Path::AddEndSeparatorW(L"ftp:/x/", L'/'), L"ftp:/x//");
  // The path ends in a backslash, so no '/' is added.
  EXPECT_EQ(Path::AddEndSeparator(L"ftp:/x\\", L'/'), L"ftp:/x\\");
  EXPECT_EQ(Path::AddEndSeparatorW(L"", L'/'), L"/");
}
