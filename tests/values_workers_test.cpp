// Scalar and one-dimensional key workers over a bare document engine holding a small document.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "mt/MT.Values.h"
#include "support/BoxCapture.h"
#include "support/Reports.h"
#include "utils/Utils.Scrivo.h"

using namespace MT::Values;

using TestSupport::EndsWith;
using TestSupport::Thrown;
using TestSupport::Utf8;

namespace {

// Each test gets a fresh document with a Main and an Other section, with Main opened, so
// unqualified key calls read and write Main. SetUp fails if boxes caught any message box during
// this setup.
class Workers : public testing::Test {
 protected:
  void SetUp() override {
    doc.Init(L"[Main]\r\nCount=5\r\nEmpty=\r\nHalf=12.5\r\nWord=abc\r\nBars=1,2,3\r\n[End]\r\n"
             L"[Other]\r\nCount=9\r\n[End]\r\n",
             L"[]");
    doc.SectionOpen(L"Main", L"DEFAULT");
    ASSERT_EQ(boxes.Count(), 0u);
  }
  // The text of the Main section between its header and its end line.
  std::wstring Main() {
    // 8 is the length of "[Main]\r\n". The result runs up to "[End]", so it ends with the last
    // key's CRLF.
    const size_t from = doc.Text().find(L"[Main]\r\n") + 8;
    return doc.Text().substr(from, doc.Text().find(L"[End]", from) - from);
  }

  TestSupport::BoxCapture boxes;
  Utils::Tavrin doc;
};

}  // namespace

// New keys are appended at the end of Main in the order written, while rewriting an existing key
// replaces its value on the same line, as the full Main text below shows.
TEST_F(Workers, ScalarWritersReplaceOrInsertTheKey) {
  SetKey<bool>(doc, L"Flag", true);
  EXPECT_EQ(doc.GetKeyString(L"Flag"), L"1");
  EXPECT_TRUE(GetKey<bool>(doc, L"Flag"));
  SetKey<char>(doc, L"Letter", -5);
  EXPECT_EQ(doc.GetKeyString(L"Letter"), L"-5");
  EXPECT_EQ(GetKey<char>(doc, L"Letter"), -5);
  SetKey<unsigned long long>(doc, L"Big", std::numeric_limits<unsigned long long>::max());
  EXPECT_EQ(doc.GetKeyString(L"Big"), L"18446744073709551615");
  EXPECT_EQ(GetKey<unsigned long long>(doc, L"Big"), std::numeric_limits<unsigned long long>::max());
  SetKey<unsigned short>(doc, L"Port", 65535);
  SetKey<short>(doc, L"Small", -300);
  SetKey<unsigned char>(doc, L"Byte", 200);
  SetKey<unsigned int>(doc, L"UInt", 4000000000u);
  SetKey<long long>(doc, L"Long", -9000000000LL);
  EXPECT_EQ(GetKey<unsigned short>(doc, L"Port"), 65535);
  EXPECT_EQ(GetKey<short>(doc, L"Small"), -300);
  EXPECT_EQ(GetKey<unsigned char>(doc, L"Byte"), 200);
  EXPECT_EQ(GetKey<unsigned int>(doc, L"UInt"), 4000000000u);
  EXPECT_EQ(GetKey<long long>(doc, L"Long"), -9000000000LL);

  // The same key again, then with another type: the text is replaced, the line stays one line.
  SetKey<int>(doc, L"Count", 7);
  EXPECT_EQ(doc.GetKeyString(L"Count"), L"7");
  // The last argument sets the digits after the point: 2.5 with 3 prints "2.500" and with 0 prints
  // "2". 0.1f with 10 digits shows the float's stored value, "0.1000000015".
  SetKey<double>(doc, L"Count", 2.5, 3);
  EXPECT_EQ(doc.GetKeyString(L"Count"), L"2.500");
  SetKey<double>(doc, L"Count", 2.5, 0);
  EXPECT_EQ(doc.GetKeyString(L"Count"), L"2");
  SetKey<float>(doc, L"Count", 0.1f, 10);
  EXPECT_EQ(doc.GetKeyString(L"Count"), L"0.1000000015");
  EXPECT_EQ(Main(),
            L"Count=0.1000000015\r\nEmpty=\r\nHalf=12.5\r\nWord=abc\r\nBars=1,2,3\r\nFlag=1\r\nLetter=-5\r\n"
            L"Big=18446744073709551615\r\nPort=65535\r\nSmall=-300\r\nByte=200\r\nUInt=4000000000\r\nLong=-9000000000\r\n");
  // The other section is not touched.
  doc.SectionOpen(L"Other", L"DEFAULT");
  EXPECT_EQ(GetKey<int>(doc, L"Count"), 9);
}

