// Failures of the key-writing exports, called in this process: each shows one box whose text is the
// export's head (its signature text and fixed report line) around the report it caught, and leaves
// the document as it was.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "exports/Scrivo.h"
#include "exports/Tavrin.h"
#include "mt/MT.Tavrin.h"
#include "support/BoxCapture.h"
#include "support/Reports.h"
#include "support/TempDir.h"
#include "utils/Utils.Module.h"

using TestSupport::BoxCapture;
using TestSupport::EndsWith;
using TestSupport::ReadBytes;
using TestSupport::StartsWith;
using TestSupport::Thrown;
using TestSupport::Wide;
using TestSupport::WriteBytes;

namespace {

using U64 = unsigned long long;
const U64 kEnd = static_cast<U64>(-1);   // the end marks of a size list
const U64 kEnd2 = static_cast<U64>(-2);
const U64 k2p32 = 1ull << 32;

// Signature text and report line of every key writer, from the list kept apart from the code.
const std::map<std::string, std::pair<std::string, int>>& Listed() {
  static const std::map<std::string, std::pair<std::string, int>> rows = {
#define SCRIVO_ROW(NAME, SIGNATURE, LINE) {#NAME, {SIGNATURE, LINE}},
#include "export_rows_writers.inc"
#undef SCRIVO_ROW
  };
  return rows;
}

// The head of an export's box.
std::wstring Head(const std::string& name) {
  const auto& [signature, line] = Listed().at(name);
  return TestSupport::ExportHead(signature, line);
}

int ints[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
bool bools[4] = {true, false, false, true};
double doubles[2] = {2.5, -1.75};
const char* badA[2] = {"a", "b\r\nc"};
const wchar_t* badW[2] = {L"a", L"b\r\nc"};
char badTextA[] = "b\r\nc";
wchar_t badTextW[] = L"b\r\nc";
char plainA[] = "a";
wchar_t plainW[] = L"a";
MT::_MQLSTRA badRecordsA[2] = {{0, plainA}, {0, badTextA}};
MT::_MQLSTRW badRecordsW[2] = {{0, plainW}, {0, badTextW}};

const std::wstring kView = L"Имя массива \"NoName\".\r\n";
const std::wstring kNoDocument = L"Идентификатор варианта обозначения раздела имеет слишком большое значение (0).";
const std::wstring kTooMany = L"Произведение размеров измерений превышает 18446744073709551615!";
const std::wstring kBadItem = L"Элемент массива строк \"b\r\nc\" содержит символ конца строки (CR или LF).";
const wchar_t* paddedW[2] = {L" a", L"b"};
const std::wstring kBlankEnds =
    L"Значение ключа начинается или оканчивается пробелом или табуляцией, которые при чтении документа отбрасываются.";

struct Failure {
  std::string name;                              // the export
  std::function<void()> call;                    // the export, called in this process
  std::function<void(Utils::Tavrin&)> work;      // its work on an engine, throwing what the export catches
  std::wstring message;                          // how that report ends
  bool open;                                     // with a document open (otherwise none is)
};

std::vector<Failure> Failures() {
  using MT::Values::SetKeyArray;
  using MT::Values::SetKeyArray2;
  using MT::Values::SetKeyArray3;
  return {
      // No document open: every key writer fails in the key writer of the engine.
      {"ScrivoSetKeyIntW", [] { ScrivoSetKeyIntW(L"k", 1); },
       [](Utils::Tavrin& d) { MT::Values::SetKey<int>(d, L"k", 1); }, kNoDocument, false},
      {"ScrivoSetKeyDoubleArray2A", [] { ScrivoSetKeyDoubleArray2A("k", doubles, 1, 2, 3); },
       [](Utils::Tavrin& d) { SetKeyArray2<double>(d, L"k", doubles, 1, 2, 3); }, kNoDocument, false},
      {"ScrivoSetKeyStringArray3MW", [] { ScrivoSetKeyStringArray3MW(L"k", badRecordsW, 1, 1, 1); },
       [](Utils::Tavrin& d) { MT::Values::SetKeyStringArray3MW(d, L"k", badRecordsW, 1, 1, 1); }, kNoDocument,
       false},
      {"ScrivoSetKeyStringA", [] { ScrivoSetKeyStringA("k", "v"); },
       [](Utils::Tavrin& d) { d.SetKeyString(L"k", L"v"); }, kNoDocument, false},
      // Empty comment.
      {"ScrivoSetCommentA", [] { ScrivoSetCommentA(""); }, [](Utils::Tavrin& d) { d.SetComment(L""); },
       L"Отсутствует текст комметариев.\r\nПоставте хотя бы один символ.", true},
      // A zero size, in each place.
      {"ScrivoSetKeyIntArray2W", [] { ScrivoSetKeyIntArray2W(L"k", ints, 0, 3); },
       [](Utils::Tavrin& d) { SetKeyArray2<int>(d, L"k", ints, 0, 3); }, kView + L"Измерение 0 не имеет размера!",
       true},
      {"ScrivoSetKeyIntArray2W", [] { ScrivoSetKeyIntArray2W(L"k", ints, 2, 0); },
       [](Utils::Tavrin& d) { SetKeyArray2<int>(d, L"k", ints, 2, 0); }, kView + L"Измерение 1 не имеет размера!",
       true},
      {"ScrivoSetKeyIntArray3W", [] { ScrivoSetKeyIntArray3W(L"k", ints, 0, 2, 3); },
       [](Utils::Tavrin& d) { SetKeyArray3<int>(d, L"k", ints, 0, 2, 3); }, kView + L"Измерение 0 не имеет размера!",
       true},
      {"ScrivoSetKeyIntArray3W", [] { ScrivoSetKeyIntArray3W(L"k", ints, 2, 0, 0); },
       [](Utils::Tavrin& d) { SetKeyArray3<int>(d, L"k", ints, 2, 0, 0); }, kView + L"Измерение 1 не имеет размера!",
       true},
      {"ScrivoSetKeyBoolArray3A", [] { ScrivoSetKeyBoolArray3A("k", bools, 2, 2, 0); },
       [](Utils::Tavrin& d) { SetKeyArray3<bool>(d, L"k", bools, 2, 2, 0); }, kView + L"Измерение 2 не имеет размера!",
       true},
      // An end mark of a size list, in each place.
      {"ScrivoSetKeyIntArray2A", [] { ScrivoSetKeyIntArray2A("k", ints, kEnd, 3); },
       [](Utils::Tavrin& d) { SetKeyArray2<int>(d, L"k", ints, kEnd, 3); }, kView + L"Контейнер не инициализирован!",
       true},
      {"ScrivoSetKeyIntArray2A", [] { ScrivoSetKeyIntArray2A("k", ints, 2, kEnd2); },
       [](Utils::Tavrin& d) { SetKeyArray2<int>(d, L"k", ints, 2, kEnd2); }, kView + L"Измерение 1 не имеет размера!",
       true},
      {"ScrivoSetKeyDoubleArray3A", [] { ScrivoSetKeyDoubleArray3A("k", doubles, kEnd, 1, 2, 2); },
       [](Utils::Tavrin& d) { SetKeyArray3<double>(d, L"k", doubles, kEnd, 1, 2, 2); },
       kView + L"Контейнер не инициализирован!", true},
      {"ScrivoSetKeyDoubleArray3W", [] { ScrivoSetKeyDoubleArray3W(L"k", doubles, 1, kEnd2, 2, 2); },
       [](Utils::Tavrin& d) { SetKeyArray3<double>(d, L"k", doubles, 1, kEnd2, 2, 2); },
       kView + L"Измерение 1 не имеет размера!", true},
      {"ScrivoSetKeyDoubleArray3W", [] { ScrivoSetKeyDoubleArray3W(L"k", doubles, 1, 2, kEnd, 2); },
       [](Utils::Tavrin& d) { SetKeyArray3<double>(d, L"k", doubles, 1, 2, kEnd, 2); },
       kView + L"Измерение 2 не имеет размера!", true},
      {"ScrivoSetKeyStringArray2W", [] { ScrivoSetKeyStringArray2W(L"k", badW, 1, kEnd); },
       [](Utils::Tavrin& d) { MT::Values::SetKeyStringArray2W(d, L"k", badW, 1, kEnd); },
       L"Измерение 1 не имеет размера!", true},
      // Sizes whose product exceeds 64 bits.
      {"ScrivoSetKeyIntArray2W", [] { ScrivoSetKeyIntArray2W(L"k", ints, k2p32, k2p32); },
       [](Utils::Tavrin& d) { SetKeyArray2<int>(d, L"k", ints, k2p32, k2p32); }, kView + kTooMany, true},
      {"ScrivoSetKeyIntArray3A", [] { ScrivoSetKeyIntArray3A("k", ints, 1 << 22, 1 << 21, 1 << 21); },
       [](Utils::Tavrin& d) { SetKeyArray3<int>(d, L"k", ints, 1 << 22, 1 << 21, 1 << 21); }, kView + kTooMany,
       true},
      {"ScrivoSetKeyStringArray3A", [] { ScrivoSetKeyStringArray3A("k", badA, k2p32, k2p32, 1); },
       [](Utils::Tavrin& d) { MT::Values::SetKeyStringArray3A(d, L"k", badA, k2p32, k2p32, 1); }, kTooMany, true},
      // A null array with items to read.
      {"ScrivoSetKeyIntArrayW", [] { ScrivoSetKeyIntArrayW(L"k", nullptr, 3); },
       [](Utils::Tavrin& d) { SetKeyArray<int>(d, L"k", nullptr, 3); },
       L"Указатель на первую ячейку массива не инициализирован!", true},
      {"ScrivoSetKeyBoolArray2A", [] { ScrivoSetKeyBoolArray2A("k", nullptr, 2, 2); },
       [](Utils::Tavrin& d) { SetKeyArray2<bool>(d, L"k", nullptr, 2, 2); },
       kView + L"Указатель на первую ячейку базового массива не инициализирован!", true},
      {"ScrivoSetKeyFloatArray3W", [] { ScrivoSetKeyFloatArray3W(L"k", nullptr, 1, 1, 1, 2); },
       [](Utils::Tavrin& d) { SetKeyArray3<float>(d, L"k", nullptr, 1, 1, 1, 2); },
       kView + L"Указатель на первую ячейку базового массива не инициализирован!", true},
      {"ScrivoSetKeyStringArrayW", [] { ScrivoSetKeyStringArrayW(L"k", nullptr, 2); },
       [](Utils::Tavrin& d) { MT::Values::SetKeyStringArrayW(d, L"k", nullptr, 2); },
       L"Указатель на массив строк не инициализирован!", true},
      {"ScrivoSetKeyStringArray2MA", [] { ScrivoSetKeyStringArray2MA("k", nullptr, 1, 1); },
       [](Utils::Tavrin& d) { MT::Values::SetKeyStringArray2MA(d, L"k", nullptr, 1, 1); },
       L"Указатель на массив строк не инициализирован!", true},
      // An item, a value or a title holding CR LF.
      {"ScrivoSetKeyStringArrayA", [] { ScrivoSetKeyStringArrayA("k", badA, 2); },
       [](Utils::Tavrin& d) { MT::Values::SetKeyStringArrayA(d, L"k", badA, 2); }, kBadItem, true},
      {"ScrivoSetKeyStringArray2W", [] { ScrivoSetKeyStringArray2W(L"k", badW, 1, 2); },
       [](Utils::Tavrin& d) { MT::Values::SetKeyStringArray2W(d, L"k", badW, 1, 2); }, kBadItem, true},
      {"ScrivoSetKeyStringArrayMA", [] { ScrivoSetKeyStringArrayMA("k", badRecordsA, 2); },
       [](Utils::Tavrin& d) { MT::Values::SetKeyStringArrayMA(d, L"k", badRecordsA, 2); }, kBadItem, true},
      {"ScrivoSetKeyStringArray3MW", [] { ScrivoSetKeyStringArray3MW(L"k", badRecordsW, 2, 1, 1); },
       [](Utils::Tavrin& d) { MT::Values::SetKeyStringArray3MW(d, L"k", badRecordsW, 2, 1, 1); }, kBadItem, true},
      {"ScrivoSetKeyStringW", [] { ScrivoSetKeyStringW(L"k", L"a\r\nb"); },
       [](Utils::Tavrin& d) { d.SetKeyString(L"k", L"a\r\nb"); },
       L"Значение ключа содержит символ конца строки (CR или LF).", true},
      {"ScrivoSetTitleW", [] { ScrivoSetTitleW(L"a\r\nb"); }, [](Utils::Tavrin& d) { d.SetTitle(L"a\r\nb"); },
       L"Заголовок содержит символ конца строки (CR или LF).", true},
      // What the next opening would cut or split: blanks at the ends of a value (of a joined string
      // array too), a comment mark in a one-line comment, an indented line of a block comment.
      {"ScrivoSetKeyStringW", [] { ScrivoSetKeyStringW(L"k", L"  v \t"); },
       [](Utils::Tavrin& d) { d.SetKeyString(L"k", L"  v \t"); }, kBlankEnds, true},
      {"ScrivoSetKeyStringArrayW", [] { ScrivoSetKeyStringArrayW(L"k", paddedW, 2); },
       [](Utils::Tavrin& d) { MT::Values::SetKeyStringArrayW(d, L"k", paddedW, 2); }, kBlankEnds, true},
      {"ScrivoSetCommentA", [] { ScrivoSetCommentA("see http://x"); },
       [](Utils::Tavrin& d) { d.SetComment(L"see http://x"); },
       L"Однострочный комментарий содержит знак комментария (\"//\"): при чтении документа с него начнётся новая "
       L"строка.",
       true},
      {"ScrivoSetCommentW", [] { ScrivoSetCommentW(L"a\r\n  b"); }, [](Utils::Tavrin& d) { d.SetComment(L"a\r\n  b"); },
       L"Строка многострочного комментария начинается с пробела или табуляции, которые при чтении документа "
       L"отбрасываются.",
       true},
      // Null texts.
      {"ScrivoSetKeyUCharA", [] { ScrivoSetKeyUCharA(nullptr, 1); },
       [](Utils::Tavrin&) { Scrivo::Text(static_cast<const char*>(nullptr), 1); },
       L"Нулевой указатель на текст в параметре 1.", true},
      {"ScrivoSetKeyStringW", [] { ScrivoSetKeyStringW(nullptr, nullptr); },
       [](Utils::Tavrin&) { Scrivo::Text(static_cast<const wchar_t*>(nullptr), 2); },
       L"Нулевой указатель на текст в параметре 2.", true},
  };
}

const std::wstring kText = L"// t\r\n[S]\r\na=1\r\n[End]\r\n";

class KeyWriterFailures : public ::testing::Test {
 protected:
  void TearDown() override {
    BoxCapture quiet;
    ScrivoClose();
  }
  // Opens a UTF-16 document with kText and makes its section current.
  void Open() {
    WriteBytes(file, Wide(kText));
    ScrivoOpenW(file.c_str(), L"[]", 1);
    ScrivoSectionOpenW(L"S");
  }
  TestSupport::TempDir dir;
  const std::wstring file = dir / L"f.ini";
};

}  // namespace

TEST_F(KeyWriterFailures, OneBoxWithTheExportsHeadAndTheCaughtReportAndNoChange) {
  for (const Failure& f : Failures()) {
    SCOPED_TRACE(f.name + ": " + TestSupport::Utf8(f.message));
    Utils::Tavrin engine;
    const std::wstring caught = Thrown([&] { f.work(engine); });
    ASSERT_TRUE(EndsWith(caught, L"\n" + f.message + L"\n")) << TestSupport::Utf8(caught);
    if (f.open) Open();
    BoxCapture boxes;
    const wchar_t* before = f.open ? ScrivoTextW() : nullptr;
    const std::wstring text = before ? before : L"";
    f.call();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes[0].text, Head(f.name) + L"\n" + caught + L"\n");
    EXPECT_EQ(boxes[0].type, 0x50010u);
    EXPECT_EQ(boxes[0].timeoutMs, 0u);
    EXPECT_EQ(boxes[0].caption, ::ModuleName);
    if (f.open) {
      EXPECT_STREQ(ScrivoTextW(), text.c_str()) << "the document is unchanged";
      ScrivoClose();
      EXPECT_EQ(ReadBytes(file), Wide(kText));
    }
    EXPECT_EQ(boxes.Count(), 1u) << "nothing else failed";
  }
}

