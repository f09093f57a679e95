// The document engine: normalisation and validation, line checks, lookup and writers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "mt/MT.StringArrays.h"
#include "support/BoxCapture.h"
#include "support/LiteralScan.h"
#include "support/Reports.h"
#include "utils/Utils.Scrivo.h"
#include "utils/Utils.Strings.h"

using TestSupport::Has;
using TestSupport::Thrown;
using Utils::Tavrin;

namespace {

constexpr unsigned long long kNone = static_cast<unsigned long long>(-1);
const wchar_t* const kSection = L"Utils::Tavrin::CheckSection";
const wchar_t* const kKey = L"Utils::Tavrin::CheckKey";
const wchar_t* const kValue = L"Utils::Tavrin::CheckValue";

// The number of key lines the names hold (an entry counts each (section, key) pair joined to it).
unsigned long long Registered(Tavrin& doc) {
  unsigned long long n = 0;
  for (const auto& e : doc.KeyNames()) n += static_cast<unsigned long long>(e.second);
  return n;
}

// Opens `text` in a fresh engine with `tags`, as an Open does; returns the number of keys registered.
unsigned long long Validate(Tavrin& doc, const std::wstring& text, const std::wstring& tags) {
  doc.Init(text, tags);
  return Registered(doc);
}

// The text as the next Open leaves a written one: its empty lines outside comment blocks are dropped
// (a writer gives an empty text an empty first line), nothing else changes.
std::wstring AsReopened(const std::wstring& text) {
  std::wstring kept;
  bool inBlock = false;
  for (size_t pos = 0; pos < text.size();) {
    const size_t end = text.find(L"\r\n", pos);
    const std::wstring line = text.substr(pos, end - pos);
    if (!inBlock) inBlock = line.compare(0, 2, L"/*") == 0;
    if (inBlock || !line.empty()) kept += line + L"\r\n";
    if (line.find(L"*/") != std::wstring::npos) inBlock = false;
    pos = end + 2;
  }
  return kept;
}

// Expects `call` to be refused with a report holding `message`, and nothing of `doc` to change.
void ExpectRefused(Tavrin& doc, const std::function<void()>& call, const std::wstring& message) {
  const std::wstring text = doc.Text(), section = doc.sSection, tags = doc.sTags;
  const unsigned long long variant = doc.nVariant;
  const auto sections = doc.SectionNames();
  const auto keys = doc.KeyNames();
  const std::wstring report = Thrown(call);
  EXPECT_TRUE(Has(report, message)) << std::string(report.begin(), report.end());
  EXPECT_EQ(doc.Text(), text);
  EXPECT_EQ(doc.sSection, section);
  EXPECT_EQ(doc.sTags, tags);
  EXPECT_EQ(doc.nVariant, variant);
  EXPECT_EQ(doc.SectionNames(), sections);
  EXPECT_EQ(doc.KeyNames(), keys);
}

// ---------------------------------------------------------------------------------------------
// Normalisation and validation: (input, tags) -> (output, count, boxes)

struct Golden {
  const char* name;
  std::wstring input;
  std::wstring tags;
  std::wstring output;
  unsigned long long count;
  std::vector<std::pair<std::wstring, std::wstring>> boxes;  // caption, text
};

std::vector<Golden> GoldenRows() {
  const std::wstring ident = L"\r\nИмя ключа:\r\n\"";
  return {
      {"lone LF, one line", L"abc\n", L"[]", L"// abc\r\n", 0, {}},
      {"empty line dropped", L"k=1\n\n", L"[]", L"k=1\r\n", 1, {}},
      {"lone CR and no final line end", L"a\rb", L"[]", L"// a\r\n// b\r\n", 0, {}},
      {"one key without line end", L"k=1", L"[]", L"k=1\r\n", 1, {}},
      {"written one-key file reopens", L"\r\nk=1\r\n", L"[]", L"k=1\r\n", 1, {}},
      {"only empty lines", L"\r\n\r\n\n\r", L"[]", L"", 0, {}},
      {"key and value trimmed", L"key = some value\t\r\nk e y=1\r\n", L"[]", L"key=some value\r\n// key=1\r\n", 1,
       {{kKey, L"Парсер обнаружил повторное использование имени ключа." + ident + L"key\""}}},
      {"inner spaces of a section name", L"[ My Section ]   \r\nk=1\r\n", L"[]", L"[ My Section ]\r\nk=1\r\n", 1, {}},
      {"tabs of a header deleted", L"[\tA\t]\t\r\n", L"[]", L"[A]\r\n", 0, {}},
      {"End with no section", L"t=1\r\n[End]\r\n", L"[]", L"t=1\r\n// [End]\r\n", 1,
       {{kSection, L"Парсер обнаружил лишний тег ([End]\r\n), завершающий несуществующий раздел."}}},
      {"bare opening tag", L"[\r\n", L"[]", L"// [\r\n", 0,
       {{kSection, L"Парсер не обнаружил имени раздела после его объявления."}}},
      {"key line holding the tag", L"a=[1]\r\n", L"[]", L"// a=[1]\r\n", 0,
       {{kSection, L"Парсер обнаружил в имени секции \"[=[1]\r\n\" тег ([), открывающий раздел."}}},
      {"tag at the end of a key line", L"a=b[\r\nk=1\r\n", L"[]", L"a=b[\r\nk=1\r\n", 1, {}},
      {"closing tag inside a name", L"[a]b]\r\n", L"[]", L"// [a]b]\r\n", 0,
       {{kSection, L"Парсер обнаружил в имени секции тег \"[a]b]\r\n\" тег (]), закрывающий раздел."}}},
      {"second pair chosen first", L"<S>\r\n[T]\r\nk=1\r\n", L"[]<>", L"<S>\r\n// [T]\r\nk=1\r\n", 1, {}},
      {"a refused header chooses no pair", L"<\r\n<a[b>\r\n[A]\r\n", L"[]<>", L"// <\r\n// <a[b>\r\n[A]\r\n", 0,
       {{kSection, L"Парсер не обнаружил имени раздела после его объявления."},
        {kSection, L"Парсер обнаружил в имени секции \"[a[b]\r\n\" тег ([), открывающий раздел."}}},
      {"pair without closing tag", L"#Main  \r\nk=1\r\n#End\r\n", L"# ", L"#Main\r\nk=1\r\n#End\r\n", 1, {}},
      {"double slash in a value", L"t=0\r\npath=a//b\r\n", L"[]", L"t=0\r\npath=a\r\n//b\r\n", 2, {}},
      {"three slashes", L"t=0\r\n/// x\r\n", L"[]", L"t=0\r\n// /\r\n// x\r\n", 1, {}},
      {"block inside a line", L"t=0\r\nx=1 /* a */ y=2\r\n", L"[]", L"t=0\r\nx=1\r\n/* a */ \r\ny=2\r\n", 3, {}},
      {"title keeps its blanks", L"  // t\r\nk=1\r\n", L"[]", L"//   // t\r\nk=1\r\n", 1, {}},
      {"leading blanks from line 2", L"t=0\r\n \t k=1\r\n  // c\r\n", L"[]", L"t=0\r\nk=1\r\n// c\r\n", 2, {}},
      {"block keeps its lines", L"t=0\r\n/* a\r\n\r\n[End]\r\nk=1 */\r\nk=2\r\n", L"[]",
       L"t=0\r\n/* a\r\n\r\n[End]\r\nk=1 */\r\nk=2\r\n", 2, {}},
      {"repeated section", L"[A]\r\n[A]\r\n", L"[]", L"[A]\r\n// [A]\r\n", 0,
       {{kSection, L"Парсер обнаружил повторное использование имени раздела.\r\nИмя раздела:\r\n\"A\"."}}},
      {"second End", L"[A]\r\n[End]\r\n[End]\r\n", L"[]", L"[A]\r\n[End]\r\n// [End]\r\n", 0,
       {{kSection, L"Парсер обнаружил лишний тег ([End]\r\n), завершающий несуществующий раздел."}}},
      {"key names", L"[S]\r\na_b#c=1\r\na#b=1\r\nTake.Profit=1\r\na+b=1\r\nEndTime=1\r\nTimeEnd=1\r\nk$=1\r\n",
       L"[]", L"[S]\r\na_b#c=1\r\n// a#b=1\r\n// Take.Profit=1\r\n// a+b=1\r\n// EndTime=1\r\nTimeEnd=1\r\n// k$=1\r\n", 2,
       {{kKey, L"Парсер обнаружил в имени ключа символы типографики." + ident + L"S.a#b\""},
        {kKey, L"Парсер обнаружил в имени ключа знаки пунктуации." + ident + L"S.Take.Profit\""},
        {kKey, L"Парсер обнаружил в имени ключа математические знаки." + ident + L"S.a+b\""},
        {kKey, L"Парсер обнаружил в имени ключа зарезервированное слово \"End\"." + ident + L"S.EndTime\""},
        {kKey, L"Парсер обнаружил в имени ключа символы типографики." + ident + L"S.k$\""}}},
      {"spaces of a key are dropped before the checks", L"x y=1\r\n", L"[]", L"xy=1\r\n", 1, {}},
      {"tabs that would begin a comment stay", L"\t//[x]\r\n", L"[]", L"// \t//[x]\r\n", 0,
       {{kSection, L"Парсер обнаружил в имени секции \"[/[x]\r\n\" тег ([), открывающий раздел."}}},
      {"tabs that would join a comment mark stay, and the line is refused",
       L"t=0\r\n[a*\t/b]\r\n*\t/[x]\r\n[/\t*]\r\n", L"[]", L"t=0\r\n// [a*\t/b]\r\n// *\t/[x]\r\n// [/\t*]\r\n", 1,
       {{kSection, L"Парсер обнаружил в строке раздела табуляцию, удаление которой образует знак комментария.\r\n"
                   L"Строка раздела:\r\n\"[a*\t/b]\"."},
        {kSection, L"Парсер обнаружил в имени секции \"[/[x]\r\n\" тег ([), открывающий раздел."},
        {kSection, L"Парсер обнаружил в строке раздела табуляцию, удаление которой образует знак комментария.\r\n"
                   L"Строка раздела:\r\n\"[/\t*]\"."}}},
      {"a key whose blanks would join a comment mark holds '/' and is refused as punctuation",
       L"t=0\r\n_*\t/b=1\r\n", L"[]", L"t=0\r\n// _*\t/b=1\r\n", 1,
       {{kKey, L"Парсер обнаружил в имени ключа знаки пунктуации." + ident + L"_*\t/b\""}}},
      {"a NUL cut that would drop a comment mark is not made",
       std::wstring(L"k=1\0/*\r\n*/\r\nm=2\0x\r\n", 19), L"[]",
       std::wstring(L"// k=1\0/*\r\n// */\r\nm=2\r\n", 23), 1,
       // The box shows its text up to the NUL.
       {{kValue, L"Парсер обнаружил в значении ключа символы несоответствующие принятым правилам.\r\n"
                 L"Значение ключа:\r\n\"1"}}},
      {"blanks that would begin a comment stay", L" /*k=1 */\r\n", L"[]", L"//  /*k=1 */\r\n", 0,
       {{kKey, L"Парсер обнаружил в имени ключа символы типографики." + ident + L" /*k\""}}},
      {"blanks that would join a comment mark stay", L"t=0\r\na* /b=1\r\n", L"[]", L"t=0\r\n// a* /b=1\r\n", 1,
       {{kKey, L"Парсер обнаружил в имени ключа символы типографики." + ident + L"a* /b\""}}},
      {"values", L"a=-12.5\r\nb=0x1F\r\nc=017\r\nd=abc\r\ne=Привет мир\r\nf=€100\r\ng=\r\n", L"[]",
       L"a=-12.5\r\nb=0x1F\r\nc=017\r\nd=abc\r\ne=Привет мир\r\nf=€100\r\ng=\r\n", 7, {}},
      {"refused values", L"a=\"x\"\r\nb=1\t2\r\nc=αβγ\r\n", L"[]", L"// a=\"x\"\r\n// b=1\t2\r\n// c=αβγ\r\n", 0,
       {{kValue, L"Парсер обнаружил в значении ключа символы несоответствующие принятым правилам.\r\n"
                 L"Значение ключа:\r\n\"\"x\"\""},
        {kValue, L"Парсер обнаружил в значении ключа символы несоответствующие принятым правилам.\r\n"
                 L"Значение ключа:\r\n\"1\t2\""},
        {kValue, L"Парсер обнаружил в значении ключа символы несоответствующие принятым правилам.\r\n"
                 L"Значение ключа:\r\n\"αβγ\""}}},
      {"no equals sign or equals first", L"t=0\r\nabc\r\n=1\r\n", L"[]", L"t=0\r\n// abc\r\n// =1\r\n", 1, {}},
      {"same joined name in two sections", L"[AB]\r\nC=1\r\n[End]\r\n[A]\r\nBC=2\r\n[End]\r\n", L"[]",
       L"[AB]\r\nC=1\r\n[End]\r\n[A]\r\nBC=2\r\n[End]\r\n", 2, {}},
      {"repeated key", L"[A]\r\nk=1\r\nk=2\r\n[End]\r\nk=3\r\n", L"[]", L"[A]\r\nk=1\r\n// k=2\r\n[End]\r\nk=3\r\n", 2,
       {{kKey, L"Парсер обнаружил повторное использование имени ключа." + ident + L"A.k\""}}},
  };
}

TEST(EngineCheck, GoldenTable) {
  for (const Golden& row : GoldenRows()) {
    SCOPED_TRACE(row.name);
    TestSupport::BoxCapture boxes;
    Tavrin doc;
    const unsigned long long count = Validate(doc, row.input, row.tags);
    EXPECT_EQ(doc.Text(), row.output);
    EXPECT_EQ(count, row.count);
    ASSERT_EQ(boxes.Count(), row.boxes.size());
    for (size_t i = 0; i < row.boxes.size(); ++i) {
      EXPECT_EQ(boxes[i].caption, row.boxes[i].first);
      EXPECT_EQ(boxes[i].text, row.boxes[i].second);
      EXPECT_EQ(boxes[i].type, 0x52040u);
      EXPECT_EQ(boxes[i].timeoutMs, 20000u);
    }
  }
}

// A text that passes gives, checked again, the same text and count and no box.
TEST(EngineCheck, IdempotentOnEveryGoldenRow) {
  for (const Golden& row : GoldenRows()) {
    SCOPED_TRACE(row.name);
    if (row.output.empty()) continue;  // an empty text is refused by the check itself
    Tavrin doc;
    {
      TestSupport::BoxCapture quiet;
      Validate(doc, row.input, row.tags);
    }
    const std::wstring once = doc.Text();
    const unsigned long long variant = doc.nVariant;
    TestSupport::BoxCapture boxes;
    EXPECT_EQ(doc.Check(false), row.count);
    EXPECT_EQ(doc.Text(), once);
    EXPECT_EQ(doc.nVariant, variant);
    EXPECT_EQ(boxes.Count(), 0u);
  }
}

TEST(EngineCheck, RegistriesAndCurrentSection) {
  Tavrin doc;
  doc.Init(L"[Main]\r\na=1\r\n[End]\r\nb=2\r\n[Market]\r\nc=3\r\n", L"[]");
  EXPECT_EQ(doc.SectionNames(), (std::map<std::wstring, int>{{L"Main", 1}, {L"Market", 1}}));
  EXPECT_EQ(doc.KeyNames(), (std::map<std::wstring, int>{{L"Maina", 1}, {L"b", 1}, {L"Marketc", 1}}));
  EXPECT_EQ(doc.sSection, L"Market");
  EXPECT_EQ(doc.nVariant, 0u);
}

// Called on its own, the key check judges repeats on the keys the last check accepted, in
// whichever section is current then; a key written since is not one of them.
TEST(EngineCheck, KeyCheckAfterACheck) {
  Tavrin doc;
  doc.Init(L"[Main]\r\na=1\r\n[End]\r\nb=2\r\n[Market]\r\nc=3\r\n[End]\r\n", L"[]");
  doc.SectionOpen(L"Market", L"DEFAULT");
  doc.SetKeyString(L"d", L"4");
  TestSupport::BoxCapture boxes;
  doc.sSection = L"Main";
  EXPECT_FALSE(doc.CheckKey(L"a"));
  EXPECT_TRUE(doc.CheckKey(L"c"));
  doc.sSection = L"Market";
  EXPECT_FALSE(doc.CheckKey(L"c"));
  EXPECT_TRUE(doc.CheckKey(L"d"));
  doc.sSection.clear();
  EXPECT_FALSE(doc.CheckKey(L"b"));
  EXPECT_TRUE(doc.CheckKey(L"a"));
  ASSERT_EQ(boxes.Count(), 3u);
  EXPECT_EQ(boxes[0].text, L"Парсер обнаружил повторное использование имени ключа.\r\nИмя ключа:\r\n\"Main.a\"");
  EXPECT_EQ(boxes[2].text, L"Парсер обнаружил повторное использование имени ключа.\r\nИмя ключа:\r\n\"b\"");
}

TEST(EngineCheck, TagPairChoiceLastsThroughLaterChecks) {
  Tavrin doc;
  doc.Init(L"k=1\r\n", L"[]<>");
  EXPECT_EQ(doc.nVariant, kNone);  // no header line yet
  TestSupport::BoxCapture boxes;
  doc.Init(L"<S>\r\n[T]\r\nk=[1]\r\n", L"[]<>");
  EXPECT_EQ(doc.nVariant, 1u);
  EXPECT_EQ(doc.Text(), L"<S>\r\n// [T]\r\nk=[1]\r\n");
  EXPECT_EQ(doc.Check(false), 1u);
  EXPECT_EQ(doc.nVariant, 1u);
  EXPECT_EQ(doc.Text(), L"<S>\r\n// [T]\r\nk=[1]\r\n");
}

TEST(EngineCheck, FailuresAndPartialState) {
  struct Row {
    const char* name;
    std::wstring input;
    std::wstring message;
    std::wstring partial;
  };
  const Row rows[] = {
      {"first opening", L"k=12\r\nkey=value\r\n/* x\n",
       L"Не согласован первый открывающий комментарий (/*) в позиции 17. Отсутствует к нему закрывающий комментарий (*/).",
       L"k=12\r\nkey=value\r\n/* x\r\n"},
      {"first closing", L"a\nb */ /* c */",
       L"Не согласован первый закрывающий комментарий (*/) в позиции 5. Отсутствует к нему открывающий комментарий (/*).",
       L"a\r\nb */ /* c */\r\n"},
      {"later opening", L"/* a */\r\nk=1\r\n/* b\r\n",
       L"Не согласован открывающий комментарий (/*) в позиции 14. Отсутствует к нему закрывающий комментарий (*/).",
       L"/* a */\r\nk=1\r\n/* b\r\n"},
      {"later closing", L"/* a */\r\nb */\r\n",
       L"Не согласован закрывающий комментарий (*/) в позиции 11. Отсутствует к нему открывающий комментарий (/*).",
       L"/* a */\r\nb */\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Tavrin doc;
    const std::wstring report = Thrown([&] { doc.Init(row.input, L"[]"); });
    EXPECT_TRUE(Has(report, L"\n" + row.message + L"\n")) << std::string(report.begin(), report.end());
    EXPECT_TRUE(Has(report, L"Utils::Tavrin::Check(bool)"));
    EXPECT_TRUE(Has(report, L"utils/Utils.Scrivo.cpp"));
    EXPECT_EQ(doc.Text(), row.partial);
  }
}

TEST(EngineCheck, UnclosedBlockLeavesTheLinesDoneSoFar) {
  // Only a text that was never normalised can hold one: the text an Init keeps when it refuses the
  // tag list.
  Tavrin doc;
  Thrown([&] { doc.Init(L"abc\r\nk=1 \r\n/* open\r\nx=2\r\n", L"[]<"); });
  const std::wstring report = Thrown([&] { doc.Check(true); });
  EXPECT_TRUE(Has(report, L"Отсутствует закрывающий комметарий \"*/\"."));
  EXPECT_EQ(doc.Text(), L"// abc\r\nk=1\r\n/* open\r\nx=2\r\n");
}

TEST(EngineCheck, EmptyTextIsRefused) {
  Tavrin doc;
  doc.Init(L"", L"[]");
  EXPECT_TRUE(Has(Thrown([&] { doc.Check(false); }), L"\nОтсутствует текст.\n"));
  EXPECT_EQ(doc.Check(true), 0u);
}

std::wstring BadOpeningTag(int at) {
  return L"Открывающий тег пары с индексом " + std::to_wstring(at) +
         L" недопустим!\r\nОткрывающий тег не может быть знаком равно, табуляцией, символом конца строки "
         L"(CR или LF) или нулевым символом.";
}

std::wstring BadClosingTag(int at) {
  return L"Закрывающий тег пары с индексом " + std::to_wstring(at) +
         L" недопустим!\r\nЗакрывающий тег не может быть табуляцией, символом конца строки (CR или LF) или "
         L"нулевым символом.";
}

TEST(EngineInit, TagListFailuresKeepTextAndTags) {
  struct Row {
    std::wstring tags;
    std::wstring message;
  };
  const Row rows[] = {
      {L"", L"Параметр \"sSectionTags\" не может быть пустой строкой!\r\nДолжна быть указана хотя бы одна пара тегов!"},
      {L"[]<", L"Количество тегов в параметре \"sSectionTags\" нечётно!\r\nТеги должны быть указаны парами."},
      {L"[] >",
       L"Открывающий тег пары с индексом 2 является пустой строкой, обозначенный пробелом!\r\n"
       L"Открывающий тег не может быть пустой строкой!"},
      // Tags that would make key lines headers, or header lines that the next check cuts.
      {L"=]", BadOpeningTag(0)},
      {L"==\t]", BadOpeningTag(0)},
      {L"[]\t]", BadOpeningTag(2)},
      {L"[]\r]", BadOpeningTag(2)},
      {L"[]\n]", BadOpeningTag(2)},
      {std::wstring(L"[]\0]", 4), BadOpeningTag(2)},
      {L"[\t", BadClosingTag(0)},
      {L"[]<\r", BadClosingTag(2)},
      {L"[]<\n", BadClosingTag(2)},
      {std::wstring(L"[\0", 2), BadClosingTag(0)},
  };
  for (const Row& row : rows) {
    Tavrin doc;
    doc.Init(L"[A]\r\nk=1\r\n", L"[]");
    const std::wstring report = Thrown([&] { doc.Init(L"k=1", row.tags); });
    EXPECT_TRUE(Has(report, L"\n" + row.message + L"\n"));
    EXPECT_TRUE(Has(report, L"Utils::Tavrin::Init("));
    EXPECT_EQ(doc.Text(), L"k=1");  // stored, not checked
    EXPECT_EQ(doc.sTags, row.tags);
    EXPECT_EQ(doc.nVariant, kNone);
    // Nothing of the former document is answered for.
    EXPECT_EQ(doc.Sections(L""), 0u);
    EXPECT_TRUE(doc.KeyNames().empty());
    EXPECT_EQ(doc.sSection, L"");
  }
}

TEST(EngineTags, PairsAndHeaderLines) {
  Tavrin doc;
  EXPECT_EQ(doc.nVariant, 0u);
  EXPECT_TRUE(Has(Thrown([&] { doc.NameSectionFull(L"A"); }),
                  L"Идентификатор варианта обозначения раздела имеет слишком большое значение (0)."));
  doc.Init(L"", L"[]# ");
  EXPECT_EQ(doc.NewLineSectionTag(), L"");
  EXPECT_TRUE(Has(Thrown([&] { doc.NameSectionFull(L"A"); }), L"(18446744073709551615)."));
  EXPECT_EQ(doc.GetTags(1), L"# ");
  EXPECT_TRUE(Has(Thrown([&] { doc.GetTags(2); }),
                  L"Указан слишком большой индекс (2) пары тегов.\r\nИндекс должен быть меньше 2."));
  doc.nVariant = 1;
  EXPECT_EQ(doc.NewLineSectionTag(), L"\r\n#");
  EXPECT_EQ(doc.NameSectionFull(L"A"), L"#A\r\n");
  doc.nVariant = 0;
  EXPECT_EQ(doc.NameSectionFull(L"A"), L"[A]\r\n");
  EXPECT_EQ(doc.CurrentTags(), L"[]");
}

// ---------------------------------------------------------------------------------------------
// Lookup

TEST(EngineLookup, KeyLinesInTheCurrentSection) {
  for (const std::wstring body : {L"Names=1\r\nName=2\r\n", L"Name=2\r\nNames=1\r\n"}) {
    Tavrin doc;
    doc.Init(L"[S]\r\n" + body + L"[End]\r\n", L"[]");
    doc.SectionOpen(L"S", L"DEFAULT");
    EXPECT_EQ(doc.GetKeyString(L"Name"), L"2");
    EXPECT_EQ(doc.GetKeyString(L"Names"), L"1");
  }
  Tavrin doc;
  doc.Init(L"[S]\r\nNames=1\r\n[End]\r\n", L"[]");
  doc.SectionOpen(L"S", L"DEFAULT");
  const std::wstring report = Thrown([&] { doc.GetKeyString(L"Name"); });
  EXPECT_TRUE(Has(report, L"\nПопытка чтения несуществующего ключа: \"Name\".\n"));
  EXPECT_TRUE(Has(report, L"Utils::Tavrin::GetKeyString("));
  EXPECT_FALSE(doc.IsKey(L"Name"));
  EXPECT_TRUE(doc.IsKey(L"Names"));
}

TEST(EngineLookup, Regions) {
  const std::wstring text =
      L"top=0\r\n[Section]\r\nk=section\r\n[End]\r\n[Sect]\r\nk=sect\r\n[Ending]\r\nk=ending\r\n[End]\r\n"
      L"[Inner]\r\ninner=1\r\n[End]\r\nlast=2\r\n[Empty]\r\n[End]\r\n";
  Tavrin doc;
  doc.Init(text, L"[]");
  doc.sSection = L"Sect";
  Tavrin::_COORDLINES r = doc.GetLineCoord(L"k");
  EXPECT_EQ(doc.Text().substr(r.nLineStart, r.nLineLength), L"k=sect");
  EXPECT_EQ(doc.Text().substr(r.nValueStart, r.nValueLength), L"sect");
  EXPECT_EQ(r.nSectionEnd, doc.Text().find(L"[Ending]"));
  doc.sSection = L"Ending";
  EXPECT_EQ(doc.GetKeyString(L"k"), L"ending");
  doc.sSection.clear();
  EXPECT_EQ(doc.GetKeyString(L"top"), L"0");
  EXPECT_EQ(doc.GetKeyString(L"last"), L"2");
  EXPECT_FALSE(doc.IsKey(L"inner"));
  EXPECT_FALSE(doc.IsKey(L"k"));
  EXPECT_EQ(doc.GetLineCoord(L"top").nSectionEnd, kNone);
  doc.sSection = L"Empty";
  r = doc.GetLineCoord(L"x");
  EXPECT_EQ(r.nLineStart, kNone);
  EXPECT_EQ(r.nLineLength, 0u);
  EXPECT_EQ(r.nSectionEnd, doc.Text().rfind(L"[End]"));
  doc.sSection = L"Missing";  // header not in the text: outside every section
  EXPECT_EQ(doc.GetKeyString(L"last"), L"2");
}

TEST(EngineLookup, FirstLineEmptyValueAndNoPair) {
  Tavrin doc;
  doc.Init(L"k=\r\nm=1\r\n", L"[]");
  EXPECT_EQ(doc.nVariant, kNone);
  EXPECT_EQ(doc.GetKeyString(L"k"), L"");
  EXPECT_EQ(doc.GetLineCoord(L"k").nLineStart, 0u);
  doc.Init(L"[A]\r\nk=1\r\n", L"[]");
  doc.sSection = L"A";
  EXPECT_EQ(doc.GetKeyString(L"k"), L"1");
}

TEST(EngineLookup, CommentBlocksAreSkipped) {
  Tavrin doc;
  doc.Init(L"[A]\r\n/* k=hidden\r\n[End]\r\n[B]\r\n*/\r\nk=1\r\n[End]\r\n/*\r\nx=2\r\n*/\r\n", L"[]");
  doc.sSection = L"A";
  EXPECT_EQ(doc.GetKeyString(L"k"), L"1");  // the "[End]" inside the block ends nothing
  doc.sSection = L"B";  // its header stands only inside the block
  EXPECT_FALSE(doc.IsKey(L"k"));
  EXPECT_FALSE(doc.IsKey(L"x"));
}

// A header line that keeps its tab (deleting it would join a comment mark) is refused, so the
// registry, the lookups and the reopened file agree.
TEST(EngineLookup, HeaderKeepingItsTabIsNoSection) {
  Tavrin doc;
  TestSupport::BoxCapture boxes;
  doc.Init(L"t=0\r\n[a*\t/b]\r\nk=1", L"[]");
  EXPECT_EQ(doc.Text(), L"t=0\r\n// [a*\t/b]\r\nk=1\r\n");
  EXPECT_FALSE(doc.IsSection(L"a*/b"));
  EXPECT_EQ(doc.Sections(L""), 0u);
  EXPECT_EQ(doc.sSection, L"");
  EXPECT_EQ(doc.GetKeyString(L"k"), L"1");
  EXPECT_EQ(doc.KeyNames(), (std::map<std::wstring, int>{{L"k", 1}, {L"t", 1}}));
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, L"Utils::Tavrin::CheckSection");
  Tavrin again;
  again.Init(doc.Text(), L"[]");
  EXPECT_EQ(again.Text(), doc.Text());
  EXPECT_EQ(again.KeyNames(), doc.KeyNames());
  EXPECT_EQ(boxes.Count(), 1u);
}

// A key name ends at the first "=" of its line; a section name may hold one.
TEST(EngineLookup, KeyNamesHoldingEqualsOrLineEndsFindNothing) {
  Tavrin doc;
  doc.Init(L"a=b=c\r\n", L"[]");
  EXPECT_EQ(doc.GetKeyString(L"a"), L"b=c");
  EXPECT_FALSE(doc.IsKey(L"a=b"));
  EXPECT_FALSE(doc.IsKey(L"a\r\n"));
  doc.Init(L"[x=y]\r\nk=1\r\n", L"[]");
  EXPECT_EQ(doc.Sections(L""), 1u);
  EXPECT_TRUE(doc.IsSection(L"x=y"));
  doc.SectionOpen(L"x=y", L"DEFAULT");
  EXPECT_EQ(doc.GetKeyString(L"k"), L"1");
  EXPECT_EQ(doc.Text(), L"[x=y]\r\nk=1\r\n");
}

TEST(EngineLookup, EmptyTextAndNoDocument) {
  Tavrin fresh;
  EXPECT_TRUE(Has(Thrown([&] { fresh.IsKey(L"k"); }),
                  L"Идентификатор варианта обозначения раздела имеет слишком большое значение (0)."));
  Tavrin doc;
  doc.Init(L"", L"[]");
  const std::wstring report = Thrown([&] { doc.GetKeyString(L"k"); });
  EXPECT_TRUE(Has(report, L"Количество всех элементов равно нулю."));
  EXPECT_TRUE(Has(report, L"Utils::Tavrin::GetLineCoord("));
}

TEST(EngineLookup, EveryChangeIsSeen) {
  Tavrin doc;
  doc.Init(L"[A]\r\nk=1\r\n[End]\r\n", L"[]");
  doc.sSection = L"A";
  EXPECT_EQ(doc.GetKeyString(L"k"), L"1");
  doc.SetKeyString(L"k", L"2");  // a change of the same length
  EXPECT_EQ(doc.GetKeyString(L"k"), L"2");
  doc.SetTitle(L"t");
  EXPECT_EQ(doc.GetKeyString(L"k"), L"2");
  doc.ClearText();
  EXPECT_TRUE(Has(Thrown([&] { doc.IsKey(L"k"); }), L"Количество всех элементов равно нулю."));
}

// The hash of the text, taken without a copy, follows every change.
TEST(EngineLookup, HashIsThatOfTheText) {
  Tavrin doc;
  doc.Init(L"[A]\r\nk=1\r\n[End]\r\n", L"[]");
  const size_t before = doc.Hash();
  EXPECT_EQ(before, std::hash<std::wstring>{}(doc.Text()));
  doc.SectionOpen(L"A", L"DEFAULT");
  doc.SetKeyString(L"k", L"2");
  EXPECT_EQ(doc.Hash(), std::hash<std::wstring>{}(doc.Text()));
  EXPECT_NE(doc.Hash(), before);
}

TEST(EngineLookup, CountsAndNames) {
  Tavrin doc;
  doc.Init(L"[Main]\r\nMax=1\r\n[End]\r\n[Market]\r\nk=1\r\n[End]\r\n[XMa]\r\nz=1\r\n[End]\r\n[alpha]\r\n[End]\r\n",
           L"[]");
  EXPECT_EQ(doc.Sections(L""), 4u);
  EXPECT_EQ(doc.Sections(L"Ma"), 2u);
  EXPECT_EQ(doc.Keys(L""), 3u);
  EXPECT_EQ(doc.Keys(L"Ma"), 3u);  // MainMax, Marketk, XMaz
  EXPECT_TRUE(doc.IsSection(L"Main"));
  EXPECT_FALSE(doc.IsSection(L"main"));
  EXPECT_EQ(doc.NameSectionByIndex(0), L"Main");
  EXPECT_EQ(doc.NameSectionByIndex(2), L"XMa");
  EXPECT_EQ(doc.NameSectionByIndex(3), L"alpha");
  EXPECT_TRUE(Has(Thrown([&] { doc.NameSectionByIndex(4); }),
                  L"Указан слишком большой индекс (4) раздела.\r\nИндекс раздела должен быть меньше 4."));
  Tavrin none;
  none.Init(L"k=1\r\n", L"[]");
  EXPECT_EQ(none.NameSectionByIndex(0), L"");
}

TEST(EngineLookup, KeysOnAnEmptyRegistry) {
  Tavrin doc;
  doc.Init(L"[A]\r\n// k=1\r\n", L"[]");
  EXPECT_TRUE(Has(Thrown([&] { doc.Keys(L"k"); }), L"Имена ключей отсутствуют.\r\nВозможно парсер не был применён."));
  EXPECT_EQ(doc.Keys(L""), 0u);  // validates the text again
  EXPECT_EQ(doc.Text(), L"[A]\r\n// k=1\r\n");
  doc.ClearText();
  EXPECT_TRUE(Has(Thrown([&] { doc.Keys(L""); }), L"\nОтсутствует текст.\n"));
}

// ---------------------------------------------------------------------------------------------
// Writers

TEST(EngineWrite, FirstSectionOfAnEmptyFile) {
  Tavrin doc;
  doc.Init(L"", L"[]");
  doc.SectionOpen(L"Main", L"DEFAULT");
  EXPECT_EQ(doc.Text(), L"\r\n[Main]\r\n");
  doc.SetKeyString(L"k", L"1");
  EXPECT_EQ(doc.Text(), L"\r\n[Main]\r\nk=1\r\n");
  doc.SectionClose();
  EXPECT_EQ(doc.Text(), L"\r\n[Main]\r\nk=1\r\n[End]\r\n");
  EXPECT_EQ(doc.sSection, L"");
  Tavrin again;
  again.Init(doc.Text(), L"[]");
  EXPECT_EQ(again.Text(), L"[Main]\r\nk=1\r\n[End]\r\n");
  again.SectionOpen(L"Main", L"DEFAULT");
  EXPECT_EQ(again.GetKeyString(L"k"), L"1");
}

TEST(EngineWrite, Sequences) {
  struct Row {
    const char* name;
    std::wstring start;
    std::function<void(Tavrin&)> calls;
    std::wstring final;
    std::wstring tags = L"[]";
  };
  const Row rows[] = {
      {"replace in place", L"[A]\r\na=1\r\nk=1\r\nz=1\r\n[End]\r\n",
       [](Tavrin& d) {
         d.SectionOpen(L"A", L"DEFAULT");
         d.SetKeyString(L"k", L"22");
       },
       L"[A]\r\na=1\r\nk=22\r\nz=1\r\n[End]\r\n"},
      {"new key between header and End", L"[A]\r\n[End]\r\n[B]\r\n[End]\r\n",
       [](Tavrin& d) {
         d.SectionOpen(L"A", L"DEFAULT");
         d.SetKeyString(L"k", L"1");
       },
       L"[A]\r\nk=1\r\n[End]\r\n[B]\r\n[End]\r\n"},
      {"no section current: after the last End", L"[A]\r\nx=1\r\n[End]\r\n",
       [](Tavrin& d) { d.SetKeyString(L"k", L"1"); }, L"[A]\r\nx=1\r\n[End]\r\nk=1\r\n"},
      {"last section without End", L"[A]\r\nx=1\r\n",
       [](Tavrin& d) { d.SetKeyString(L"k", L"1"); }, L"[A]\r\nx=1\r\nk=1\r\n"},
      {"open an existing section", L"[A]\r\n[End]\r\n[B]\r\n[End]\r\n",
       [](Tavrin& d) { d.SectionOpen(L"A", L"DEFAULT"); }, L"[A]\r\n[End]\r\n[B]\r\n[End]\r\n"},
      {"open a new section", L"[A]\r\n[End]\r\n",
       [](Tavrin& d) { d.SectionOpen(L"B", L"DEFAULT"); }, L"[A]\r\n[End]\r\n[B]\r\n"},
      {"close before another header", L"[A]\r\nx=1\r\n[B]\r\n[End]\r\n",
       [](Tavrin& d) {
         d.SectionOpen(L"A", L"DEFAULT");
         d.SectionClose();
       },
       L"[A]\r\nx=1\r\n[B]\r\n[End]\r\n"},
      {"comments", L"k=1\r\n",
       [](Tavrin& d) {
         d.SectionOpen(L"A", L"DEFAULT");
         d.SetComment(L"one line");
         d.SetComment(L"two\r\nlines");
       },
       L"k=1\r\n[A]\r\n// one line\r\n/* two\r\nlines */\r\n"},
      {"title replaced", L"// old\r\nk=1\r\n", [](Tavrin& d) { d.SetTitle(L"new"); }, L"// new\r\nk=1\r\n"},
      {"title inserted", L"k=1\r\n", [](Tavrin& d) { d.SetTitle(L""); }, L"// \r\nk=1\r\n"},
      {"a pair of the list chosen while none is in use", L"k=1\r\n",
       [](Tavrin& d) {
         d.SectionOpen(L"S", L"<>");
         EXPECT_EQ(d.sTags, L"[]<>");
         EXPECT_EQ(d.nVariant, 1u);
       },
       L"k=1\r\n<S>\r\n", L"[]<>"},
      {"given pair ignored while one is in use", L"[A]\r\n[End]\r\n",
       [](Tavrin& d) { d.SectionOpen(L"B", L"<>"); }, L"[A]\r\n[End]\r\n[B]\r\n"},
      {"DEFAULT keeps the pair in use", L"<A>\r\nx=1\r\n<End>\r\n",
       [](Tavrin& d) {
         d.SectionOpen(L"B", L"DEFAULT");
         d.SetKeyString(L"k", L"1");
         d.SectionClose();
       },
       L"<A>\r\nx=1\r\n<End>\r\n<B>\r\nk=1\r\n<End>\r\n", L"[]<>"},
      {"key outside after a section left open", L"[A]\r\n[End]\r\n[B]\r\nk=1\r\n[End]\r\n",
       [](Tavrin& d) {
         d.SectionOpen(L"C", L"DEFAULT");
         d.SectionOpen(L"B", L"DEFAULT");
         d.SectionClose();
         d.SetKeyString(L"x", L"1");
       },
       L"[A]\r\n[End]\r\n[B]\r\nk=1\r\n[End]\r\n[C]\r\n[End]\r\nx=1\r\n"},
      {"no write inside a comment block", L"[A]\r\n/*\r\n[End]\r\n*/\r\nx=1\r\n[End]\r\n",
       [](Tavrin& d) {
         d.SectionOpen(L"A", L"DEFAULT");
         d.SetKeyString(L"k", L"1");
       },
       L"[A]\r\n/*\r\n[End]\r\n*/\r\nx=1\r\nk=1\r\n[End]\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Tavrin doc;
    doc.Init(row.start, row.tags);
    row.calls(doc);
    EXPECT_EQ(doc.Text(), row.final);
  }
}

TEST(EngineWrite, PartFailures) {
  Tavrin fresh;  // no document: empty tag list, pair 0
  EXPECT_TRUE(Has(Thrown([&] { fresh.SetKeyString(L"k", L"1"); }),
                  L"\nИдентификатор варианта обозначения раздела имеет слишком большое значение (0).\n"));
  EXPECT_EQ(fresh.Text(), L"\r\n");
  EXPECT_TRUE(Has(Thrown([&] { fresh.SectionOpen(L"A", L"DEFAULT"); }), L"значение (0)."));
  fresh.SetTitle(L"t");
  fresh.SetComment(L"c");
  EXPECT_EQ(fresh.Text(), L"// t\r\n\r\n// c\r\n");

  Tavrin doc;
  doc.Init(L"", L"[]");  // an empty text: a failing writer still gives it its line end
  EXPECT_TRUE(Has(Thrown([&] { doc.SectionOpen(L"", L"DEFAULT"); }), L"\nОтсутствует имя раздела.\n"));
  EXPECT_EQ(doc.Text(), L"\r\n");
  EXPECT_TRUE(Has(Thrown([&] { doc.SectionOpen(L"A", L"[]x"); }),
                  L"Количество тегов в параметре \"sSectionTags\" не равно двум!\r\nДолжна быть указано строго одна "
                  L"пара тегов."));
  EXPECT_TRUE(Has(Thrown([&] { doc.SectionOpen(L"A", L" ]"); }),
                  L"Открывающий тег пары с индексом 0 является пустой строкой, обозначенный пробелом!"));
  const std::wstring report = Thrown([&] { doc.SetComment(L""); });
  EXPECT_TRUE(Has(report, L"\nОтсутствует текст комметариев.\r\nПоставте хотя бы один символ.\n"));
  EXPECT_TRUE(Has(report, L"Utils::Tavrin::SetComment("));
  EXPECT_EQ(doc.Text(), L"\r\n");
  EXPECT_EQ(doc.nVariant, kNone);
}

// A write that the next check would refuse or cut is refused, and the text stays as it was.
TEST(EngineWrite, RefusedWritesChangeNothing) {
  struct Row {
    const char* name;
    std::function<void(Tavrin&)> call;
    std::wstring message;
    std::wstring start = L"#A\r\nk=1\r\n";
    std::wstring section = L"A";
  };
  const std::wstring ident = L"\r\nИмя ключа:\r\n\"A.";
  const Row rows[] = {
      {"key with LF", [](Tavrin& d) { d.SetKeyString(L"a\nb", L"1"); }, L"Имя ключа содержит символ конца строки"},
      {"key with tab", [](Tavrin& d) { d.SetKeyString(L"a\tb", L"1"); }, L"Имя ключа содержит символ табуляции."},
      {"empty key", [](Tavrin& d) { d.SetKeyString(L"", L"1"); }, L"Парсер не обнаружил имени ключа."},
      {"key with a space", [](Tavrin& d) { d.SetKeyString(L"a b", L"1"); },
       L"Парсер обнаружил в имени ключа разделители слов." + ident + L"a b\""},
      {"key with equals", [](Tavrin& d) { d.SetKeyString(L"a=b", L"1"); },
       L"Парсер обнаружил в имени ключа математические знаки." + ident + L"a=b\""},
      {"reserved key", [](Tavrin& d) { d.SetKeyString(L"Endpoint", L"1"); }, L"зарезервированное слово \"End\"."},
      {"key with the tag", [](Tavrin& d) { d.SetKeyString(L"_#", L"1"); },
       L"Имя ключа содержит открывающий тег раздела (#)."},
      {"value with CR", [](Tavrin& d) { d.SetKeyString(L"k", L"1\r2"); }, L"Значение ключа содержит символ конца строки"},
      {"value with CR LF", [](Tavrin& d) { d.SetKeyString(L"k", L"1\r\nx=2"); }, L"символ конца строки"},
      {"value with NUL", [](Tavrin& d) { d.SetKeyString(L"k", std::wstring(L"1\0" L"2", 3)); }, L"нулевой символ"},
      {"value with //", [](Tavrin& d) { d.SetKeyString(L"k", L"a//b"); }, L"Значение ключа содержит знак комментария"},
      {"value with /*", [](Tavrin& d) { d.SetKeyString(L"k", L"a/*b"); }, L"знак комментария"},
      {"value with */", [](Tavrin& d) { d.SetKeyString(L"k", L"a*/b"); }, L"знак комментария"},
      {"value with the tag", [](Tavrin& d) { d.SetKeyString(L"k", L"#1"); },
       L"Значение ключа содержит открывающий тег раздела (#)."},
      {"value with a quote", [](Tavrin& d) { d.SetKeyString(L"k", L"\"q\""); },
       L"Парсер обнаружил в значении ключа символы несоответствующие принятым правилам.\r\nЗначение ключа:\r\n\"\"q\"\""},
      {"section with LF", [](Tavrin& d) { d.SectionOpen(L"a\nb", L"DEFAULT"); }, L"Имя раздела содержит символ конца строки"},
      {"section with tab", [](Tavrin& d) { d.SectionOpen(L"a\tb", L"DEFAULT"); }, L"символ табуляции"},
      {"section with //", [](Tavrin& d) { d.SectionOpen(L"a//b", L"DEFAULT"); }, L"знак комментария"},
      {"section End", [](Tavrin& d) { d.SectionOpen(L"End", L"DEFAULT"); }, L"зарезервировано"},
      {"section with the tag", [](Tavrin& d) { d.SectionOpen(L"a#b", L"DEFAULT"); },
       L"Имя раздела содержит открывающий тег раздела (#)."},
      {"section ending in a space without closing tag", [](Tavrin& d) { d.SectionOpen(L"B ", L"DEFAULT"); },
       L"оканчивается пробелом"},
      {"comment with */", [](Tavrin& d) { d.SetComment(L"a */ b"); }, L"знак конца комментария"},
      {"block comment with */", [](Tavrin& d) { d.SetComment(L"a\r\n*/ b"); }, L"знак конца комментария"},
      {"line comment with /*", [](Tavrin& d) { d.SetComment(L"a /* b"); }, L"знак начала комментария"},
      {"line comment with LF", [](Tavrin& d) { d.SetComment(L"a\nk=1"); }, L"символ конца строки"},
      {"title with LF", [](Tavrin& d) { d.SetTitle(L"a\nk=1"); }, L"Заголовок содержит символ конца строки"},
      {"title with /*", [](Tavrin& d) { d.SetTitle(L"a /* b"); }, L"Заголовок содержит знак комментария"},
      {"title over a first line holding a paired mark", [](Tavrin& d) { d.SetTitle(L"T"); },
       L"Первая строка содержит знак комментария, парный другому", L"// t /* x\r\n#A\r\n// */\r\nk=1\r\n"},
      {"key line holding a paired mark", [](Tavrin& d) { d.SetKeyString(L"k", L"2"); },
       L"Строка ключа содержит знак комментария, парный другому", L"k=1 /* x\r\n// */\r\n#A\r\nk=1\r\n", L""},
      {"title over a first line that would be split", [](Tavrin& d) { d.SetTitle(L"T"); },
       L"Заголовок не может быть вставлен",
       // a header named "A x//y" is fine as the first line only
       L"#A x//y\r\nk=1\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Tavrin doc;
    doc.Init(row.start, L"# ");
    doc.sSection = row.section;
    TestSupport::BoxCapture boxes;
    ExpectRefused(doc, [&] { row.call(doc); }, row.message);
    ExpectRefused(doc, [&] { row.call(doc); }, L"Utils::Tavrin::");
    EXPECT_EQ(boxes.Count(), 0u);
    // On an empty text as well, the refusal comes before the text gets its line end.
    if (row.start == Row{}.start) {
      doc.ClearText();
      doc.sSection = row.section;
      ExpectRefused(doc, [&] { row.call(doc); }, row.message);
    }
  }
}

// Another pair's opening tag in a key or section name matters only where the line would choose
// the pair; a header line whose tags form a comment mark with the name is refused.
TEST(EngineWrite, TagsInNamesAndHeaderMarks) {
  struct Row {
    const char* name;
    std::wstring start;
    std::wstring tags;
    std::function<void(Tavrin&)> setup;
    std::function<void(Tavrin&)> call;
    std::wstring message;  // empty: the call succeeds
    std::wstring final;
    std::function<void(Tavrin&)> readBack = [](Tavrin&) {};
  };
  auto none = [](Tavrin&) {};
  const Row rows[] = {
      {"key with another pair's tag inside a section", L"[A]\r\n[End]\r\n", L"[]x ",
       [](Tavrin& d) { d.SectionOpen(L"A", L"DEFAULT"); }, [](Tavrin& d) { d.SetKeyString(L"ax", L"1"); }, L"",
       L"[A]\r\nax=1\r\n[End]\r\n",
       [](Tavrin& d) {
         d.SectionOpen(L"A", L"DEFAULT");
         EXPECT_EQ(d.GetKeyString(L"ax"), L"1");
       }},
      {"key with another pair's tag after the last End", L"[A]\r\n", L"[]x ", [](Tavrin& d) { d.sSection.clear(); },
       [](Tavrin& d) { d.SetKeyString(L"ax", L"1"); }, L"", L"[A]\r\n[End]\r\nax=1\r\n",
       [](Tavrin& d) { EXPECT_EQ(d.GetKeyString(L"ax"), L"1"); }},
      {"key with another pair's tag where no header stands", L"k=1\r\n", L"[]x ",
       [](Tavrin& d) { d.nVariant = 0; }, [](Tavrin& d) { d.SetKeyString(L"ax", L"1"); },
       L"Имя ключа содержит открывающий тег раздела (x).", L"k=1\r\n"},
      {"key with a tag while no pair is in use", L"k=1\r\n", L"[]x ", none,
       [](Tavrin& d) { d.SetKeyString(L"ax", L"1"); }, L"Имя ключа содержит открывающий тег раздела (x).",
       L"k=1\r\n"},
      {"section with another pair's tag after the first header", L"[A]\r\n[End]\r\n", L"<>[]", none,
       [](Tavrin& d) { d.SectionOpen(L"a<b", L"DEFAULT"); }, L"", L"[A]\r\n[End]\r\n[a<b]\r\n",
       [](Tavrin& d) { EXPECT_TRUE(d.IsSection(L"a<b")); }},
      {"section with another pair's tag as the first header", L"k=1\r\n", L"<>[]", none,
       [](Tavrin& d) { d.SectionOpen(L"a<b", L"[]"); }, L"Имя раздела содержит открывающий тег раздела (<).",
       L"k=1\r\n"},
      {"opening tag '/' and a name beginning with '*'", L"k=1\r\n", L"/]", none,
       [](Tavrin& d) { d.SectionOpen(L"*a", L"DEFAULT"); }, L"Строка раздела вместе с тегами содержит знак комментария",
       L"k=1\r\n"},
      {"opening tag '*' and a name beginning with '/'", L"k=1\r\n", L"*]", none,
       [](Tavrin& d) { d.SectionOpen(L"/x", L"DEFAULT"); }, L"Строка раздела вместе с тегами содержит знак комментария",
       L"k=1\r\n"},
      {"closing tag '/' and a name ending with '*'", L"k=1\r\n", L"[/", none,
       [](Tavrin& d) { d.SectionOpen(L"a*", L"DEFAULT"); }, L"Строка раздела вместе с тегами содержит знак комментария",
       L"k=1\r\n"},
      {"opening tag '/' without closing tag and a name beginning with '/'", L"k=1\r\n", L"[]/ ", none,
       [](Tavrin& d) { d.SectionOpen(L"/a", L"/ "); }, L"Строка раздела вместе с тегами содержит знак комментария",
       L"k=1\r\n"},
      {"opening tag '/' and a plain name", L"k=1\r\n", L"/]", none,
       [](Tavrin& d) {
         d.SectionOpen(L"a*", L"DEFAULT");
         d.SetKeyString(L"x", L"2");
         d.SectionClose();
       },
       L"", L"k=1\r\n/a*]\r\nx=2\r\n/End]\r\n",
       [](Tavrin& d) {
         EXPECT_TRUE(d.IsSection(L"a*"));
         d.SectionOpen(L"a*", L"DEFAULT");
         EXPECT_EQ(d.GetKeyString(L"x"), L"2");
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestSupport::BoxCapture boxes;
    Tavrin doc;
    doc.Init(row.start, row.tags);
    row.setup(doc);
    const std::wstring section = doc.sSection;
    if (row.message.empty()) {
      row.call(doc);
      EXPECT_EQ(doc.Text(), row.final);
      Tavrin again;
      again.Init(doc.Text(), row.tags);
      EXPECT_EQ(again.Text(), row.final);
      row.readBack(again);
    } else {
      const std::wstring report = Thrown([&] { row.call(doc); });
      EXPECT_TRUE(Has(report, row.message)) << std::string(report.begin(), report.end());
      EXPECT_EQ(doc.Text(), row.final);
      EXPECT_EQ(doc.sSection, section);
    }
    EXPECT_EQ(boxes.Count(), 0u);
  }
}

// Values at the edges of the writer's one-pass value check: accepted ones read back after the
// document is opened again, refused ones give the message of the first refusal that applies.
TEST(EngineWrite, ValueCheckEdges) {
  const std::wstring big(300000, L'7');
  const struct {
    const char* name;
    std::wstring value;
    std::wstring message;  // empty: accepted
  } rows[] = {
      {"single slash and star", L"a/b*c", L""},
      {"slash at the end", L"1/", L""},
      {"star at the end", L"1*", L""},
      {"star then slash apart", L"* /", L""},
      {"slash then star at the end", L"1/*", L"Значение ключа содержит знак комментария"},
      {"star slash at the start", L"*/1", L"Значение ключа содержит знак комментария"},
      {"tabs at the ends", L"\t1,2\t", L"пробелом или табуляцией"},
      {"a space at the end of a plain value", L"1,2 ", L"пробелом или табуляцией"},
      {"spaces inside", L"1, 2", L""},
      {"tab inside", L"1\t2", L"Парсер обнаружил в значении ключа символы несоответствующие"},
      {"underscore", L"a_b", L""},
      {"line end before a mark", L"a//\nb", L"символ конца строки"},
      {"NUL before a disallowed character", std::wstring(L"\"\0", 2), L"нулевой символ"},
      {"mark before the tag in use", L"[//", L"знак комментария"},
      {"tag in use before a disallowed character", L"\"[", L"открывающий тег раздела ([)"},
      {"another pair's tag inside a section", L"<1>", L""},
      {"long value", big + L"/" + big, L""},
      {"long value, disallowed character last", big + L"α", L"несоответствующие принятым правилам"},
      {"long value, mark last", big + L"*/", L"знак комментария"},
      {"long value, tag last", big + L"[", L"открывающий тег раздела ([)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TestSupport::BoxCapture boxes;
    Tavrin doc;
    doc.Init(L"[A]\r\nk=0\r\n[End]\r\n", L"[]<>");
    doc.SectionOpen(L"A", L"DEFAULT");
    const std::wstring text = doc.Text();
    if (row.message.empty()) {
      doc.SetKeyString(L"k", row.value);
      doc.SetKeyString(L"n", row.value);
      Tavrin again;
      again.Init(doc.Text(), L"[]<>");
      EXPECT_EQ(again.Text(), doc.Text());
      again.SectionOpen(L"A", L"DEFAULT");
      EXPECT_EQ(again.GetKeyString(L"k"), row.value);
      EXPECT_EQ(again.GetKeyString(L"n"), row.value);
      EXPECT_EQ(doc.Text(), L"[A]\r\nk=" + row.value + L"\r\nn=" + row.value + L"\r\n[End]\r\n");
    } else {
      const std::wstring report = Thrown([&] { doc.SetKeyString(L"k", row.value); });
      EXPECT_TRUE(Has(report, row.message)) << std::string(report.begin(), report.end());
      EXPECT_EQ(doc.Text(), text);
    }
    EXPECT_EQ(boxes.Count(), 0u);
  }
}

TEST(EngineWrite, AcceptedWritesReadBack) {
  Tavrin doc;
  doc.Init(L"", L"[]");
  doc.SectionOpen(L"A b", L"DEFAULT");
  const std::vector<std::pair<std::wstring, std::wstring>> keys = {
      {L"a_b#c", L"1"}, {L"TimeEnd", L"-12.5"}, {L"hex", L"0x1F"}, {L"words", L"Привет, мир!"},
      {L"price", L"€100 $5"}, {L"list", L"1,2;3|4"}, {L"empty", L""}, {L"eq", L"a=b"}, {L"k", L"]x"},
      {L"inner", L"a  b\\c"}};
  for (const auto& kv : keys) doc.SetKeyString(kv.first, kv.second);
  doc.SectionClose();
  doc.SetTitle(L"title // with slashes");
  doc.SetComment(L"note / with a slash");
  TestSupport::BoxCapture boxes;
  Tavrin again;
  again.Init(doc.Text(), L"[]");
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_EQ(again.Keys(L""), keys.size());
  again.SectionOpen(L"A b", L"DEFAULT");
  for (const auto& kv : keys) EXPECT_EQ(again.GetKeyString(kv.first), kv.second);
}

// Many keys in many sections, written, checked, read back.
TEST(EngineWrite, GeneratedRoundTrip) {
  std::mt19937 rng(12345);
  const std::vector<std::wstring> values = {L"0", L"-1", L"3.25", L"0x7FFF", L"017", L"abc", L"Слово", L"a b c",
                                            L"1,2,3", L"1;2|3", L"x=y", L"(1)", L"100%", L"€", L""};
  Tavrin doc;
  doc.Init(L"", L"[]");
  std::vector<std::pair<std::wstring, std::vector<std::pair<std::wstring, std::wstring>>>> expected;
  expected.push_back({L"", {}});
  for (int s = 0; s < 60; ++s) {
    const std::wstring section = L"Section" + std::to_wstring(s);
    doc.SectionOpen(section, L"DEFAULT");
    expected.push_back({section, {}});
    for (int k = 0; k < 25; ++k) {
      const std::wstring key = L"key_" + std::to_wstring(rng() % 40);
      const std::wstring value = values[rng() % values.size()] + std::to_wstring(k);
      doc.SetKeyString(key, value);
      bool replaced = false;
      for (auto& kv : expected.back().second)
        if (kv.first == key) {
          kv.second = value;
          replaced = true;
        }
      if (!replaced) expected.back().second.push_back({key, value});
    }
    if (s % 7 == 0) doc.SetComment(L"after section " + std::to_wstring(s));
    if (s % 3 != 0) doc.SectionClose();  // others are left open; the next header ends them
    if (s % 5 == 0) {
      doc.SectionClose();
      const std::wstring key = L"outside" + std::to_wstring(s);
      doc.SetKeyString(key, L"o" + std::to_wstring(s));
      expected.front().second.push_back({key, L"o" + std::to_wstring(s)});
    }
  }
  TestSupport::BoxCapture boxes;
  Tavrin again;
  again.Init(doc.Text(), L"[]");
  EXPECT_EQ(boxes.Count(), 0u);
  size_t total = 0;
  for (const auto& section : expected) {
    if (section.first.empty())
      again.SectionClose();
    else
      again.SectionOpen(section.first, L"DEFAULT");
    for (const auto& kv : section.second) EXPECT_EQ(again.GetKeyString(kv.first), kv.second) << kv.first;
    total += section.second.size();
    again.SectionClose();
  }
  EXPECT_EQ(again.Keys(L""), total);
  const std::wstring once = again.Text();
  EXPECT_EQ(again.Check(false), total);
  EXPECT_EQ(again.Text(), once);
}


// ---------------------------------------------------------------------------------------------
// Round trips and answers: a write is read back as written after the document is opened again with
// the caller's own tag list, or it is refused with a report and changes nothing; counts, lists and
// lookups answer from one parse of the text, right after every write.

// A comment is appended from line 2 on, where the next check splits lines at comment marks and drops
// the blanks that begin a line: what it would change is refused.
TEST(EngineRoundTrip, CommentsTheNextOpenWouldChangeAreRefused) {
  const struct {
    const char* name;
    std::wstring text;
    std::wstring message;
  } rows[] = {
      {"a one-line comment holding //", L"see http://x", L"знак комментария"},
      {"an indented line of a block", L"a\r\n  b", L"начинается с пробела или табуляции"},
      {"a line of a block beginning with a tab", L"a\r\n\tb", L"начинается с пробела или табуляции"},
      {"// inside a later line of a block", L"a\r\nb // c", L"не в начале строки"},
      {"/* inside a later line of a block", L"a\r\nb /* c", L"не в начале строки"},
      {"// on the first line of a block", L"a // b\r\nc", L"не в начале строки"},
      {"// beginning the first line of a block", L"//a\r\nc", L"не в начале строки"},
      {"a block ending in a line break", L"a\r\n", L"оканчивается"},
      {"a lone LF in a block", L"a\r\nb\nc", L"одиночный символ конца строки"},
      {"a lone CR in a block", L"a\r\nb\rc", L"одиночный символ конца строки"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Tavrin doc;
    doc.Init(L"k=1\r\n", L"[]");
    ExpectRefused(doc, [&] { doc.SetComment(row.text); }, row.message);
  }
}

TEST(EngineRoundTrip, WritesReopenAsWrittenOrAreRefused) {
  struct Row {
    const char* name;
    std::wstring tags;
    std::wstring start;
    std::function<void(Tavrin&)> steps;  // calls and what they answer
  };
  const Row rows[] = {
      {"comment: blocks and lines that reopen as written", L"[]", L"k=1\r\n",
       [](Tavrin& d) {
         d.SetComment(L"a\r\n//b\r\n/* c\r\n\r\nd");
         d.SetComment(L"x/y*z  ");
         d.SetComment(L"  indented");
         d.SetTitle(L"title // with /slashes/");
         EXPECT_EQ(d.Text(), L"// title // with /slashes/\r\nk=1\r\n/* a\r\n//b\r\n/* c\r\n\r\nd */\r\n// x/y*z  \r\n"
                              L"//   indented\r\n");
       }},
      {"value: blanks or tabs at either end", L"[]", L"[A]\r\n",
       [](Tavrin& d) {
         d.SectionOpen(L"A", L"DEFAULT");
         ExpectRefused(d, [&] { d.SetKeyString(L"k", L"  v \t"); }, L"пробелом или табуляцией");
         ExpectRefused(d, [&] { d.SetKeyString(L"k", L" v"); }, L"пробелом или табуляцией");
         ExpectRefused(d, [&] { d.SetKeyString(L"k", L"v\t"); }, L"пробелом или табуляцией");
         ExpectRefused(d, [&] { d.SetKeyString(L"k", L" "); }, L"пробелом или табуляцией");
         ExpectRefused(d, [&] { MT::Values::SetKeyVector(d, L"k", {L" a", L"b"}); }, L"пробелом или табуляцией");
         ExpectRefused(d, [&] { MT::Values::SetKeyVector(d, L"k", {L"a", L"b\t"}); }, L"пробелом или табуляцией");
         MT::Values::SetKeyVector(d, L"k", {L"a ", L" b"});
         EXPECT_EQ(d.GetKeyString(L"k"), L"a , b");
       }},
      {"tags: a pair whose opening tag is = or a blank, or whose closing tag breaks the line", L"[]", L"k=1\r\n",
       [](Tavrin& d) {
         ExpectRefused(d, [&] { d.SectionOpen(L"A", L"=]"); }, L"недопустим");
         ExpectRefused(d, [&] { d.SectionOpen(L"A", L"\t]"); }, L"недопустим");
         ExpectRefused(d, [&] { d.SectionOpen(L"A", L"\r]"); }, L"недопустим");
         ExpectRefused(d, [&] { d.SectionOpen(L"A", std::wstring(L"\0]", 2)); }, L"недопустим");
         ExpectRefused(d, [&] { d.SectionOpen(L"A", L"[\t"); }, L"недопустим");
         ExpectRefused(d, [&] { d.SectionOpen(L"A", L"[\n"); }, L"недопустим");
       }},
      {"tags: a pair that is not in the caller's tag list", L"[]<>", L"k=1\r\n",
       [](Tavrin& d) {
         ExpectRefused(d, [&] { d.SectionOpen(L"S", L"_ "); }, L"отсутствует в списке тегов");
         // Nor is a pair made of the closing tag of one pair and the opening tag of the next.
         ExpectRefused(d, [&] { d.SectionOpen(L"S", L"]<"); }, L"отсутствует в списке тегов");
       }},
      {"parse: a header line that its opening tag ends", L"[]", L"[A]\r\nx=1\r\nz=q[\r\ny=2\r\n",
       [](Tavrin& d) {
         EXPECT_EQ(d.Sections(L""), 2u);
         EXPECT_EQ(d.NameSectionByIndex(0), L"=q");
         EXPECT_TRUE(d.IsSection(L"=q"));
         EXPECT_EQ(d.Keys(L"y"), 1u);
         d.SectionOpen(L"A", L"DEFAULT");
         EXPECT_FALSE(d.IsKey(L"y"));
         EXPECT_EQ(d.GetKeyString(L"x"), L"1");
         const std::wstring text = d.Text();
         d.SectionOpen(L"=q", L"DEFAULT");
         EXPECT_EQ(d.Text(), text);
         EXPECT_EQ(d.GetKeyString(L"y"), L"2");
         d.SetKeyString(L"w", L"3");
         EXPECT_EQ(d.Text(), L"[A]\r\nx=1\r\nz=q[\r\ny=2\r\nw=3\r\n");
         EXPECT_EQ(d.Keys(L"=q"), 2u);
       }},
      {"parse: a header line without its closing tag", L"[]", L"[ab=\r\nk=1\r\n",
       [](Tavrin& d) {
         EXPECT_TRUE(d.IsSection(L"ab"));
         d.SectionOpen(L"ab", L"DEFAULT");
         EXPECT_EQ(d.Text(), L"[ab=\r\nk=1\r\n");
         EXPECT_EQ(d.GetKeyString(L"k"), L"1");
         d.SectionClose();
         EXPECT_EQ(d.Text(), L"[ab=\r\nk=1\r\n[End]\r\n");
       }},
      {"parse: a section whose name no writer would write", L"[]", L"[a//b]\r\nk=1\r\n",
       [](Tavrin& d) {
         EXPECT_TRUE(d.IsSection(L"a//b"));  // on line 1, where no comment mark splits the line
         d.SectionOpen(L"a//b", L"DEFAULT");
         EXPECT_EQ(d.GetKeyString(L"k"), L"1");
         d.SetKeyString(L"m", L"2");
         EXPECT_EQ(d.Text(), L"[a//b]\r\nk=1\r\nm=2\r\n");
         ExpectRefused(d, [&] { d.SectionOpen(L"c//d", L"DEFAULT"); }, L"знак комментария");
       }},
      {"parse: one joined name for two keys", L"[]", L"[AB]\r\nC=1\r\n[End]\r\n[A]\r\nBC=2\r\n[End]\r\n",
       [](Tavrin& d) {
         EXPECT_EQ(d.Keys(L""), 2u);
         EXPECT_EQ(d.Keys(L"ABC"), 2u);
       }},
      {"check: a refused line registers no key", L"[]", L"[A]\r\nk=\"x\"\r\nk=1\r\n",
       [](Tavrin& d) {
         EXPECT_EQ(d.Text(), L"[A]\r\n// k=\"x\"\r\nk=1\r\n");
         EXPECT_EQ(d.Keys(L""), 1u);
         d.SectionOpen(L"A", L"DEFAULT");
         EXPECT_EQ(d.GetKeyString(L"k"), L"1");
       }},
      {"writers: answers follow every write", L"[]", L"",
       [](Tavrin& d) {
         d.SectionOpen(L"A", L"DEFAULT");
         EXPECT_TRUE(d.IsSection(L"A"));
         EXPECT_EQ(d.Sections(L""), 1u);
         EXPECT_EQ(d.NameSectionByIndex(0), L"A");
         d.SetKeyString(L"k", L"1");
         EXPECT_EQ(d.Keys(L""), 1u);
         EXPECT_EQ(d.Keys(L"Ak"), 1u);
         d.SectionClose();
         d.SetKeyString(L"m", L"2");
         EXPECT_EQ(d.Keys(L""), 2u);
         EXPECT_EQ(d.Keys(L"m"), 1u);
         d.SectionOpen(L"B", L"DEFAULT");
         EXPECT_EQ(d.NameSectionByIndex(1), L"B");
         d.ClearText();
         EXPECT_EQ(d.Sections(L""), 0u);
         EXPECT_FALSE(d.IsSection(L"A"));
       }},
      {"lookup: comment lines hold no key", L"[]", L"b=1\r\n// a=5\r\n//c=6\r\n",
       [](Tavrin& d) {
         EXPECT_FALSE(d.IsKey(L"// a"));
         EXPECT_FALSE(d.IsKey(L"//c"));
         EXPECT_TRUE(Has(Thrown([&] { d.GetKeyString(L"// a"); }), L"Попытка чтения несуществующего ключа"));
         ExpectRefused(d, [&] { d.SetKeyString(L"//c", L"1"); }, L"знаки пунктуации");
         ExpectRefused(d, [&] { d.SetKeyString(L"/*c", L"1"); }, L"символы типографики");
       }},
      {"NUL: in every text a writer is given", L"[]", L"k=1\r\n",
       [](Tavrin& d) {
         ExpectRefused(d, [&] { d.SectionOpen(std::wstring(L"A\0B", 3), L"DEFAULT"); }, L"нулевой символ");
         ExpectRefused(d, [&] { d.SetKeyString(std::wstring(L"k\0x", 3), L"v"); }, L"нулевой символ");
         ExpectRefused(d, [&] { d.SetComment(std::wstring(L"a\0b", 3)); }, L"нулевой символ");
         ExpectRefused(d, [&] { d.SetComment(std::wstring(L"a\r\n\0b", 5)); }, L"нулевой символ");
         ExpectRefused(d, [&] { d.SetTitle(std::wstring(L"a\0b", 3)); }, L"нулевой символ");
       }},
      {"NUL: a key that is one NUL in an empty document", L"[]", L"",
       [](Tavrin& d) { ExpectRefused(d, [&] { d.SetKeyString(std::wstring(1, L'\0'), L"v"); }, L"нулевой символ"); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestSupport::BoxCapture quiet;  // the start texts of the check rows show their boxes
    Tavrin doc;
    try {
      doc.Init(row.start, row.tags);
      row.steps(doc);
    } catch (const std::wstring& report) {
      ADD_FAILURE() << "unexpected report: " << std::string(report.begin(), report.end());
      continue;
    }
    // Opened again with the caller's tag list: the same text, the same names, no box.
    TestSupport::BoxCapture boxes;
    Tavrin again;
    again.Init(doc.Text(), row.tags);
    EXPECT_EQ(again.Text(), AsReopened(doc.Text()));
    EXPECT_EQ(again.SectionNames(), doc.SectionNames());
    EXPECT_EQ(again.KeyNames(), doc.KeyNames());
    EXPECT_EQ(boxes.Count(), 0u);
  }
}

// Only the engine's own members change its text, so the lookup index sees every change.
template <class T, class = void>
struct ExposesText : std::false_type {};
template <class T>
struct ExposesText<T, std::void_t<decltype(std::declval<T&>().sText)>> : std::true_type {};

TEST(EngineRoundTrip, TextIsTheEnginesOwn) { EXPECT_FALSE(ExposesText<Tavrin>::value); }

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------------
// The check against a literal model: the steps applied in place, one after the other, with the
// engine's own line checks. Random texts full of line ends, comment marks, tags and blanks.

struct ModelFailure {
  std::wstring message;
};

size_t Marks(const std::wstring& s) {
  size_t n = 0;
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (s.compare(i, 2, L"//") == 0 || s.compare(i, 2, L"/*") == 0 || s.compare(i, 2, L"*/") == 0) ++n;
  return n;
}

// `names`: section name + key name of every key accepted, as the engine joins them.
void ModelLoop(Tavrin& r, std::wstring& t, bool validate, unsigned long long& count,
               std::map<std::wstring, int>& names) {
  count = 0;
  std::set<std::pair<std::wstring, std::wstring>> keys;  // (section, key) pairs accepted so far
  size_t pos = 0;
  while (pos < t.size()) {
    const size_t e = t.find(L"\r\n", pos);
    if (e == pos) {
      t.erase(pos, 2);
      continue;
    }
    std::wstring line = t.substr(pos, e - pos);
    if (line.compare(0, 2, L"//") == 0) {
      pos = e + 2;
      continue;
    }
    if (line.compare(0, 2, L"/*") == 0) {
      const size_t q = t.find(L"*/", pos);
      if (q == std::wstring::npos) throw ModelFailure{L"Отсутствует закрывающий комметарий \"*/\"."};
      pos = t.find(L"\r\n", q) + 2;
      continue;
    }
    bool header = false;
    const bool choosing = r.nVariant == kNone;
    if (r.nVariant != kNone) {
      header = line.find(r.sTags[2 * r.nVariant]) != std::wstring::npos;
    } else {
      for (size_t k = 0; 2 * k + 1 < r.sTags.size(); ++k)
        if (line.find(r.sTags[2 * k]) != std::wstring::npos) {
          r.nVariant = k;
          header = true;
          break;
        }
    }
    if (header) {
      std::wstring h;
      for (wchar_t c : line)
        if (c != L'\t') h.push_back(c);
      while (!h.empty() && h.back() == L' ') h.pop_back();
      const size_t drop = r.sTags[2 * r.nVariant + 1] != L' ' ? 2 : 1;
      const std::wstring name = h.size() > drop ? h.substr(1, h.size() - drop) : L"";
      // The tabs stay when deleting them would join a comment mark or begin a comment.
      // Such a line is refused: by the section check when it refuses the name, else with a box of
      // its own.
      bool accepted;
      if (Marks(h) > Marks(line) || h.compare(0, 2, L"//") == 0 || h.compare(0, 2, L"/*") == 0) {
        h = line;
        while (!h.empty() && h.back() == L' ') h.pop_back();
        const wchar_t open = r.sTags[2 * r.nVariant], close = r.sTags[2 * r.nVariant + 1];
        const bool byCheck = name.empty() || (name == L"End" && r.sSection.empty()) ||
                             (name != L"End" && (name.find(open) != std::wstring::npos ||
                                                 (close != L' ' && name.find(close) != std::wstring::npos) ||
                                                 r.IsSection(name)));
        if (byCheck) {
          accepted = r.CheckSection(name);
        } else {
          Utils::MessageBoxTimeoutW((L"Парсер обнаружил в строке раздела табуляцию, удаление которой образует "
                                     L"знак комментария.\r\nСтрока раздела:\r\n\"" + h + L"\".")
                                        .c_str(),
                                    L"Utils::Tavrin::CheckSection", 0x52040, 20000);
          accepted = false;
        }
      } else {
        accepted = r.CheckSection(name);
      }
      t.replace(pos, line.size(), h);
      if (!accepted) {
        t.insert(pos, L"// ");
        if (choosing) r.nVariant = kNone;  // a refused line chooses no pair
      }
      pos = t.find(L"\r\n", pos) + 2;
      continue;
    }
    const size_t eq = line.find(L'=');
    bool ok = eq != std::wstring::npos && eq != 0;
    if (ok && validate) {
      // The key rules, then a repeat, then the value; only a line that passes all registers its key.
      const std::wstring key = line.substr(0, eq);
      ok = r.CheckKey(key);
      if (ok && keys.count({r.sSection, key})) {
        Utils::MessageBoxTimeoutW((L"Парсер обнаружил повторное использование имени ключа.\r\nИмя ключа:\r\n\"" +
                                   (r.sSection.empty() ? L"" : r.sSection + L".") + key + L"\"")
                                      .c_str(),
                                  kKey, 0x52040, 20000);
        ok = false;
      }
      ok = ok && r.CheckValue(line.substr(eq + 1));
      if (ok) {
        keys.insert({r.sSection, key});
        ++names[r.sSection + key];
      }
    }
    if (!ok) {
      t.insert(pos, L"// ");
    } else {
      std::wstring key = line.substr(0, eq), value = line.substr(eq + 1);
      const size_t nul = value.find(L'\0');  // no cut that would drop a comment mark
      if (nul != std::wstring::npos && !Marks(value.substr(nul))) value = value.substr(0, nul);
      while (!value.empty() && std::wstring(L" \n\r\t").find(value.back()) != std::wstring::npos) value.pop_back();
      while (!value.empty() && std::wstring(L" \n\r\t").find(value.front()) != std::wstring::npos) value.erase(0, 1);
      std::wstring k2;
      for (wchar_t c : key)
        if (c != L' ' && c != L'\t') k2.push_back(c);
      // Likewise for the blanks of a key name.
      if (Marks(k2) > Marks(key) || k2.compare(0, 2, L"//") == 0 || k2.compare(0, 2, L"/*") == 0) k2 = key;
      t.replace(pos, line.size(), k2 + L"=" + value);
      ++count;
    }
    pos = t.find(L"\r\n", pos) + 2;
  }
}

unsigned long long ModelCheck(Tavrin& r, std::wstring& t, std::map<std::wstring, int>& names) {
  r.ClearNames();
  names.clear();
  if (t.empty()) throw ModelFailure{L"Отсутствует текст."};
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] == L'\n' && (i == 0 || t[i - 1] != L'\r')) t.insert(i++, L"\r");
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] == L'\r' && (i + 1 == t.size() || t[i + 1] != L'\n')) t.insert(i + 1, L"\n");
  if (t.size() < 2 || t.compare(t.size() - 2, 2, L"\r\n") != 0) t += L"\r\n";
  auto pos = [](size_t p) { return std::to_wstring(p); };
  size_t a = t.find(L"/*"), b = t.find(L"*/");
  if (a != std::wstring::npos && b == std::wstring::npos)
    throw ModelFailure{L"Не согласован первый открывающий комментарий (/*) в позиции " + pos(a) + L"."};
  if (b != std::wstring::npos && (a == std::wstring::npos || a > b))
    throw ModelFailure{L"Не согласован первый закрывающий комментарий (*/) в позиции " + pos(b) + L"."};
  if (a != std::wstring::npos) {
    while (b + 2 < t.size()) {
      a = t.find(L"/*", b + 2);
      b = t.find(L"*/", b + 2);
      if (a != std::wstring::npos && b == std::wstring::npos)
        throw ModelFailure{L"Не согласован открывающий комментарий (/*) в позиции " + pos(a) + L"."};
      if (b != std::wstring::npos && (a == std::wstring::npos || a > b))
        throw ModelFailure{L"Не согласован закрывающий комментарий (*/) в позиции " + pos(b) + L"."};
      if (a == std::wstring::npos) break;
    }
  }
  const size_t line2 = t.find(L"\r\n") + 2;
  for (size_t i = line2; i + 1 < t.size(); ++i) {
    if (t[i] == L'/' && (t[i + 1] == L'/' || t[i + 1] == L'*') && !(t[i - 2] == L'\r' && t[i - 1] == L'\n'))
      t.insert(i, L"\r\n");
    else if (t[i] == L'*' && t[i + 1] == L'/' && !(t[i + 2] == L'\r' && t[i + 3] == L'\n'))
      t.insert(i + 2, L" \r\n");
  }
  for (size_t i = line2; i < t.size(); i = t.find(L"\r\n", i) + 2)
    while (t[i] == L' ' || t[i] == L'\t') t.erase(i, 1);
  unsigned long long count;
  ModelLoop(r, t, false, count, names);
  r.ClearNames();
  if (t.empty()) return 0;
  ModelLoop(r, t, true, count, names);
  return count;
}

std::wstring RandomText(std::mt19937& rng) {
  static const std::vector<std::wstring> pieces = {
      L"a",  L"k",  L"x1", L"=",  L" ",  L"\t", L"\r",  L"\n",  L"\r\n", L"\r\n", L"/",   L"*",   L"/*",
      L"*/", L"//", L"[",  L"]",  L"End", L"#",  L"<",  L">",   L"_",    L"$",    L"\"",  L"Ж",   L"0x1F",
      L"-2.5", L"[A]\r\n", L"[End]\r\n", L"k=1\r\n", std::wstring(1, L'\0'), L"*\t/", L"/ *", L"/\t/"};
  std::wstring t;
  const size_t n = rng() % 40;
  for (size_t i = 0; i < n; ++i) t += pieces[rng() % pieces.size()];
  return t;
}

TEST(EngineModel, CheckMatchesTheStepsAppliedInPlace) {
  std::mt19937 rng(7);
  const std::wstring tagLists[] = {L"[]", L"[]<>", L"# ", L"<>[]"};
  int failures = 0, passes = 0;
  for (int round = 0; round < 10000; ++round) {
    const std::wstring input = RandomText(rng);
    const std::wstring tags = tagLists[rng() % 4];
    SCOPED_TRACE(std::to_string(round));

    Tavrin model;
    model.Init(L"", tags);
    std::wstring expected = input;
    std::wstring modelFailure;
    unsigned long long modelCount = 0;
    std::map<std::wstring, int> modelKeys;
    std::vector<TestSupport::Box> modelBoxes;
    {
      TestSupport::BoxCapture boxes;
      try {
        modelCount = ModelCheck(model, expected, modelKeys);
      } catch (const ModelFailure& f) {
        modelFailure = f.message;
      } catch (const std::wstring& r) {
        ADD_FAILURE() << "the model failed: " << std::string(r.begin(), r.end());
      }
      modelBoxes = boxes.Boxes();
    }

    if (input.empty()) continue;  // Init checks no empty text
    Tavrin doc;
    std::wstring report;
    unsigned long long count = 0;
    std::vector<TestSupport::Box> docBoxes;
    {
      TestSupport::BoxCapture boxes;
      try {
        doc.Init(input, tags);
        count = Registered(doc);
      } catch (const std::wstring& r) {
        report = r;
      }
      docBoxes = boxes.Boxes();
    }

    if (!modelFailure.empty()) {
      ++failures;
      EXPECT_TRUE(Has(report, L"\n" + modelFailure)) << std::string(report.begin(), report.end());
    } else {
      ++passes;
      EXPECT_EQ(report, L"");
      EXPECT_EQ(count, modelCount);
    }
    EXPECT_EQ(doc.Text(), expected);
    EXPECT_EQ(doc.nVariant, model.nVariant);
    EXPECT_EQ(doc.sSection, model.sSection);
    EXPECT_EQ(doc.SectionNames(), model.SectionNames());
    EXPECT_EQ(doc.KeyNames(), modelKeys);
    ASSERT_EQ(docBoxes.size(), modelBoxes.size());
    for (size_t i = 0; i < docBoxes.size(); ++i) {
      EXPECT_EQ(docBoxes[i].caption, modelBoxes[i].caption);
      EXPECT_EQ(docBoxes[i].text, modelBoxes[i].text);
    }
    if (modelFailure.empty() && !doc.Text().empty()) {  // checked again: same text and count, no box
      const std::wstring once = doc.Text();
      TestSupport::BoxCapture boxes;
      unsigned long long again = 0;
      try {
        again = doc.Check(false);
      } catch (const std::wstring& r) {
        ADD_FAILURE() << "the second check failed: " << std::string(r.begin(), r.end());
      }
      EXPECT_EQ(again, count);
      EXPECT_EQ(doc.Text(), once);
      // Opened again in a fresh engine, as the saved file is: the same text, count and pair.
      Tavrin reopened;
      try {
        reopened.Init(once, tags);
      } catch (const std::wstring& r) {
        ADD_FAILURE() << "reopening failed: " << std::string(r.begin(), r.end());
      }
      EXPECT_EQ(reopened.Text(), once);
      EXPECT_EQ(reopened.KeyNames(), doc.KeyNames());
      EXPECT_EQ(reopened.SectionNames(), doc.SectionNames());
      EXPECT_EQ(reopened.nVariant, doc.nVariant);
      EXPECT_EQ(boxes.Count(), 0u);
    }
    if (HasFailure()) {
      std::string dump;
      for (wchar_t c : input) dump += c < 32 ? "\\x" + std::to_string(c) + " " : std::string(1, static_cast<char>(c < 128 ? c : '?'));
      ADD_FAILURE() << "input: " << dump << " tags " << std::string(tags.begin(), tags.end());
      break;
    }
  }
  // Both paths were exercised in earnest.
  EXPECT_GT(failures, 200);
  EXPECT_GT(passes, 1000);
}

}  // namespace

namespace {

TEST(EngineModel, LookupMatchesALiteralScan) {
  std::mt19937 rng(11);
  const std::vector<std::wstring> lines = {
      L"[A]",   L"[B]", L"[AB]",  L"[End]", L"<A>",    L"<End>", L"k=1", L"k=2",   L"kk=3", L"a=b=c", L"=x",
      L"// c",  L"/*",  L"*/",    L"/* k=9 */", L"[A",  L"a=b[",  L"k",   L"x=",    L"[End", L"  k=4", L"k=[5]",
      L"[ab=",  L"// k=7", L"z<B", L"\t[AB]\t", L"k=<6>"};
  const std::vector<std::wstring> keys = {L"k", L"kk", L"a", L"x", L"", L"a=b", L"k\r\n", L"// k", L"z"};
  const std::vector<std::wstring> sections = {L"", L"A", L"B", L"AB", L"Missing", L"=b", L"ab", L"z"};
  for (int round = 0; round < 1500; ++round) {
    std::wstring text;
    const size_t n = 1 + rng() % 14;
    for (size_t i = 0; i < n; ++i) text += lines[rng() % lines.size()] + L"\r\n";
    Tavrin doc;
    try {
      TestSupport::BoxCapture quiet;
      doc.Init(text, L"[]<>");
    } catch (const std::wstring&) {
      continue;  // unpaired comment marks
    }
    const std::wstring checked = doc.Text();
    for (int q = 0; q < 6; ++q) {
      doc.sSection = sections[rng() % sections.size()];
      const std::wstring key = keys[rng() % keys.size()];
      const Tavrin::_COORDLINES got = doc.GetLineCoord(key);
      const Tavrin::_COORDLINES want = TestSupport::LiteralCoord(checked, L"[]<>", doc.nVariant, doc.sSection, key);
      ASSERT_EQ(got.nLineStart, want.nLineStart) << round;
      EXPECT_EQ(got.nLineLength, want.nLineLength);
      EXPECT_EQ(got.nValueStart, want.nValueStart);
      EXPECT_EQ(got.nValueLength, want.nValueLength);
      EXPECT_EQ(got.nSectionEnd, want.nSectionEnd);
      // The section lookups answer from the same parse.
      if (!doc.sSection.empty()) {
        EXPECT_EQ(doc.IsSection(doc.sSection), want.nSectionEnd != kNone) << round;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Random writes, good and bad, over documents with ordinary and unusual tag lists. After every write
// that succeeds, the document opened again with the caller's own tag list holds the same text (but
// for the empty lines an empty document starts with) and the same names, and shows no warning; a
// comment or title is written as given; every key written reads back as written, from the document
// and from the one opened again. A refused write changes nothing.

// A text for the failure message: control characters and non-ASCII shown as codes.
std::string Shown(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text)
    out += c == L'\r' ? std::string("\\r")
           : c < 32 && c != L'\n' ? "\\x" + std::to_string(c)
           : c < 128 ? std::string(1, static_cast<char>(c))
                     : std::string("?");
  return out;
}

TEST(EngineModel, RandomWritesReadBack) {
  std::mt19937 rng(5);
  const std::vector<std::wstring> names = {
      L"Main", L"Data", L"A b", L"Ж",  L"x=y", L"End", L"a[b", L"a//b", L"",    L"t]", L"Main ", L"a\tb",
      L"a<b",  L"x_y",  L"=q",  L"(",  L"/x",  L"*a",  L"a*",  L"x/",   L"a]b", L" lead", L"a\\b",
      std::wstring(L"A\0B", 3)};
  const std::vector<std::wstring> pairs = {L"DEFAULT", L"DEFAULT", L"DEFAULT", L"[]", L"<>", L"x",
                                           L"_ ",      L"]<",      L"=]",      L"\t]", L"/]", L"[)"};
  const std::vector<std::wstring> keys = {L"k",   L"key_1", L"Цена", L"a_b#c", L"TimeEnd", L"End",
                                          L"a b", L"k=1",   L"",     L"x\ty",  L"_[",      L"_<",
                                          L"//c", L"/*c",   L"k]",   L"_(",    std::wstring(L"k\0x", 3),
                                          std::wstring(1, L'\0')};
  const std::vector<std::wstring> values = {
      L"1",   L"-2.5",  L"0x1F",   L"Привет", L" padded\t", L"",   L"a,b;c", L"a//b", L"x\"y",
      L"[1]", L"1\r\n2", L"αβγ",   L"<2>",    L"q*/",       L"€ 5 %", L"a=b", L"http://x", L"a/b",
      L"v ",  L"\t",    L"]",      L"(x)",    L"a  b",      L"/",  L"*",     std::wstring(L"1\0", 2)};
  const std::vector<std::wstring> comments = {
      L"note",        L"two\r\nlines", L"a */ b",       L"a /* b",     L"",           L"a\nb=1",
      L"see http://x", L"a\r\n  b",    L"a\r\nb // c",  L"a\r\n//b\r\n/* c", L"a\r\n", L"a\r\nb\nc",
      L"x/y*z  ",     L"  indented",   L"a\r\n\r\nb",   L"k=1\r\n[A]", L"/",          L"http://x\r\ny",
      std::wstring(L"a\0", 2)};
  const std::vector<std::wstring> titles = {L"T",  L"",  L"a\nb", L"x /* y", L"title // x", L"//",
                                            L"/",  L"*", L" x\t", std::wstring(L"t\0", 2)};
  // '/' and '*' as opening tags, an opening tag that repeats, '=' as a closing tag, a letter; the
  // last three are refused by the opening.
  const std::vector<std::wstring> tagLists = {L"[]",  L"[]<>", L"# ", L"[]_ ", L"/]",     L"*]<>", L"[[",
                                              L"[=",  L"[)[]", L"x ", L"=]",   L"[]\t]", L"[\t"};
  int accepted = 0, refused = 0, commentsWritten = 0, titlesWritten = 0, keysWritten = 0;
  for (int round = 0; round < 1500; ++round) {
    const std::wstring& tags = tagLists[round % tagLists.size()];
    Tavrin doc;
    if (tags == L"=]" || tags == L"[]\t]" || tags == L"[\t") {
      EXPECT_TRUE(Has(Thrown([&] { doc.Init(L"k=1\r\n", tags); }), L"недопустим"));
      continue;
    }
    // Every fourth document starts from a random text that opened (its own keys are not modelled).
    const bool randomStart = round % 4 == 3;
    if (randomStart) {
      TestSupport::BoxCapture quiet;
      try {
        doc.Init(RandomText(rng), tags);
      } catch (const std::wstring&) {
        doc.Init(L"", tags);
      }
    } else {
      doc.Init(round % 2 ? L"" : L"// old title\r\nk=0\r\n", tags);
    }
    std::map<std::wstring, std::map<std::wstring, std::wstring>> model;  // section -> key -> value
    if (!randomStart && round % 2 == 0) model[L""][L"k"] = L"0";
    std::wstring log = L"start: " + doc.Text() + L"\n";  // shown when the round fails
    for (int op = 0; op < 40 && !HasFailure(); ++op) {
      const std::wstring before = doc.Text(), section = doc.sSection, tagsBefore = doc.sTags;
      const unsigned long long variant = doc.nVariant;
      const auto sections = doc.SectionNames();
      const auto keyNames = doc.KeyNames();
      // The text as every writer finds it: given its final line end.
      const std::wstring base = before.empty() ? L"\r\n" : before;
      std::wstring key, value, opened, expected;
      bool ok = true, cleared = false, moves = false;  // moves: a call that may change the current section
      try {
        switch (rng() % 10) {
          case 0: {
            const std::wstring& name = names[rng() % names.size()];
            const std::wstring& pair = pairs[rng() % pairs.size()];
            log += L"SectionOpen(" + name + L"," + pair + L")";
            moves = true;
            doc.SectionOpen(name, pair);
            opened = name;
            break;
          }
          case 1:
            log += L"SectionClose()";
            moves = true;
            doc.SectionClose();
            break;
          case 2: {
            const std::wstring& text = comments[rng() % comments.size()];
            log += L"SetComment(" + text + L")";
            doc.SetComment(text);
            expected = base + (text.find(L"\r\n") != std::wstring::npos ? L"/* " + text + L" */\r\n"
                                                                          : L"// " + text + L"\r\n");
            ++commentsWritten;
            break;
          }
          case 3: {
            const std::wstring& title = titles[rng() % titles.size()];
            log += L"SetTitle(" + title + L")";
            doc.SetTitle(title);
            expected = base.compare(0, 2, L"//") == 0 ? L"// " + title + base.substr(base.find(L"\r\n"))
                                                       : L"// " + title + L"\r\n" + base;
            ++titlesWritten;
            break;
          }
          case 4:
            if (rng() % 4 == 0) {
              log += L"ClearText()";
              doc.ClearText();
              cleared = true;
              break;
            }
            [[fallthrough]];
          case 5:
            if (rng() % 2 == 0) {
              // A check of the text as it stands: by itself, or by a count of an empty registry.
              log += L"Check()";
              TestSupport::BoxCapture boxes;
              if (rng() % 2 == 0 || !doc.KeyNames().empty())
                doc.Check(false);
              else
                doc.Keys(L"");
              expected = AsReopened(before);
              EXPECT_EQ(boxes.Count(), 0u);
              break;
            }
            [[fallthrough]];
          default:
            key = keys[rng() % keys.size()];
            value = values[rng() % values.size()];
            log += L"SetKeyString(" + key + L"," + value + L")";
            doc.SetKeyString(key, value);
            ++keysWritten;
            break;
        }
      } catch (const std::wstring&) {
        ok = false;
      }
      log += ok ? L" ok\n" : L" refused\n";
      if (!ok) {
        ++refused;
        // A refusal changes nothing, but for the line end the writers that fail late give an empty text.
        EXPECT_TRUE(doc.Text() == before || (before.empty() && doc.Text() == L"\r\n"));
        EXPECT_EQ(doc.sSection, section);
        EXPECT_EQ(doc.sTags, tagsBefore);
        EXPECT_EQ(doc.nVariant, variant);
        EXPECT_EQ(doc.SectionNames(), sections);
        EXPECT_EQ(doc.KeyNames(), keyNames);
        continue;
      }
      ++accepted;
      // A file is read up to its first NUL: no write adds one.
      const std::wstring after = doc.Text();
      EXPECT_LE(std::count(after.begin(), after.end(), L'\0'), std::count(before.begin(), before.end(), L'\0'));
      if (!expected.empty()) {
        EXPECT_EQ(doc.Text(), expected);
      }
      if (!opened.empty()) {
        EXPECT_TRUE(doc.IsSection(opened));
        EXPECT_EQ(doc.sSection, opened);
      }
      // Only opening and closing a section and emptying the text change the current section.
      if (cleared) {
        EXPECT_EQ(doc.sSection, L"");
      } else if (!moves) {
        EXPECT_EQ(doc.sSection, section);
      }
      if (cleared) model.clear();
      if (!key.empty() || !value.empty()) {
        EXPECT_EQ(doc.GetKeyString(key), value);
        // The section the key line stands in: none when no section is current.
        const bool inSection = doc.GetLineCoord(key).nSectionEnd != kNone;
        model[inSection ? doc.sSection : L""][key] = value;
      }
      // Opened again with the caller's own tag list.
      TestSupport::BoxCapture boxes;
      Tavrin again;
      try {
        again.Init(doc.Text(), tags);
      } catch (const std::wstring& r) {
        ADD_FAILURE() << "reopening failed: " << Shown(r);
        continue;
      }
      EXPECT_EQ(boxes.Count(), 0u);
      EXPECT_EQ(again.Text(), AsReopened(doc.Text()));
      EXPECT_EQ(again.SectionNames(), doc.SectionNames());
      EXPECT_EQ(again.KeyNames(), doc.KeyNames());
      if (again.nVariant != kNone) {
        EXPECT_EQ(again.nVariant, doc.nVariant);
      }
    }
    // Every key written reads back, from the document and from the one opened again.
    Tavrin again;
    try {
      again.Init(doc.Text(), tags);
    } catch (const std::wstring& r) {
      ADD_FAILURE() << "reopening failed: " << Shown(r);
    }
    size_t total = 0;
    for (Tavrin* d : {&doc, &again}) {
      const std::wstring current = d->sSection;
      for (const auto& section : model) {
        d->sSection = section.first;
        for (const auto& kv : section.second) {
          EXPECT_TRUE(d->IsKey(kv.first)) << "[" << Shown(section.first) << "] " << Shown(kv.first);
          if (d->IsKey(kv.first)) {
            EXPECT_EQ(d->GetKeyString(kv.first), kv.second);
          }
        }
        if (d == &doc) total += section.second.size();
      }
      d->sSection = current;
    }
    if (!randomStart) {
      EXPECT_EQ(Registered(doc), total);
    }
    if (HasFailure()) {
      ADD_FAILURE() << "round " << round << " tags " << Shown(tags) << " calls:\n"
                    << Shown(log + L"end: " + doc.Text());
      break;
    }
  }
  EXPECT_GT(accepted, 10000);
  EXPECT_GT(refused, 10000);
  EXPECT_GT(commentsWritten, 1000);
  EXPECT_GT(titlesWritten, 1000);
  EXPECT_GT(keysWritten, 2000);
}

}  // namespace

namespace {

// A value that the toolkit finds to be a number is accepted by the value check (its first rule),
// whatever characters the number forms allow.
TEST(EngineCheck, NumberFormsAreAcceptedValues) {
  const std::wstring alphabet = L"0123456789abcdefxX.+-_ ";
  std::vector<std::wstring> texts;
  for (wchar_t a : alphabet) {
    texts.push_back(std::wstring(1, a));
    for (wchar_t b : alphabet) {
      texts.push_back(std::wstring{a, b});
      for (wchar_t c : alphabet) texts.push_back(std::wstring{a, b, c});
    }
  }
  texts.push_back(L"0x7FFFFFFF");
  texts.push_back(L"-0.000");
  Tavrin doc;
  size_t numbers = 0;
  TestSupport::BoxCapture boxes;
  for (const std::wstring& t : texts) {
    if (!Utils::String::IsDecimalW(t) && !Utils::String::IsHexW(t) && !Utils::String::IsOctalW(t)) continue;
    ++numbers;
    EXPECT_TRUE(doc.CheckValue(t)) << std::string(t.begin(), t.end());
  }
  EXPECT_GT(numbers, 1000u);
  EXPECT_EQ(boxes.Count(), 0u);
}

}  // namespace

namespace {

// Threads that write and read keys at once each see their own keys; every operation holds the
// document's lock for its whole run.
TEST(EngineThreads, WritersAndReadersShareOneDocument) {
  Tavrin doc;
  doc.Init(L"// threads\r\n", L"[]");
  std::vector<std::thread> threads;
  std::vector<int> misses(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&doc, &misses, t] {
      for (int i = 0; i < 150; ++i) {
        const std::wstring key = L"t" + std::to_wstring(t) + L"_" + std::to_wstring(i);
        doc.SetKeyString(key, std::to_wstring(i));
        if (doc.GetKeyString(key) != std::to_wstring(i)) ++misses[t];
        if (!doc.IsKey(L"t" + std::to_wstring(t) + L"_0")) ++misses[t];
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(misses, std::vector<int>(4, 0));
  TestSupport::BoxCapture boxes;
  EXPECT_EQ(doc.Keys(L""), 600u);
  EXPECT_EQ(boxes.Count(), 0u);
}

}  // namespace
