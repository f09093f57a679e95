// Array value text: joining and splitting one to three levels.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mt/MT.ValueText.h"

using namespace Utils::String;

namespace {

// Runs f and returns the std::wstring it throws, which is how these tests receive error reports.
// If f returns normally, a test failure is recorded and empty text comes back. A throw of any
// other type is not caught here.
template <typename F> std::wstring Thrown(F&& f) {
  try {
    f();
  } catch (const std::wstring& text) {
    return text;
  }
  ADD_FAILURE() << "nothing thrown";
  return L"";
}

// The size test comes first so that the start offset passed to compare cannot wrap below zero when
// the tail is longer than the text.
bool EndsWith(const std::wstring& text, const std::wstring& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Narrow(const std::wstring& text) {
  std::string out;
  // Keeps each wide character below 128 as the same byte and turns any other into '?', so failure
  // output stays ASCII and Cyrillic report text prints as question marks.
  for (wchar_t c : text) out += c < 128 ? char(c) : '?';
  return out;
}

// Compact picture of nested items: items joined by ',' rows by ';' planes by '|', each item in
// brackets so that empty items show.
std::string Show(const Items& items) {
  std::string out;
  // The comma goes before every item but the first, so {L"a", L""} shows as "<a>,<>" and an empty
  // vector shows as nothing at all.
  for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + ("<" + Narrow(items[i]) + ">");
  return out;
}
std::string Show(const Rows& rows) {
  std::string out;
  for (size_t r = 0; r < rows.size(); ++r) out += (r ? ";" : "") + Show(rows[r]);
  return out;
}
std::string Show(const Planes& planes) {
  std::string out;
  for (size_t p = 0; p < planes.size(); ++p) out += (p ? "|" : "") + Show(planes[p]);
  return out;
}

// The spelling of std::wstring inside report signatures. kVec1 spells a vector of it, and both
// build the exact report head expected from the one-level splitter.
const std::wstring kWString =
    L"class std::basic_string<wchar_t,struct std::char_traits<wchar_t>,class std::allocator<wchar_t> >";
const std::wstring kVec1 = L"class std::vector<" + kWString + L",class std::allocator<" + kWString + L" > >";

}  // namespace

// Each case starts from a two-item vector, so an exact Show match proves the splitter replaces the
// old contents. The rows fit one rule: a separator is appended unless the text already ends in
// one, then each separator closes an item. So "1,2,3,," keeps one empty last item and "," yields a
// single empty item.
TEST(StringToVector, SplitTable) {
  struct Case {
    const wchar_t* text;
    const char* items;
  };
  const Case cases[] = {
      {L"1,2,3", "<1>,<2>,<3>"},
      {L"1,2,3,", "<1>,<2>,<3>"},  // a final separator adds nothing
      {L"1,2,3,,", "<1>,<2>,<3>,<>"},
      {L",", "<>"},
      {L",,", "<>,<>"},
      {L"a,,b", "<a>,<>,<b>"},
      {L"7", "<7>"},
      {L"1;2", "<1;2>"},  // other separators are item text
      {L" a , b ", "< a >,< b >"},
  };
  for (const Case& c : cases) {
    Items items = {L"old", L"older"};
    // The returned count must equal the number of items left in the vector.
    const unsigned long long n = StringToVector(c.text, items, L",");
    EXPECT_EQ(Show(items), c.items) << Narrow(c.text);
    EXPECT_EQ(n, items.size()) << Narrow(c.text);
  }
}

// The separator text holds the row separator first and the item separator second. Unlike the
// one-level split, a trailing item separator inside a row keeps its empty item: "1,2,;3" gives
// <1>,<2>,<> then <3>, and "," alone gives two empty items. An empty row still counts as one empty
// item, so "1,2;;3,4" returns 5.
TEST(StringToVector2, SplitTable) {
  struct Case {
    const wchar_t* text;
    const char* rows;
    unsigned long long items;
  };
  const Case cases[] = {
      {L"1,2,3;4,5,6", "<1>,<2>,<3>;<4>,<5>,<6>", 6},
      {L"1,2,3", "<1>,<2>,<3>", 3},
      {L"1,2,3;", "<1>,<2>,<3>", 3},
      {L";", "<>", 1},
      {L";;", "<>;<>", 2},
      {L"1,2,;3", "<1>,<2>,<>;<3>", 4},
      {L"1,2;;3,4", "<1>,<2>;<>;<3>,<4>", 5},
      {L",", "<>,<>", 2},
      {L"a|b", "<a|b>", 1},
  };
  for (const Case& c : cases) {
    // The single old row must vanish, so the output is replaced rather than appended to.
    Rows rows = {{L"old"}};
    EXPECT_EQ(StringToVector2(c.text, rows, L";,"), c.items) << Narrow(c.text);
    EXPECT_EQ(Show(rows), c.rows) << Narrow(c.text);
  }
}

// The rows per plane fit R / P + 1 in integer division, where R counts the row separators of the
// whole text and P the plane separators after the append. "a;b" has R 1 and P 1, so two rows;
// "1;|2" has R 1 and P 2, so one row. Rows past that number are dropped, and rows a plane lacks
// stay empty.
TEST(StringToVector3, SplitTable) {
  struct Case {
    const wchar_t* text;
    const char* planes;
    unsigned long long items;
  };
  const Case cases[] = {
      {L"1,2;3,4|5,6;7,8", "<1>,<2>;<3>,<4>|<5>,<6>;<7>,<8>", 8},
      {L"1,2|3,4", "<1>,<2>|<3>,<4>", 4},
      {L"1,2|3,4|", "<1>,<2>|<3>,<4>", 4},
      // One P in the text, two after the append, two R: two rows per plane; "3" is skipped and
      // the second plane has an empty second row.
      {L"1;2;3|4", "<1>;<2>|<4>;", 3},
      {L"1;|2", "<1>|<2>", 2},  // one row per plane: the empty row after ";" is not taken
      {L"|", "<>", 1},
      {L"1,2,3", "<1>,<2>,<3>", 3},
      {L"a;b", "<a>;<b>", 2},
  };
  for (const Case& c : cases) {
    Planes planes = {{{L"old"}}};
    EXPECT_EQ(StringToVector3(c.text, planes, L"|;,"), c.items) << Narrow(c.text);
    EXPECT_EQ(Show(planes), c.planes) << Narrow(c.text);
  }
}

// The second plane's second row is an empty vector, not a row holding one empty item. That is why
// this call counts 3 items, while the two-level split counts an empty row as one.
TEST(StringToVector3, EveryPlaneGetsTheSameNumberOfRowVectors) {
  Planes planes;
  EXPECT_EQ(StringToVector3(L"1;2;3|4", planes, L"|;,"), 3u);
  ASSERT_EQ(planes.size(), 2u);
  ASSERT_EQ(planes[0].size(), 2u);
  ASSERT_EQ(planes[1].size(), 2u);
  EXPECT_TRUE(planes[1][1].empty());
}

TEST(ValueText, LevelMismatches) {
  // A one-level text split with two levels is one row; a two-level text split with one level
  // keeps the row separator inside the items.
  Rows rows;
  EXPECT_EQ(StringToVector2(L"1,2,3", rows, L";,"), 3u);
  EXPECT_EQ(Show(rows), "<1>,<2>,<3>");
  Items items;
  // Three items, because ';' is ordinary text to the one-level split and stays inside "2;3".
  EXPECT_EQ(StringToVector(L"1,2;3,4", items, L","), 3u);
  EXPECT_EQ(Show(items), "<1>,<2;3>,<4>");
}

// Joining puts a separator only between neighbours, so a trailing empty item leaves a trailing
// ",", an empty middle row gives ";;", and both {} and {L""} join to empty text. The multi-level
// joiners take their separators outermost first, as the splitters do.
TEST(ValueText, JoinTable) {
  struct Case {
    std::wstring actual;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {VectorToString({L"1", L"2", L"3"}, L","), L"1,2,3"},
      {VectorToString({L"a", L""}, L","), L"a,"},
      {VectorToString({}, L","), L""},
      {VectorToString({L""}, L","), L""},
      {VectorToString({L"x"}, L";"), L"x"},
      {Vector2ToString({{L"1", L"2", L"3"}, {L"4", L"5", L"6"}}, L";,"), L"1,2,3;4,5,6"},
      {Vector2ToString({{L"a", L"b"}, {L"c"}}, L";,"), L"a,b;c"},
      {Vector2ToString({{L"a"}, {}, {L"b"}}, L";,"), L"a;;b"},
      {Vector2ToString({}, L";,"), L""},
      {Vector3ToString({{{L"1", L"2"}, {L"3", L"4"}}, {{L"5", L"6"}, {L"7", L"8"}}}, L"|;,"), L"1,2;3,4|5,6;7,8"},
      {Vector3ToString({{{L"a"}, {L"b"}}, {{L"c"}}}, L"|;,"), L"a;b|c"},
      {Vector3ToString({{{L"a"}}, {}, {{L"b"}}}, L"|;,"), L"a||b"},
      {Vector3ToString({}, L"|;,"), L""},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    EXPECT_EQ(cases[i].actual, cases[i].expected) << "row " << i;
}

TEST(ValueText, RoundTripsAndTheirLimits) {
  const Items items = {L"1", L"-2.5", L"0x1F", L"abc"};
  Items back;
  // Numbers and hex text pass through unchanged, since the split keeps item text as it is and
  // converts nothing.
  EXPECT_EQ(StringToVector(VectorToString(items, L","), back, L","), 4u);
  EXPECT_EQ(back, items);

  const Rows rows = {{L"1", L"2"}, {L"3"}, {L"4", L"5", L"6"}};
  Rows rowsBack;
  EXPECT_EQ(StringToVector2(Vector2ToString(rows, L";,"), rowsBack, L";,"), 6u);
  EXPECT_EQ(rowsBack, rows);

  const Planes planes = {{{L"1", L"2"}, {L"3", L"4"}}, {{L"5", L"6"}, {L"7", L"8"}}};
  Planes planesBack;
  EXPECT_EQ(StringToVector3(Vector3ToString(planes, L"|;,"), planesBack, L"|;,"), 8u);
  EXPECT_EQ(planesBack, planes);

  // A trailing empty item, row or plane is lost at every level.
  EXPECT_EQ(StringToVector(VectorToString({L"a", L""}, L","), back, L","), 1u);
  EXPECT_EQ(Show(back), "<a>");
  EXPECT_EQ(StringToVector2(Vector2ToString({{L"a"}, {L""}}, L";,"), rowsBack, L";,"), 1u);
  EXPECT_EQ(Show(rowsBack), "<a>");
  EXPECT_EQ(StringToVector3(Vector3ToString({{{L"a"}}, {{L""}}}, L"|;,"), planesBack, L"|;,"), 1u);
  EXPECT_EQ(Show(planesBack), "<a>");
  // A separator inside an item splits it.
  EXPECT_EQ(StringToVector(VectorToString({L"a,b"}, L","), back, L","), 2u);
  // An empty array joins to the empty text, which does not split.
  EXPECT_EQ(VectorToString({}, L","), L"");
  // The empty text that {} joins to is refused with a thrown report instead of giving back an
  // empty array.
  EXPECT_TRUE(EndsWith(Thrown([&] { StringToVector(L"", back, L","); }),
                       L"\nОтсутствует строка для преобразования.\n"));
}

// Each call throws a wide report, and after all of them the three outputs still hold their "keep"
// values. An empty text is checked before the separator, so an empty text with an empty separator
// reports the missing text. The two- and three-level splitters need two and three separator
// characters, and the joiners check separators even for an empty array.
TEST(ValueText, FailuresLeaveTheOutputAsItWas) {
  struct Case {
    std::function<void()> call;
    const wchar_t* message;
    const wchar_t* name;
  };
  Items items = {L"keep"};
  Rows rows = {{L"keep"}};
  Planes planes = {{{L"keep"}}};
  const Case cases[] = {
      {[&] { StringToVector(L"", items, L","); }, L"Отсутствует строка для преобразования.", L"StringToVector("},
      {[&] { StringToVector(L"", items, L""); }, L"Отсутствует строка для преобразования.", L"StringToVector("},
      {[&] { StringToVector(L"1", items, L""); }, L"Отсутствует разделитель значений.", L"StringToVector("},
      {[&] { StringToVector2(L"", rows, L";,"); }, L"Отсутствует строка для преобразования.", L"StringToVector2("},
      {[&] { StringToVector2(L"1", rows, L""); }, L"Отсутствует разделители значений.", L"StringToVector2("},
      {[&] { StringToVector2(L"1", rows, L";"); }, L"Отсутствует разделители значений.", L"StringToVector2("},
      {[&] { StringToVector3(L"", planes, L"|;,"); }, L"Отсутствует строка для преобразования.", L"StringToVector3("},
      {[&] { StringToVector3(L"1", planes, L""); }, L"Отсутствует разделители значений.", L"StringToVector3("},
      {[&] { StringToVector3(L"1", planes, L"|;"); }, L"Отсутствует разделители значений.", L"StringToVector3("},
      {[&] { VectorToString({L"a"}, L""); }, L"Отсутствует разделитель значений.", L"VectorToString("},
      {[&] { VectorToString({}, L""); }, L"Отсутствует разделитель значений.", L"VectorToString("},
      {[&] { Vector2ToString({}, L";"); }, L"Отсутствует разделитель значений.", L"Vector2ToString("},
      {[&] { Vector3ToString({}, L"|;"); }, L"Отсутствует разделитель значений.", L"Vector3ToString("},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const std::wstring report = Thrown(cases[i].call);
    // The report must start with its fixed head at position 0, followed by the function's
    // signature.
    EXPECT_EQ(report.rfind(L"Ошибка в методе \"", 0), 0u) << "row " << i;
    EXPECT_NE(report.find(std::wstring(L"__cdecl Utils::String::") + cases[i].name), std::wstring::npos) << "row " << i;
    // The source file and a line number come next, joined by CRLF, and the message comes last,
    // framed by '\n' on both sides.
    EXPECT_NE(report.find(L"File: \"mt/MT.ValueText.cpp\"\r\nLine: "), std::wstring::npos) << "row " << i;
    EXPECT_TRUE(EndsWith(report, L"\n" + std::wstring(cases[i].message) + L"\n")) << "row " << i;
  }
  EXPECT_EQ(Show(items), "<keep>");
  EXPECT_EQ(Show(rows), "<keep>");
  EXPECT_EQ(Show(planes), "<keep>");
}

// Compares the head up to and including "Line: ", so the report's line number itself is left
// unchecked.
TEST(ValueText, ReportOfTheOneLevelSplitter) {
  Items items;
  const std::wstring report = Thrown([&] { StringToVector(L"", items, L","); });
  const std::wstring head = L"Ошибка в методе \"unsigned __int64 __cdecl Utils::String::StringToVector(const " +
                            kWString + L" &," + kVec1 + L" &,const " + kWString +
                            L" &)\"!\r\nFile: \"mt/MT.ValueText.cpp\"\r\nLine: ";
  EXPECT_EQ(report.substr(0, head.size()), head);
}

// FindFirstOfSymbolsW returns the position of the first character in [start, start + count) that
// matches any of symbols, or ~0ull when none does. With start 0 and count 2 only "ab" is searched,
// so the ';' at 2 is missed, while count 3 reaches it. An empty symbol set finds nothing, and a
// count past the end is cut to the text, so start 5 with count 100 searches only "d".
TEST(FindFirstOfSymbolsW, FindsInsideTheRange) {
  constexpr unsigned long long npos = ~0ull;
  struct Case {
    const wchar_t* text;
    const wchar_t* symbols;
    unsigned long long start, count, expected;
  };
  const Case cases[] = {
      {L"ab;c,d", L";,", 0, npos, 2},  {L"ab;c,d", L",", 0, npos, 4},  {L"ab;c,d", L";,", 3, npos, 4},
      {L"ab;c,d", L";,", 0, 2, npos},  {L"ab;c,d", L";,", 0, 3, 2},    {L"ab;c,d", L"", 0, npos, npos},
      {L"ab;c,d", L"xyz", 0, npos, npos}, {L";", L";", 0, 1, 0},       {L"ab;c,d", L";,", 5, 100, npos},
      {L"ab;c,d", L";,", 2, ~0ull - 1, 2},  // a count that overflows reaches to the end
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindFirstOfSymbolsW(c.text, c.symbols, c.start, c.count), c.expected)
        << Narrow(c.text) << " " << Narrow(c.symbols) << " " << c.start;
}

// A count of 0, an empty text and a start at or past the text length each throw, and the last
// report quotes the start value.
TEST(FindFirstOfSymbolsW, RangeFailures) {
  const std::wstring zeroCount = Thrown([] { FindFirstOfSymbolsW(L"abc", L"b", 0, 0); });
  EXPECT_TRUE(EndsWith(zeroCount, L"\r\nОтсутствует количество элементов.")) << Narrow(zeroCount);
  EXPECT_NE(zeroCount.find(L"Utils::String::FindFirstOfSymbolsW("), std::wstring::npos);
  const std::wstring empty = Thrown([] { FindFirstOfSymbolsW(L"", L"b", 0, 1); });
  EXPECT_NE(empty.find(L"Количество всех элементов равно нулю.\n"), std::wstring::npos);
  const std::wstring past = Thrown([] { FindFirstOfSymbolsW(L"abc", L"b", 3, 1); });
  EXPECT_NE(past.find(L"Номер стартового элемента больше или равен количеству всех элементов.\n"),
            std::wstring::npos);
  EXPECT_NE(past.find(L"Стартовый элемент: 3\n"), std::wstring::npos);
}

TEST(ValueText, SplitIsLinearInTheText) {
  // 200,000 items in one text: a split that copied the rest of the text per item would take
  // minutes here.
  std::wstring text;
  // Every 500th separator is ';' and the rest are ',', so the text holds 400 rows of 500 numbers
  // and ends in ';'.
  for (int i = 0; i < 200000; ++i) text += std::to_wstring(i % 1000) + (i % 500 == 499 ? L";" : L",");
  Items items;
  // 199,600 commas, one appended: ';' joins two numbers into one item.
  EXPECT_EQ(StringToVector(text, items, L","), 199601u);
  Rows rows;
  // The row split counts all 200,000 numbers as items in 400 rows, since the final ';' closes the
  // last row.
  EXPECT_EQ(StringToVector2(text, rows, L";,"), 200000u);
  EXPECT_EQ(rows.size(), 400u);
  Planes planes;
  // One plane of 400 R / 1 P + 1 rows: the last row is the empty piece before the appended P.
  EXPECT_EQ(StringToVector3(text, planes, L"|;,"), 200001u);
  ASSERT_EQ(planes.size(), 1u);
  ASSERT_EQ(planes[0].size(), 401u);
  EXPECT_EQ(Show(planes[0][400]), "<>");
}