// A real read as int drops its fraction, so 12.5 gives 12, and an empty value reads as zero. Text
// that does not parse as one number, a missing key, or an array value throws, and none of these
// reads changes the document.
TEST_F(Workers, ScalarReaders) {
  EXPECT_EQ(GetKey<int>(doc, L"Count"), 5);
  EXPECT_EQ(GetKey<double>(doc, L"Half"), 12.5);
  EXPECT_EQ(GetKey<int>(doc, L"Half"), 12);
  // An empty value reads as 0 for every type.
  EXPECT_EQ(GetKey<double>(doc, L"Empty"), 0.0);
  EXPECT_EQ(GetKey<float>(doc, L"Empty"), 0.0f);
  EXPECT_FALSE(GetKey<bool>(doc, L"Empty"));
  EXPECT_EQ(GetKey<unsigned long long>(doc, L"Empty"), 0u);

  // Written before the snapshot, so the comparison below checks only the failing reads.
  doc.SetKeyString(L"Spaced", L"5 5");
  const std::wstring before = doc.Text();
  struct Case {
    std::wstring report;
    const wchar_t* tail;
  };
  const Case cases[] = {
      {Thrown([&] { GetKey<double>(doc, L"Word"); }), L"\nСтрока \"abc\" не является числом.\n"},
      {Thrown([&] { GetKey<int>(doc, L"Spaced"); }), L"\nСтрока \"5 5\" не является числом.\n"},
      {Thrown([&] { GetKey<int>(doc, L"Nope"); }), L"\nПопытка чтения несуществующего ключа: \"Nope\".\n"},
      {Thrown([&] { GetKey<double>(doc, L"Bars"); }), L"\nСтрока \"1,2,3\" не является числом.\n"},
  };
  for (const Case& c : cases) EXPECT_TRUE(EndsWith(c.report, c.tail)) << Utf8(c.report);
  EXPECT_EQ(doc.Text(), before);
}

TEST_F(Workers, ArrayWritersAndReaders) {
  const int ints[] = {1, 2, 3};
  // Array values are written comma-joined. A bool array is read from the caller's bytes, so the 2
  // prints as "1". For the real types the extra argument is the digit count, so 2 gives
  // "1.50,-0.25".
  SetKeyArray<int>(doc, L"Ints", ints, 3);
  EXPECT_EQ(doc.GetKeyString(L"Ints"), L"1,2,3");
  const unsigned char flags[] = {1, 0, 2};  // caller bool memory: any non-zero byte is true
  SetKeyArray<bool>(doc, L"Flags", reinterpret_cast<const bool*>(flags), 3);
  EXPECT_EQ(doc.GetKeyString(L"Flags"), L"1,0,1");
  const double reals[] = {1.5, -0.25};
  SetKeyArray<double>(doc, L"Reals", reals, 2, 2);
  EXPECT_EQ(doc.GetKeyString(L"Reals"), L"1.50,-0.25");
  const float singles[] = {0.5f};
  SetKeyArray<float>(doc, L"Singles", singles, 1, 1);
  EXPECT_EQ(doc.GetKeyString(L"Singles"), L"0.5");
  const char chars[] = {65, -1};
  SetKeyArray<char>(doc, L"Chars", chars, 2);
  EXPECT_EQ(doc.GetKeyString(L"Chars"), L"65,-1");

  int back[5] = {-7, -7, -7, -7, -7};
  // The reader stores the key's items into the first cells, returns how many it stored and leaves
  // the later cells alone. Here 3 of 5 cells are filled and the last two keep -7; with a count of
  // 3, bytes[3] keeps its 9.
  EXPECT_EQ(GetKeyArray<int>(doc, L"Ints", back, 5), 3u);
  EXPECT_EQ(std::vector<int>(back, back + 5), (std::vector<int>{1, 2, 3, -7, -7}));
  unsigned char bytes[4] = {9, 9, 9, 9};
  EXPECT_EQ(GetKeyArray<unsigned char>(doc, L"Flags", bytes, 3), 3u);
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 4), (std::vector<unsigned char>{1, 0, 1, 9}));
  double realsBack[2] = {};
  EXPECT_EQ(GetKeyArray<double>(doc, L"Reals", realsBack, 2), 2u);
  EXPECT_EQ(realsBack[0], 1.5);
  EXPECT_EQ(realsBack[1], -0.25);
  char charsBack[2] = {};
  EXPECT_EQ(GetKeyArray<char>(doc, L"Chars", charsBack, 2), 2u);
  EXPECT_EQ(charsBack[1], -1);

  // Replacing an array key keeps one line.
  SetKeyArray<int>(doc, L"Bars", ints, 2);
  EXPECT_EQ(doc.GetKeyString(L"Bars"), L"1,2");
  EXPECT_EQ(Main().find(L"Bars=1,2,3"), std::wstring::npos);
}

