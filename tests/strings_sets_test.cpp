// Character sets, number forms and number texts.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/Reports.h"
#include "utils/Utils.Strings.h"

using namespace Utils::String;

namespace {

constexpr unsigned long long npos = ~0ull;

using TestSupport::EndsWith;
using TestSupport::Has;
using TestSupport::Thrown;

std::wstring Range(wchar_t first, wchar_t last) {
  std::wstring text;
  for (wchar_t c = first; c <= last; ++c) text += c;
  return text;
}

}  // namespace

TEST(CharSetW, LengthsOfTheCatalogue) {
  const size_t lengths[CharSetCount] = {10, 11, 22, 8,  49, 59, 25, 35, 24, 34, 9,  8,  52, 62, 26,
                                        36, 26, 36, 66, 76, 33, 43, 33, 43, 30, 7,  64, 30, 53};
  for (unsigned short id = 0; id < CharSetCount; ++id) {
    EXPECT_EQ(CharSetW(id).size(), lengths[id]) << "set " << id;
    EXPECT_EQ(CharSet(id), CharSetW(id)) << "set " << id;
  }
}

TEST(CharSetW, ExactContents) {
  const std::wstring digits = L"0123456789";
  const std::wstring greekSmall = Range(L'\u03B1', L'\u03C1') + L"\u03C3\u03C2" + Range(L'\u03C4', L'\u03C9');
  const std::wstring greekCapital = Range(L'\u0391', L'\u03A1') + Range(L'\u03A3', L'\u03A9');
  const std::wstring cyrSmall = Range(L'\u0430', L'\u0435') + L"\u0451" + Range(L'\u0436', L'\u044F');
  const std::wstring cyrCapital = Range(L'\u0410', L'\u0415') + L"\u0401" + Range(L'\u0416', L'\u042F');
  const std::wstring latSmall = Range(L'a', L'z'), latCapital = Range(L'A', L'Z');
  const std::wstring currency =
      L"\u00A4\u20B3\u0E3F\u20B5\u00A2\u20A1\u20A2\u20A0$\u20AB\u09F3\u20AF\u20AC\u0192\u20A3\u20B2\u20B4\u20AD"
      L"\u20A5\u20A6\u20A7\u20B1\u20B0\u00A3\u20A8\u20AA\u20AE\u20A9\u00A5\u17DB";
  const std::wstring expected[] = {
      digits,
      L"." + digits,
      digits + L"abcdefABCDEF",
      L"01234567",
      greekSmall + greekCapital,
      greekSmall + greekCapital + digits,
      greekSmall,
      greekSmall + digits,
      greekCapital,
      greekCapital + digits,
      L":.\"/[];|=",
      L":/*?\"<>|",
      latSmall + latCapital,
      latSmall + latCapital + digits,
      latSmall,
      latSmall + digits,
      latCapital,
      latCapital + digits,
      cyrSmall + cyrCapital,
      cyrSmall + cyrCapital + digits,
      cyrSmall,
      cyrSmall + digits,
      cyrCapital,
      cyrCapital + digits,
      // The vocabulary of the name and value checks.
      L"\u2019'[](){}\u27E8\u27E9:,\u2012\u2013\u2014\u2015\u2026!.-\u2010?\u2018\u2019\u201C\u201D\u00AB\u00BB;/",
      L" \u2002\u2003\u2420\u2422\u2423\u00B7",
      L"&@*\\\u2022^\u00A9" + currency +
          L"\u2020\u2021\u00B0\u00A1\u00BF#\u2116\u00BA\u00AA%\u2030\u2031\u00B6\u2032\u2033\u2034\u00AE\u00A7"
          L"\u2120\u2117~\u2122_|\u00A6\u2042\u203D",
      currency,
      L"+\u2212\u00D7\u2219:\u2215/\u00F7^=\u2248\u2260\u2261<>~\u00B1\u221A!\u21D2\u21D4\u2227\u2228\u00AC\u2200"
      L"\u2203{}\u2205\u2208\u2209\u2286\u2282\u2ACB\u222A\u22C2\\\u2192\u21A6\u2115\u2124\u211A\u211D\u2102"
      L"\u2264\u2265\u221A\u221E|\u2211\u220F\u222B%",
  };
  static_assert(sizeof(expected) / sizeof(expected[0]) == CharSetCount, "every set");
  for (unsigned short id = 0; id < CharSetCount; ++id) EXPECT_EQ(CharSetW(id), expected[id]) << "set " << id;
}

