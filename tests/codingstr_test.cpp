// Code pages and string buffers.
#include <gtest/gtest.h>
#include <windows.h>

#include <random>
#include <string>
#include <vector>

#include "support/Reports.h"
#include "utils/Utils.CodingStr.h"
#include "utils/Utils.StringBuffer.h"

using TestSupport::Thrown;
using Utils::CodingStr::AnsiToUnicode;
using Utils::CodingStr::ToAnsi;
using Utils::CodingStr::ToUnicode;
using Utils::CodingStr::UnicodeToAnsi;

namespace {

// "Привет, мир" in code page 1251.
const std::string kCp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0";
// The wide form of kCp1251, compared both ways in RoundTripWith1251.
const std::wstring kWide = L"Привет, мир";

TEST(CodePage, RoundTripWith1251) {
  EXPECT_EQ(AnsiToUnicode(kCp1251, 1251), kWide);
  EXPECT_EQ(UnicodeToAnsi(kWide, 1251), kCp1251);
  // FirstUnmapped returns npos when every character maps to the code page.
  EXPECT_EQ(Utils::CodingStr::FirstUnmapped(kWide, 1251), std::wstring::npos);
}

// A character the code page lacks is never replaced by a look-alike or the default character: the
// conversion fails and names it.
TEST(CodePage, NoCharacterIsSubstituted) {
  // `position` is the index of the first unit the code page lacks. `message` is the line the
  // thrown report must hold, naming the code point, the character, that index and the code page.
  struct Row {
    std::wstring text;
    int codePage;
    size_t position;
    std::wstring message;
  };
  // A surrogate pair is reported as one code point at the index of its first unit: U+1F600 at 2. A
  // lone surrogate fails even for UTF-8 (65001).
  const Row rows[] = {
      {L"a\x65E5" L"b", 1251, 1, L"Символ U+65E5 \"\x65E5\" в позиции 1 отсутствует в кодовой странице 1251."},
      {L"\x03A9mega", 1252, 0, L"Символ U+03A9 \"\x03A9\" в позиции 0 отсутствует в кодовой странице 1252."},
      {L"x\x2264" L"5", 1252, 1, L"Символ U+2264 \"\x2264\" в позиции 1 отсутствует в кодовой странице 1252."},
      {L"ab\xD83D\xDE00", 1251, 2,
       L"Символ U+1F600 \"\xD83D\xDE00\" в позиции 2 отсутствует в кодовой странице 1251."},
      {L"a\xD800z", CP_UTF8, 1, L"Символ U+D800 \"\xD800\" в позиции 1 отсутствует в кодовой странице 65001."},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Utils::CodingStr::FirstUnmapped(row.text, row.codePage), row.position) << row.codePage;
    const std::wstring report = Thrown([&] { UnicodeToAnsi(row.text, row.codePage); });
    EXPECT_TRUE(TestSupport::Has(report, L"\r\n\r\n" + row.message + L"\r\n\r\n")) << TestSupport::Utf8(report);
  }
  // A well-formed pair does convert to UTF-8, as four bytes.
  EXPECT_EQ(UnicodeToAnsi(L"\xD83D\xDE00", CP_UTF8), "\xF0\x9F\x98\x80");
  // No ANSI code page but UTF-8 holds a character outside the basic plane.
  EXPECT_EQ(Utils::CodingStr::FirstUnmapped(L"ok\xD83D\xDE00"), GetACP() == CP_UTF8 ? std::wstring::npos : 2u);
}

TEST(CodePage, EmptyTextAndLastError) {
  // Planting an error code shows that an empty conversion resets the last error to 0 instead of
  // leaving it.
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(AnsiToUnicode("", 12345), L"");  // no system call, so even a bad code page passes
  EXPECT_EQ(GetLastError(), 0u);
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(UnicodeToAnsi(L"", 12345), "");
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(ToAnsi(L""), "");
  EXPECT_EQ(ToUnicode(std::string()), L"");
}