TEST_F(Workers, AnEmptyArrayWritesAValueThatCannotBeReadBack) {
  // A null array with count 0 writes an empty value. The array reader then refuses that value with
  // the splitter's missing-text report and leaves back as it was.
  SetKeyArray<int>(doc, L"None", nullptr, 0);
  EXPECT_NE(Main().find(L"\r\nNone=\r\n"), std::wstring::npos);
  int back[2] = {4, 4};
  EXPECT_TRUE(EndsWith(Thrown([&] { GetKeyArray<int>(doc, L"None", back, 2); }),
                       L"\nОтсутствует строка для преобразования.\n"));
  EXPECT_EQ(back[0], 4);
  EXPECT_EQ(back[1], 4);
}

// Each failing call leaves both the document text and back unchanged.
TEST_F(Workers, FailedArrayCallsChangeNothing) {
  const std::wstring before = doc.Text();
  int back[3] = {4, 4, 4};
  struct Case {
    std::wstring report;
    const wchar_t* tail;
  };
  const Case cases[] = {
      {Thrown([&] { SetKeyArray<int>(doc, L"Ints", nullptr, 3); }),
       L"\nУказатель на первую ячейку массива не инициализирован!\n"},
      {Thrown([&] { SetKeyArray<double>(doc, L"Ints", nullptr, 1, 2); }),
       L"\nУказатель на первую ячейку массива не инициализирован!\n"},
      // A null array is refused before the document is read, even for a missing key.
      {Thrown([&] { GetKeyArray<int>(doc, L"Nope", nullptr, 3); }),
       L"\nУказатель на первую ячейку массива не инициализирован!\n"},
      {Thrown([&] { GetKeyArray<int>(doc, L"Nope", back, 3); }), L"\nПопытка чтения несуществующего ключа: \"Nope\".\n"},
      {Thrown([&] { GetKeyArray<int>(doc, L"Word", back, 3); }), L"\nСтрока \"abc\" не является числом.\n"},
  };
  for (const Case& c : cases) EXPECT_TRUE(EndsWith(c.report, c.tail)) << Utf8(c.report);
  EXPECT_EQ(doc.Text(), before);
  EXPECT_EQ(back[0], 4);
  // A count of 0 stores nothing and returns 0.
  EXPECT_EQ(GetKeyArray<int>(doc, L"Bars", back, 0), 0u);
  EXPECT_EQ(GetKeyArray<int>(doc, L"Bars", nullptr, 0), 0u);
  EXPECT_EQ(back[0], 4);
}

// After SectionClose, a key is written at the end of the whole text, outside every section, and
// reading it works there. Once Main is open again, the same key is missing.
TEST_F(Workers, WithoutACurrentSectionKeysStandOutsideTheSections) {
  doc.SectionClose();
  SetKey<int>(doc, L"Loose", 3);
  EXPECT_EQ(GetKey<int>(doc, L"Loose"), 3);
  EXPECT_TRUE(EndsWith(doc.Text(), L"\r\nLoose=3\r\n"));
  doc.SectionOpen(L"Main", L"DEFAULT");
  EXPECT_TRUE(EndsWith(Thrown([&] { GetKey<int>(doc, L"Loose"); }),
                       L"\nПопытка чтения несуществующего ключа: \"Loose\".\n"));
}