TEST(CharSetW, DuplicatesAndOverlaps) {
  // Sets 24 and 28 hold one character twice; the rest hold each character once.
  for (unsigned short id = 0; id < CharSetCount; ++id) {
    const std::wstring set = CharSetW(id);
    const size_t distinct = std::set<wchar_t>(set.begin(), set.end()).size();
    EXPECT_EQ(distinct, set.size() - ((id == 24 || id == 28) ? 1 : 0)) << "set " << id;
  }
  EXPECT_EQ(NumberSymbolsDirectW(CharSetW(24), L'\u2019'), 2u);
  EXPECT_EQ(NumberSymbolsDirectW(CharSetW(28), L'\u221A'), 2u);
  for (wchar_t c : std::wstring(L"|~%^\\")) {
    EXPECT_TRUE(IsSymbolOfSetW(c, 26)) << c;
    EXPECT_TRUE(IsSymbolOfSetW(c, 28)) << c;
  }
  for (wchar_t c : std::wstring(L":/!{}")) {
    EXPECT_TRUE(IsSymbolOfSetW(c, 24)) << c;
    EXPECT_TRUE(IsSymbolOfSetW(c, 28)) << c;
  }
}

TEST(CharSetW, UnknownIdFails) {
  for (unsigned short id : {29, 100, 65535}) {
    const std::wstring report = Thrown([&] { CharSetW(id); });
    EXPECT_EQ(report.rfind(L"Ошибка в функции \"", 0), 0u) << report;
    EXPECT_TRUE(Has(report, L"Utils::String::CharSetW(")) << report;
    EXPECT_TRUE(Has(report, L"\"!\r\nFile: \"utils/Utils.Strings.cpp\"\r\nLine: ")) << report;
    EXPECT_TRUE(EndsWith(report, L"\r\n\nВыбран не существующий набор символов.\n")) << report;
  }
  // The membership test fails through the catalogue, in its name.
  const std::wstring report = Thrown([] { IsSymbolOfSetW(L'a', 29); });
  EXPECT_TRUE(Has(report, L"Utils::String::CharSetW(")) << report;
  EXPECT_FALSE(Has(report, L"IsSymbolOfSetW")) << report;
  EXPECT_TRUE(EndsWith(report, L"\r\n\nВыбран не существующий набор символов.\n")) << report;
}

