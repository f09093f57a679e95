// Key workers of two- and three-dimensional numeric arrays and of string arrays, run on a
// bare document engine holding a small document.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "mt/MT.Arrays.h"
#include "mt/MT.MqlString.h"
#include "mt/MT.StringArrays.h"
#include "utils/Utils.Scrivo.h"

namespace {

std::wstring Thrown(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::wstring& e) {
    return e;
  }
  return L"<nothing thrown>";
}

bool Contains(const std::wstring& text, const std::wstring& part) {
  return text.find(part) != std::wstring::npos;
}

class Workers : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.Init(L"[Main]\r\nold=1\r\n[End]\r\n[Other]\r\nx=2\r\n[End]\r\n", L"[]");
    doc.SectionOpen(L"Main", L"DEFAULT");
  }
  Utils::Tavrin doc;
};

TEST_F(Workers, NumericArraysWriteAndReadBack) {
  int a[] = {1, 2, 3, 4, 5, 6};
  MT::Values::SetKeyArray2<int>(doc, L"a", a, 2, 3);
  EXPECT_EQ(doc.GetKeyString(L"a"), L"1,2,3;4,5,6");
  MT::Values::SetKeyArray3<int>(doc, L"a", a, 3, 1, 2);  // replaces the whole value
  EXPECT_EQ(doc.GetKeyString(L"a"), L"1,2|3,4|5,6");
  EXPECT_TRUE(Contains(doc.sText, L"[Main]\r\nold=1\r\na=1,2|3,4|5,6\r\n[End]\r\n")) << doc.sText;

  int back[7] = {0, 0, 0, 0, 0, 0, 99};
  EXPECT_EQ(MT::Values::GetKeyArray3<int>(doc, L"a", back, 3, 1, 2), 6u);
  EXPECT_EQ(std::vector<int>(back, back + 7), (std::vector<int>{1, 2, 3, 4, 5, 6, 99}));

  double d[] = {0.125, -1, 2.5, 1e6};
  MT::Values::SetKeyArray2<double>(doc, L"d", d, 2, 2, 3);
  EXPECT_EQ(doc.GetKeyString(L"d"), L"0.125,-1.000;2.500,1000000.000");
  float f[] = {1.5f, 0.25f};
  MT::Values::SetKeyArray3<float>(doc, L"f", f, 1, 1, 2, 1);
  float fb[2] = {};
  EXPECT_EQ(MT::Values::GetKeyArray2<float>(doc, L"f", fb, 2, 1), 2u);
  EXPECT_EQ(fb[0], 1.5f);
  EXPECT_EQ(fb[1], 0.2f);  // 0.25 written with one decimal
}

TEST_F(Workers, BoolArraysAreBytes) {
  unsigned char bytes[] = {1, 0, 0, 7, 0xEE};
  MT::Values::SetKeyArray2<bool>(doc, L"b", reinterpret_cast<bool*>(bytes), 2, 2);
  EXPECT_EQ(doc.GetKeyString(L"b"), L"1,0;0,1");
  doc.SetKeyString(L"b", L"1,0;2,1");
  unsigned char back[] = {9, 9, 9, 9, 0xEE};
  EXPECT_EQ(MT::Values::GetKeyArray2<unsigned char>(doc, L"b", back, 2, 2), 4u);
  EXPECT_EQ(std::vector<unsigned char>(back, back + 5),
            (std::vector<unsigned char>{1, 0, 2, 1, 0xEE}));
}

TEST_F(Workers, FailuresLeaveDocumentAndArrayAlone) {
  const std::wstring before = doc.sText;
  int a[] = {1, 2};
  std::wstring e = Thrown([&] { MT::Values::SetKeyArray2<int>(doc, L"old", a, 1, 0); });
  EXPECT_TRUE(Contains(e, L"Измерение 1 не имеет размера!")) << e;
  e = Thrown([&] { MT::Values::SetKeyArray3<int>(doc, L"old", nullptr, 1, 1, 1); });
  EXPECT_TRUE(Contains(e, L"Указатель на первую ячейку базового массива не инициализирован!")) << e;
  EXPECT_EQ(doc.sText, before);

  e = Thrown([&] { MT::Values::GetKeyArray2<int>(doc, L"none", a, 1, 2); });
  EXPECT_TRUE(Contains(e, L"Попытка чтения несуществующего ключа: \"none\".")) << e;
  doc.SetKeyString(L"bad", L"1,2;3,x");
  e = Thrown([&] { MT::Values::GetKeyArray2<int>(doc, L"bad", a, 1, 2); });
  EXPECT_TRUE(Contains(e, L"Строка \"x\" не является числом.")) << e;
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(a[1], 2);
}