TEST(CodePage, EmbeddedZeroCutsTheText) {
  // Conversions stop at the first zero unit, so "ab\0cd" gives "ab".
  EXPECT_EQ(AnsiToUnicode(std::string("ab\0cd", 5), 1251), L"ab");
  EXPECT_EQ(UnicodeToAnsi(std::wstring(L"ab\0cd", 5), 1251), "ab");
  EXPECT_EQ(ToUnicode(std::string("ab\0cd", 5)), L"ab");
  EXPECT_EQ(ToUnicode(std::wstring(L"ab\0cd", 5)), L"ab");
  EXPECT_EQ(ToAnsi(std::wstring(L"ab\0cd", 5)), "ab");
  // A leading zero therefore gives an empty result.
  EXPECT_EQ(ToUnicode(std::wstring(L"\0x", 2)), L"");
}

// The conversion gives what a conversion of the text up to its first zero (a length of -1) gives
// after a first call for its size: straight into the result in single-byte and double-byte code
// pages and UTF-8, after such a first call in UTF-7.
TEST(CodePage, AnsiToUnicodeMatchesTheSizedConversion) {
  // The reference conversion: a length of -1 makes `n` include the terminating zero. The resize
  // drops that zero, and the conversion stops at any embedded zero.
  auto sized = [](const std::string& text, UINT page) {
    const int n = MultiByteToWideChar(page, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(page, 0, text.c_str(), -1, &wide[0], n);
    wide.resize(static_cast<size_t>(n - 1));
    return wide;
  };
  // A fixed seed keeps every round reproducible.
  std::mt19937 rng(9);
  // The explicit length keeps the embedded zero. The bytes above 0x7F cover single-byte,
  // double-byte (932) and invalid UTF-8 input. '+' and '-' matter in UTF-7 (65000).
  const std::string bytes = std::string("a=+-\0\x81\x82\xA0\xC3\xE0\xE3\xFF", 12) + "+AGE-";
  for (int round = 0; round < 3000; ++round) {
    std::string text(1 + rng() % 40, 'a');
    for (char& c : text) c = bytes[rng() % bytes.size()];
    for (UINT page : {static_cast<UINT>(CP_ACP), 1251u, 932u, static_cast<UINT>(CP_UTF8), 65000u})
      ASSERT_EQ(AnsiToUnicode(text, static_cast<int>(page)), sized(text, page)) << round << " " << page;
  }
}

// The file writer's conversion agrees with the check and the conversion it replaces: the text holds
// exactly when FirstUnmapped finds nothing, and its bytes are then those of ToAnsi. Random texts of
// ASCII (runs of it long enough for the sixteen-unit copy), zeros, characters the ANSI code page
// holds and ones it lacks, a surrogate pair and a lone surrogate.
TEST(CodePage, ToAnsiExactMatchesTheCheckAndToAnsi) {
  // An ASCII key-value line, a line break, a section name, a zero, DEL, a surrogate pair and a
  // lone surrogate.
  std::vector<std::wstring> pieces = {L"key7=104007", L"\r\n", L"[S]", std::wstring(1, L'\0'), L"\x7F",
                                      L"\xD83D\xDE00", L"\xD800"};
  int held = 0;
  for (const wchar_t* c : {L"\xE9", L"\x0416", L"\x03A9", L"\x2264", L"\x20AC", L"\x65E5", L"\xFF41"}) {
    pieces.push_back(c);
    // AnsiHolds counts the letters the ANSI code page has. At least one is needed so that holding
    // texts include non-ASCII characters.
    held += TestSupport::AnsiHolds(c);
  }
  EXPECT_GT(held, 0) << "the ANSI code page " << GetACP() << " holds none of the letters";
  std::mt19937 rng(13);
  int holding = 0;
  for (int round = 0; round < 5000; ++round) {
    std::wstring text;
    // Two times out of three one of the first three ASCII pieces is picked, which builds long
    // ASCII runs. Otherwise any piece is picked.
    for (size_t n = rng() % 12; n > 0; --n) text += pieces[rng() % 3 ? rng() % 3 : rng() % pieces.size()];
    std::string bytes;
    const bool holds = Utils::CodingStr::ToAnsiExact(text, bytes);
    // ToAnsiExact must succeed exactly when FirstUnmapped finds nothing.
    ASSERT_EQ(holds, Utils::CodingStr::FirstUnmapped(text) == std::wstring::npos) << round;
    if (!holds) continue;
    ++holding;
    ASSERT_EQ(bytes, ToAnsi(text)) << round;
  }
  // At least 1000 of the 5000 rounds must hold, so that the byte comparison is really exercised.
  EXPECT_GT(holding, 1000);
  std::string bytes;
  // An empty text holds and gives no bytes.
  EXPECT_TRUE(Utils::CodingStr::ToAnsiExact(L"", bytes));
  EXPECT_EQ(bytes, "");
}

TEST(CodePage, FailureReportsTheConversionsOwnCode) {
  struct Row {
    bool wideToAnsi;
    std::wstring signature;
  };
  const Row rows[] = {
      {false, L"__cdecl Utils::CodingStr::AnsiToUnicode(const std::string&,int)"},
      {true, L"__cdecl Utils::CodingStr::UnicodeToAnsi(const std::wstring&,int)"},
  };
  for (const Row& row : rows) {
    // The code page 12345 makes the system conversion fail with ERROR_INVALID_PARAMETER.
    const std::wstring text = Thrown([&] {
      if (row.wideToAnsi)
        UnicodeToAnsi(L"abc", 12345);
      else
        AnsiToUnicode("abc", 12345);
    });
    // The report names the method after the prefix "Utils::CodingStr::". It then gives the file, a
    // message, and the last-error code followed by ".\n".
    const std::wstring head = L"Ошибка в методе:\r\n\"Utils::CodingStr::" + row.signature +
                              L"\".\r\nFile: \"utils/Utils.CodingStr.cpp\".\r\n\r\n"
                              L"В строке отсутствуют символы.\r\n\r\nLast Error: " +
                              std::to_wstring(ERROR_INVALID_PARAMETER) + L".\n";
    EXPECT_TRUE(TestSupport::StartsWith(text, head)) << text;
    // Whatever follows the code, the report ends with a line feed.
    EXPECT_EQ(text.back(), L'\n');
  }
}

TEST(CodePage, ErrorTextLayout) {
  SetLastError(ERROR_FILE_NOT_FOUND);
  // The name's part up to its first space is dropped, and the rest follows the prefix. True adds
  // the Last Error line, here with code 2.
  const std::wstring text = Utils::CodingStr::ErrorText("std::wstring __cdecl Utils::CodingStr::F(void)", L"M", true);
  EXPECT_TRUE(
      TestSupport::StartsWith(text,
                              L"Ошибка в методе:\r\n\"Utils::CodingStr::__cdecl Utils::CodingStr::F(void)\".\r\nFile: "
                              L"\"utils/Utils.CodingStr.cpp\".\r\n\r\nM\r\n\r\nLast Error: 2.\n"))
      << text;
  // A code whose system message has inserts: no text, not a fragment of it.
  SetLastError(ERROR_MR_MID_NOT_FOUND);
  // For 317 the report ends right after the code line, with ".\n\n".
  EXPECT_TRUE(TestSupport::EndsWith(Utils::CodingStr::ErrorText("F", L"M", true), L"M\r\n\r\nLast Error: 317.\n\n"));
  // False leaves out the error line, and a name without a space is kept whole.
  EXPECT_EQ(Utils::CodingStr::ErrorText("NoSpace", L"M", false),
            L"Ошибка в методе:\r\n\"Utils::CodingStr::NoSpace\".\r\nFile: \"utils/Utils.CodingStr.cpp\".\r\n\r\nM\r\n\r\n");
}

TEST(StringBuffer, InitStoresTheTextAndAZero) {
  Utils::_STRINGBUF<wchar_t> buffer;
  // Init(text, start, count) stores the text plus a terminating zero: 3 + 1 = 4 units.
  buffer.Init(L"abc", 0, 3);
  ASSERT_EQ(buffer.vBuffer.size(), 4u);
  EXPECT_EQ(std::wstring(buffer.vBuffer.data(), 4), std::wstring(L"abc\0", 4));
  EXPECT_EQ(buffer.Pointer<wchar_t>(0), buffer.vBuffer.data());
  EXPECT_STREQ(buffer.Pointer(0), L"abc");
  // A shorter text shrinks the buffer.
  buffer.Init(L"z", 0, 1);
  EXPECT_EQ(buffer.vBuffer.size(), 2u);
  EXPECT_STREQ(buffer.Pointer(), L"z");

  Utils::_STRINGBUF<char> narrow;
  // A count of -1 (all) takes the whole text: "xy" plus a zero gives 3 units.
  narrow.Init("xy", 0, static_cast<unsigned long long>(-1));
  EXPECT_STREQ(narrow.Pointer<char>(0), "xy");
  EXPECT_EQ(narrow.vBuffer.size(), 3u);
}

TEST(StringBuffer, EmptyTextFailsAndKeepsThePreviousText) {
  Utils::_STRINGBUF<wchar_t> buffer;
  buffer.Init(L"keep", 0, 4);
  // An empty text is refused for a count of 0 and for a count of all. The second report comes from
  // the range check's zero-total case.
  std::wstring text = Thrown([&] { buffer.Init(L"", 0, 0); });
  EXPECT_TRUE(TestSupport::Has(text, L"Utils::_STRINGBUF<wchar_t>::Init(")) << text;
  text = Thrown([&] { buffer.Init(L"", 0, static_cast<unsigned long long>(-1)); });
  EXPECT_TRUE(TestSupport::Has(text, L"Количество всех элементов равно нулю.")) << text;
  // Both refusals leave the earlier text in place.
  EXPECT_STREQ(buffer.Pointer(0), L"keep");
}

TEST(StringBuffer, PointerOfAnEmptyBufferFails) {
  Utils::_STRINGBUF<char> buffer;
  // Pointer on an empty buffer throws. The report names the method and ends with the empty-buffer
  // line.
  const std::wstring text = Thrown([&] { buffer.Pointer(0); });
  EXPECT_TRUE(TestSupport::StartsWith(
      text, L"Ошибка в методе \"char* __cdecl Utils::_STRINGBUF<char>::Pointer(unsigned __int64)"))
      << text;
  EXPECT_TRUE(TestSupport::EndsWith(text, L"\n\nБуфер пуст.\n")) << text;
}

TEST(StringBuffer, CopyKeepsZerosInsideTheRange) {
  // A buffer built with a size starts as that many zero units, as the Copy result shows.
  Utils::_STRINGBUF<wchar_t> buffer(5);
  buffer.vBuffer[0] = L'a';
  buffer.vBuffer[2] = L'b';
  // Copy returns the exact range, inner and trailing zeros included.
  EXPECT_EQ(buffer.Copy(0, 5), std::wstring(L"a\0b\0\0", 5));
  EXPECT_EQ(buffer.Copy(0, static_cast<unsigned long long>(-1)).size(), 5u);
  Utils::_STRINGBUF<wchar_t> empty;
  // Copy and TrimCopy both throw on an empty buffer.
  EXPECT_THROW(empty.Copy(0, 0), std::wstring);
  EXPECT_THROW(empty.TrimCopy(), std::wstring);
}

TEST(StringBuffer, TrimCopyOfASystemWrittenPath) {
  Utils::_STRINGBUF<wchar_t> buffer(260);
  const std::wstring path = L"C:\\Terminal\\term.exe";  // 20 characters
  ASSERT_EQ(path.size(), 20u);
  // The path is copied without a terminating zero, as a system call writing into the buffer leaves
  // it.
  path.copy(buffer.vBuffer.data(), path.size());
  EXPECT_EQ(buffer.TrimCopy(), path);
  // TrimCopy shrinks the buffer to the text it returns: 260 units down to 20.
  EXPECT_EQ(buffer.vBuffer.size(), 20u);

  Utils::_STRINGBUF<wchar_t> zeros(260);
  EXPECT_EQ(zeros.TrimCopy(), L"");
  // An all-zero buffer gives an empty text and keeps its 260 units.
  EXPECT_EQ(zeros.vBuffer.size(), 260u);

  Utils::_STRINGBUF<wchar_t> blanks;
  blanks.Init(L"x \t\r\n", 0, 5);
  // Trailing spaces, tabs and line breaks are trimmed too.
  EXPECT_EQ(blanks.TrimCopy(), L"x");
}

TEST(StringBuffer, ZeroKeepsTheSize) {
  Utils::_STRINGBUF<wchar_t> empty;
  // Zero on an empty buffer leaves it empty.
  empty.Zero();
  EXPECT_TRUE(empty.vBuffer.empty());
  Utils::_STRINGBUF<wchar_t> filled;
  filled.Init(L"abc", 0, 3);
  filled.Zero();
  // Zero overwrites every unit, including the terminator, and keeps the size of 4.
  EXPECT_EQ(filled.vBuffer, std::vector<wchar_t>(4, L'\0'));
}

}  // namespace