TEST(IsSymbolOfSetW, Membership) {
  struct Case {
    wchar_t c;
    unsigned short id;
    bool expected;
  } cases[] = {
      {L'7', 0, true},       {L'.', 0, false},      {L'.', 1, true},       {L'f', 2, true},
      {L'g', 2, false},      {L'8', 3, false},      {L'\u0451', 20, true}, {L'\u0401', 20, false},
      {L'\u0401', 22, true}, {L'\u03C2', 6, true},  {L'\u03A2', 8, false}, {L'\u2019', 24, true},
      {L'|', 24, false},     {L'\u00B7', 25, true}, {L'\u20AC', 26, true}, {L'\u2ACB', 28, true},
      {L'z', 14, true},      {L'Z', 14, false},     {L'=', 10, true},      {L'.', 11, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSymbolOfSetW(c.c, c.id), c.expected) << int(c.c) << " in " << c.id;
}

TEST(TextOfFullSymbolsW, EveryCharacterOfTheRange) {
  struct Case {
    const wchar_t* text;
    const wchar_t* set;
    unsigned long long start, count;
    bool expected;
  } cases[] = {
      {L"abc", L"cba", 0, npos, true},  {L"abc", L"", 0, npos, false}, {L"abd", L"cba", 0, npos, false},
      {L"abcX", L"cba", 0, 3, true},    {L"Xabc", L"cba", 1, npos, true}, {L"abcX", L"cba", 0, 4, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextOfFullSymbolsW(c.text, c.set, c.start, c.count), c.expected) << c.text << " / " << c.set;
  const std::wstring report = Thrown([] { TextOfFullSymbolsW(L"", L"abc", 0, npos); });
  EXPECT_TRUE(Has(report, L"Utils::String::TextOfFullSymbolsW(")) << report;
  EXPECT_TRUE(Has(report, L"Количество всех элементов равно нулю.")) << report;
}

TEST(IsDecimalW, Kinds) {
  struct Case {
    const wchar_t* text;
    int kind;
  } cases[] = {
      {L"123", 3},  {L"-123", 2}, {L"+1.5", 3}, {L"0", 1},     {L"-0", 1},   {L"0.000", 1}, {L"+0.", 1},
      {L"0.5", 5},  {L"-0.25", 4}, {L"00.5", 5}, {L"+0.5", 5},  {L"1.", 3},   {L".5", 3},    {L"012", 0},
      {L"0x10", 0}, {L"1e5", 0},   {L"--1", 0},  {L"1-", 0},    {L"1.2.3", 0}, {L"0.0.", 0},  {L"-+1", 0},
      {L"- 1", 0},  {L"-", 2},     {L"+", 3},    {L".", 3},     {L"", 3},     {L"0.5x", 0},  {L"12a", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDecimalW(c.text), c.kind) << "'" << c.text << "'";
}

TEST(IsHexAndOctal, Forms) {
  struct Case {
    const wchar_t* text;
    bool hex, octal;
  } cases[] = {
      {L"0x1F", true, false}, {L"0XaB", true, false}, {L"0x", false, false},  {L"-0x1", false, false},
      {L"0x1G", false, false}, {L"x1F", false, false}, {L"017", false, true}, {L"00", false, true},
      {L"0", false, false},   {L"08", false, false},  {L"17", false, false},  {L"0777", false, true},
      {L"", false, false},    {L"0x0", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsHexW(c.text), c.hex) << "'" << c.text << "'";
    EXPECT_EQ(IsOctalW(c.text), c.octal) << "'" << c.text << "'";
  }
}

TEST(NumToStrW, RadixAndPrefix) {
  struct Case {
    unsigned long long value;
    unsigned short radix;
    bool prefix;
    const wchar_t* expected;
  } cases[] = {
      {255, 0, true, L"0377"},
      {255, 1, true, L"255"},
      {255, 2, true, L"0xFF"},
      {255, 0, false, L"377"},
      {255, 1, false, L"255"},
      {255, 2, false, L"FF"},
      {0, 2, true, L"0x0"},
      {0, 0, true, L"00"},
      {0, 1, true, L"0"},
      {0, 2, false, L"0"},
      {0xABCDEF0123456789ull, 2, false, L"ABCDEF0123456789"},
      {~0ull, 1, true, L"18446744073709551615"},
      {~0ull, 0, false, L"1777777777777777777777"},
      {~0ull, 2, true, L"0xFFFFFFFFFFFFFFFF"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Utils::NumToStrW<unsigned long long>(c.value, c.radix, c.prefix), c.expected)
        << c.value << " radix " << c.radix;
  EXPECT_EQ(Utils::NumToStrW<unsigned short>(0), L"0");
  EXPECT_EQ(Utils::NumToStrW<unsigned short>(65535), L"65535");
}

TEST(NumToStrW, UnknownRadixThrowsABareText) {
  for (unsigned short radix : {3, 16}) {
    try {
      Utils::NumToStrW<unsigned long long>(1, radix, true);
      ADD_FAILURE() << "nothing thrown";
    } catch (const wchar_t* text) {
      EXPECT_EQ(std::wstring(text),
                L"Ошибка в функции \"Utils::NumToStrA()\"\n\nНеправильно выбран идентификатор системы счисления.");
    }
  }
}