TEST_F(Workers, StringArraysThroughPointers) {
  const wchar_t* w[] = {L"привет", L"", L"мир", L"x"};
  MT::Values::SetKeyStringArray2W(doc, L"s", w, 2, 2);
  EXPECT_EQ(doc.GetKeyString(L"s"), L"привет,;мир,x");
  std::vector<wchar_t> store(4 * 16, L'#');
  wchar_t* bufs[4] = {&store[0], &store[16], &store[32], &store[48]};
  EXPECT_EQ(MT::Values::GetKeyStringArray2W(doc, L"s", bufs, 2, 2, 16), 4u);
  EXPECT_EQ(std::wstring(bufs[0]), L"привет");
  EXPECT_EQ(std::wstring(bufs[1]), L"");
  EXPECT_EQ(std::wstring(bufs[3]), L"x");

  const char* a[] = {"a", "b", "c"};
  MT::Values::SetKeyStringArray3A(doc, L"t", a, 3, 1, 1);
  EXPECT_EQ(doc.GetKeyString(L"t"), L"a|b|c");
  std::vector<char> abuf(3 * 4, '#');
  char* ab[3] = {&abuf[0], &abuf[4], &abuf[8]};
  EXPECT_EQ(MT::Values::GetKeyStringArray3A(doc, L"t", ab, 3, 1, 1, 4), 3u);
  EXPECT_EQ(std::string(ab[2]), "c");

  MT::Values::SetKeyStringArrayW(doc, L"u", w, 0);
  EXPECT_EQ(doc.GetKeyString(L"u"), L"");
  std::wstring e = Thrown([&] { MT::Values::GetKeyStringArrayW(doc, L"u", bufs, 4, 16); });
  EXPECT_TRUE(Contains(e, L"Отсутствует строка для преобразования.")) << e;

  MT::Values::SetKeyStringArray2W(doc, L"z", nullptr, 3, 0);
  EXPECT_EQ(doc.GetKeyString(L"z"), L";;");
  std::fill(store.begin(), store.end(), L'#');
  EXPECT_EQ(MT::Values::GetKeyStringArray2W(doc, L"z", bufs, 3, 1, 16), 2u);
  EXPECT_EQ(std::wstring(bufs[0]), L"");
  EXPECT_EQ(std::wstring(bufs[1]), L"");
  EXPECT_EQ(bufs[2][0], L'#');
}

TEST_F(Workers, LineBreaksInItemsAreRefusedBeforeTheDocumentChanges) {
  const std::wstring before = doc.sText;
  const wchar_t* w[] = {L"a", L"b\r\nc=1"};
  std::wstring e = Thrown([&] { MT::Values::SetKeyStringArrayW(doc, L"old", w, 2); });
  EXPECT_TRUE(Contains(e, L"содержит символ конца строки (CR или LF).")) << e;
  std::wstring text = L"x\ny";
  MT::_MQLSTRW rec[1];
  rec[0].nSize = 0;
  rec[0].pBuffer = &text[0];
  e = Thrown([&] { MT::Values::SetKeyStringArray3MW(doc, L"old", rec, 1, 1, 1); });
  EXPECT_TRUE(Contains(e, L"содержит символ конца строки (CR или LF).")) << e;
  EXPECT_EQ(doc.sText, before);
}

TEST_F(Workers, StringArraysThroughRecords) {
  std::wstring texts[] = {L"alpha", L"бета", L"", L"d"};
  MT::_MQLSTRW in[4];
  for (int i = 0; i < 4; ++i) {
    in[i].nSize = 0;  // writers ignore nSize
    in[i].pBuffer = &texts[i][0];
  }
  MT::Values::SetKeyStringArray2MW(doc, L"r", in, 2, 2);
  EXPECT_EQ(doc.GetKeyString(L"r"), L"alpha,бета;,d");

  std::vector<wchar_t> store(4 * 8, L'#');
  MT::_MQLSTRW out[4];
  for (int i = 0; i < 4; ++i) {
    out[i].nSize = 4;
    out[i].pBuffer = &store[i * 8];
  }
  MT::Strings2 rows;
  MT::Values::GetKeyVector2(doc, L"r", rows);
  EXPECT_EQ(MT::Vector2ToMQLArrayW(out, 2, 2, rows), 4u);
  EXPECT_EQ(std::wstring(out[0].pBuffer), L"alp");
  EXPECT_EQ(std::wstring(out[1].pBuffer), L"бет");
  EXPECT_EQ(std::wstring(out[2].pBuffer), L"");
  EXPECT_EQ(std::wstring(out[3].pBuffer), L"d");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(store[i * 8 + 4], L'#');

  MT::Values::SetKeyStringArrayMW(doc, L"r1", in, 4);
  EXPECT_EQ(MT::Values::GetKeyStringArrayMW(doc, L"r1", out, 2), 2u);
  EXPECT_EQ(std::wstring(out[1].pBuffer), L"бет");

  std::string ansi[] = {"one", "two"};
  MT::_MQLSTRA ain[2];
  for (int i = 0; i < 2; ++i) {
    ain[i].nSize = 0;
    ain[i].pBuffer = &ansi[i][0];
  }
  MT::Values::SetKeyStringArray3MA(doc, L"ra", ain, 1, 2, 1);
  EXPECT_EQ(doc.GetKeyString(L"ra"), L"one;two");
  std::vector<char> astore(2 * 8, '#');
  MT::_MQLSTRA aout[2];
  for (int i = 0; i < 2; ++i) {
    aout[i].nSize = 8;
    aout[i].pBuffer = &astore[i * 8];
  }
  EXPECT_EQ(MT::Values::GetKeyStringArray3MA(doc, L"ra", aout, 1, 2, 1), 2u);
  EXPECT_EQ(std::string(aout[1].pBuffer), "two");
  MT::Values::SetKeyStringArrayMA(doc, L"ra1", ain, 2);
  EXPECT_EQ(MT::Values::GetKeyStringArrayMA(doc, L"ra1", aout, 2), 2u);
  EXPECT_EQ(std::string(aout[0].pBuffer), "one");
}

}  // namespace