// The boxes of an empty comment, spelled out.
TEST_F(KeyWriterFailures, EmptyCommentBoxesWithLines315And305) {
  Utils::Tavrin engine;
  const std::wstring report = Thrown([&] { engine.SetComment(L""); });
  EXPECT_TRUE(StartsWith(report, L"Ошибка в методе \""));
  EXPECT_TRUE(EndsWith(report, L"Отсутствует текст комметариев.\r\nПоставте хотя бы один символ.\n"));
  Open();
  BoxCapture boxes;
  ScrivoSetCommentW(L"");
  ScrivoSetCommentA("");
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(boxes[0].text, L"Ошибка в функции \"void __cdecl ScrivoSetCommentW(const wchar_t *)\"!\r\n"
                           L"File: \"Tavrin\"\r\nLine: 315\r\n\n" + report + L"\n");
  EXPECT_EQ(boxes[1].text, L"Ошибка в функции \"void __cdecl ScrivoSetCommentA(const char *)\"!\r\n"
                           L"File: \"Tavrin\"\r\nLine: 305\r\n\n" + report + L"\n");
  EXPECT_STREQ(ScrivoTextW(), kText.c_str());
}

// With no document open, the comment and title writers report nothing; the next Open replaces
// the text they edited.
TEST_F(KeyWriterFailures, CommentAndTitleNeedNoOpenDocument) {
  WriteBytes(file, Wide(kText));
  BoxCapture boxes;
  ScrivoSetCommentW(L"lost");
  ScrivoSetTitleW(L"lost too");
  EXPECT_EQ(boxes.Count(), 0u);
  ScrivoOpenW(file.c_str(), L"[]", 1);
  EXPECT_STREQ(ScrivoTextW(), kText.c_str());
  ScrivoClose();
  EXPECT_EQ(ReadBytes(file), Wide(kText));
  EXPECT_EQ(boxes.Count(), 0u);
}
