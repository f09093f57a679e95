// Range checks.
#include <gtest/gtest.h>

#include <cwctype>
#include <iostream>
#include <limits>
#include <string>

#include "support/Reports.h"
#include "support/StdOutCapture.h"
#include "utils/Utils.Checking.h"

using Utils::Checking::CountDirect;
using Utils::Checking::CountReverse;
using U64 = unsigned long long;

namespace {

constexpr U64 npos = std::numeric_limits<U64>::max();
// The caller's place as text. SiteForm asserts that a Site for the same function, file and line
// gives exactly this text. Every report carries it right after the heading.
const std::wstring kWhere = L"void __cdecl Caller::Run(void)\r\nFile: \"tests/caller.cpp\"\r\nLine: 7\r\n";

// Everything written to the process's standard output while `body` runs, in text mode as a
// console's standard output.
template <typename F>
std::string CaptureStdOut(F body) {
  // The capture runs until `out` is destroyed, which happens after Text() has been read.
  TestSupport::StdOutCapture out(true);
  body();
  // Wide output can still sit in wcout's buffer when `body` returns. Without this flush it would
  // miss the capture and the comparison with the report would fail.
  std::wcout.flush();
  return out.Text();
}

// The UTF-8 bytes of a text as a text-mode stream writes them (LF becomes CR LF).
std::string Utf8(const std::wstring& text) {
  std::string crlf;
  // UTF-8 continuation bytes never equal '\n', so only real line feeds are expanded. For example,
  // L"a\nb" gives the bytes a, CR, LF, b.
  for (char c : TestSupport::Utf8(text)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return crlf;
}

// The heading a range check writes in front of `where`, with the line found in the text itself.
std::wstring Heading(const std::wstring& text, const std::wstring& signature) {
  // The line number is read from the text instead of being written here, so the tests do not
  // depend on where the check sits in its header.
  const std::wstring lead = L"Обнаружена ошибка функцией \"" + signature + L"\"!\r\nFile: \"utils/Utils.Checking.h\"\r\nLine: ";
  const std::size_t at = text.find(lead);
  // An unmistakable marker makes the equality check fail visibly when the heading is absent.
  if (at == std::wstring::npos) return L"<no heading>";
  // The digits after "Line: " are taken as far as they go. A heading ending "Line: 123" yields the
  // lead plus "123", followed by the fixed tail below.
  std::size_t end = at + lead.size();
  while (end < text.size() && iswdigit(text[end])) ++end;
  return text.substr(at, end - at) + L"\r\n\n\r\n\nВ методе";
}

// The signatures as the reports name them. CountReverse's third parameter is a reference because
// it can move the start.
const std::wstring kDirect =
    L"unsigned __int64 __cdecl Utils::Checking::CountDirect(const std::wstring&,unsigned __int64,unsigned "
    L"__int64,unsigned __int64)";
const std::wstring kReverse =
    L"unsigned __int64 __cdecl Utils::Checking::CountReverse(const std::wstring&,unsigned __int64,unsigned "
    L"__int64&,unsigned __int64)";

// Runs CountDirect with all-U64 arguments and returns the report it throws.
std::wstring Thrown(U64 total, U64 start, U64 count) {
  return TestSupport::Thrown([&] { CountDirect<U64, U64, U64>(kWhere, total, start, count); });
}

TEST(CountDirect, UsableCounts) {
  struct Row {
    U64 total, start, count, expected;
  };
  // The count is capped at total - start. (10, 3, 8) gives 7, and a huge count such as npos - 1
  // also gives 7; npos is the largest U64.
  const Row rows[] = {
      {10, 3, npos, 7}, {10, 3, 5, 5},     {10, 3, 8, 7},  {10, 3, npos - 1, 7},
      {10, 0, 10, 10},  {10, 9, 1, 1},     {10, 9, npos, 1}, {1, 0, 1, 1},
  };
  for (const Row& r : rows)
    EXPECT_EQ((CountDirect<U64, U64, U64>(kWhere, r.total, r.start, r.count)), r.expected)
        << r.total << " " << r.start << " " << r.count;
  // The registry's and the upper-casing's instances.
  EXPECT_EQ((CountDirect<U64, U64, int>(kWhere, 4, 0, 1)), 1);
  // With an int count, -1 means all elements, here 4.
  EXPECT_EQ((CountDirect<U64, U64, int>(kWhere, 4, 0, -1)), 4);
  // With unsigned long, the type's largest value means all elements: 7 from start 0.
  EXPECT_EQ((CountDirect<U64, unsigned long, unsigned long>(kWhere, 7, 0, 0xFFFFFFFFul)), 7ul);
  // One below the maximum is just a large count, capped to 7 - 2 = 5.
  EXPECT_EQ((CountDirect<U64, unsigned long, unsigned long>(kWhere, 7, 2, 0xFFFFFFFEul)), 5ul);
}

TEST(CountDirect, StartAtTheEndGivesTheFullTextOnStdOutAndThrown) {
  std::wstring text;
  // Start 10 equals the total of 10, which is refused.
  const std::string out = CaptureStdOut([&] { text = Thrown(10, 10, 3); });
  // The report opens with an empty line, then the heading and the caller's place, then the message
  // and the three values.
  const std::wstring expected = L"\n" + Heading(text, kDirect) + kWhere +
                                L"Номер стартового элемента больше или равен количеству всех элементов.\n\n\n"
                                L"Количество всех элементов: 10\nСтартовый элемент: 10\nКоличество элементов: 3\n";
  EXPECT_EQ(text, expected);
  // The same report reaches standard output as UTF-8, with CR LF line ends.
  EXPECT_EQ(out, Utf8(expected));
  EXPECT_TRUE(std::wcout.good());
}

TEST(CountDirect, FaultLines) {
  struct Row {
    U64 total, start, count;
    bool zeroTotal, startPast, zeroCount;
  };
  // A zero total also sets startPast, because start 0 is not below total 0. A zero count wins over
  // both: (0, 0, 0) gives only the short zero-count report.
  const Row rows[] = {
      {0, 0, 5, true, true, false},    {0, 3, npos, true, true, false}, {10, 11, 1, false, true, false},
      {10, npos, 1, false, true, false}, {10, 3, 0, false, false, true},  {0, 0, 0, false, false, true},
  };
  for (const Row& r : rows) {
    std::wstring text;
    const std::string out = CaptureStdOut([&] { text = Thrown(r.total, r.start, r.count); });
    SCOPED_TRACE(text);
    const bool hasZeroTotal = text.find(L"Количество всех элементов равно нулю.\n") != std::wstring::npos;
    const bool hasStartPast = text.find(L"Номер стартового элемента больше или равен") != std::wstring::npos;
    EXPECT_EQ(hasZeroTotal, r.zeroTotal);
    EXPECT_EQ(hasStartPast, r.startPast);
    if (r.zeroCount) {
      // A zero count gives a short report with no value lines, and nothing goes to standard
      // output.
      EXPECT_EQ(text, Heading(text, kDirect) + kWhere + L"\r\nОтсутствует количество элементов.");
      EXPECT_EQ(out, "");
    } else {
      EXPECT_NE(text.find(L"Количество всех элементов: " + std::to_wstring(r.total) + L"\nСтартовый элемент: " +
                          std::to_wstring(r.start) + L"\nКоличество элементов: " + std::to_wstring(r.count) + L"\n"),
                std::wstring::npos);
      EXPECT_EQ(out, Utf8(text));
    }
  }
}

TEST(CountReverse, UsableCountsAndMovedStart) {
  struct Row {
    U64 total, start, count, expected, startAfter;
  };
  // CountReverse counts backwards, so the count is capped at start + 1: (10, 3, 10) gives 4 and
  // (10, 0, 5) gives 1. A start of npos or one at or past the total is moved to total - 1 (9)
  // rather than refused.
  const Row rows[] = {
      {10, npos, 4, 4, 9}, {10, npos, npos, 10, 9}, {10, 3, 10, 4, 3}, {10, 3, 2, 2, 3},
      {10, 3, npos, 4, 3}, {10, 12, 3, 3, 9},       {10, 10, 20, 10, 9}, {10, 0, 5, 1, 0},
  };
  for (const Row& r : rows) {
    U64 start = r.start;
    EXPECT_EQ((CountReverse<U64, U64, U64>(kWhere, r.total, start, r.count)), r.expected)
        << r.total << " " << r.start << " " << r.count;
    EXPECT_EQ(start, r.startAfter);
  }
}

TEST(CountReverse, Faults) {
  U64 start = 5;
  std::wstring text;
  const std::string out =
      CaptureStdOut([&] { text = TestSupport::Thrown([&] { CountReverse<U64, U64, U64>(kWhere, 0, start, 3); }); });
  EXPECT_EQ(text, L"\n" + Heading(text, kReverse) + kWhere +
                      L"\n\nКоличество всех элементов равно нулю.\n\nКоличество всех элементов: 0\n"
                      L"Стартовый элемент: 5\nКоличество элементов: 3\n");
  EXPECT_EQ(out, Utf8(text));
  // The start is left as given when the call is refused.
  EXPECT_EQ(start, 5u);

  // This report is not checked on standard output.
  text = TestSupport::Thrown([&] { CountReverse<U64, U64, U64>(kWhere, 10, start, 0); });
  EXPECT_EQ(text, Heading(text, kReverse) + kWhere + L"\r\nОтсутствует количество элементов.");
}

// The caller's place as a Site: a range that is fine gives what the text form gives, and a refused
// one the very report the text form makes, on the standard output as well.
TEST(SiteForm, GivesWhatTheTextFormGives) {
  // The Site form of the caller's place: function, file and line.
  const Utils::Error::Site site{"void Caller::Run()", "tests/caller.cpp", 7};
  // Outcomes of the two forms can only match if the Site's text equals kWhere.
  ASSERT_EQ(site.Text(), kWhere);
  struct Row {
    U64 total, start, count;
  };
  const Row rows[] = {{10, 3, npos}, {10, 3, 5},  {10, 0, 10}, {10, 9, 1}, {1, 0, 1},  {10, npos, 4},
                      {10, 12, 3},   {10, 3, 0},  {0, 0, 5},   {0, 3, npos}, {10, 11, 1}, {0, 0, 0}};
  // What a call returns (the count and the moved start) or throws, and what it writes out.
  struct Outcome {
    U64 count = 0, start = 0;
    std::wstring report;
    std::string out;
    bool operator==(const Outcome& o) const {
      return count == o.count && start == o.start && report == o.report && out == o.out;
    }
  };
  // `start` is taken by value and passed by reference to `call`, so each run begins from the row's
  // start. Any move CountReverse makes is then recorded in `o.start`. A thrown report is caught
  // inside the capture, so its output is recorded too.
  auto outcome = [](auto&& call, U64 start) {
    Outcome o;
    o.out = CaptureStdOut([&] {
      try {
        o.count = call(start);
      } catch (const std::wstring& report) {
        o.report = report;
      }
    });
    o.start = start;
    return o;
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.total) + " " + std::to_string(r.start) + " " + std::to_string(r.count));
    const Outcome direct = outcome([&](U64& s) { return CountDirect<U64, U64, U64>(site, r.total, s, r.count); }, r.start);
    EXPECT_TRUE(direct ==
                outcome([&](U64& s) { return CountDirect<U64, U64, U64>(kWhere, r.total, s, r.count); }, r.start));
    const Outcome reverse =
        outcome([&](U64& s) { return CountReverse<U64, U64, U64>(site, r.total, s, r.count); }, r.start);
    EXPECT_TRUE(reverse ==
                outcome([&](U64& s) { return CountReverse<U64, U64, U64>(kWhere, r.total, s, r.count); }, r.start));
    // CountDirect refuses a zero count, a zero total, and any start at or past the total.
    EXPECT_EQ(direct.report.empty(), r.count != 0 && r.total != 0 && r.start < r.total);
    // CountReverse refuses only a zero count or a zero total, since it moves an out-of-range
    // start.
    EXPECT_EQ(reverse.report.empty(), r.count != 0 && r.total != 0);
  }
  // The registry's instance.
  EXPECT_EQ((CountDirect<U64, U64, int>(site, 4, 0, -1)), 4);
  // With an int count, the Site form also throws the same report as the text form.
  EXPECT_EQ(TestSupport::Thrown([&] { CountDirect<U64, U64, int>(site, 4, 4, 1); }),
            TestSupport::Thrown([&] { CountDirect<U64, U64, int>(kWhere, 4, 4, 1); }));
}

TEST(StdOut, LaterWideOutputStillWorks) {
  const std::string out = CaptureStdOut([] {
    // A report written to standard output must leave wcout usable.
    Thrown(0, 0, 1);
    std::wcout << L"after" << std::flush;
  });
  EXPECT_TRUE(std::wcout.good());
  // The last five bytes are the later write, so it reached the capture after the report.
  EXPECT_EQ(out.substr(out.size() - 5), "after");
}

}  // namespace
