// Key workers of two- and three-dimensional numeric arrays and of string arrays, run on a
// bare document engine holding a small document.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "mt/MT.Arrays.h"
#include "mt/MT.MqlString.h"
#include "mt/MT.StringArrays.h"
#include "utils/Utils.Scrivo.h"
#include "support/Reports.h"

namespace {

using TestSupport::Has;
using TestSupport::Thrown;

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
  EXPECT_TRUE(Has(doc.Text(), L"[Main]\r\nold=1\r\na=1,2|3,4|5,6\r\n[End]\r\n")) << doc.Text();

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
  const std::wstring before = doc.Text();
  int a[] = {1, 2};
  std::wstring e = Thrown([&] { MT::Values::SetKeyArray2<int>(doc, L"old", a, 1, 0); });
  EXPECT_TRUE(Has(e, L"Измерение 1 не имеет размера!")) << e;
  e = Thrown([&] { MT::Values::SetKeyArray3<int>(doc, L"old", nullptr, 1, 1, 1); });
  EXPECT_TRUE(Has(e, L"Указатель на первую ячейку базового массива не инициализирован!")) << e;
  EXPECT_EQ(doc.Text(), before);

  e = Thrown([&] { MT::Values::GetKeyArray2<int>(doc, L"none", a, 1, 2); });
  EXPECT_TRUE(Has(e, L"Попытка чтения несуществующего ключа: \"none\".")) << e;
  doc.SetKeyString(L"bad", L"1,2;3,x");
  e = Thrown([&] { MT::Values::GetKeyArray2<int>(doc, L"bad", a, 1, 2); });
  EXPECT_TRUE(Has(e, L"Строка \"x\" не является числом.")) << e;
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
  EXPECT_TRUE(Has(e, L"Отсутствует строка для преобразования.")) << e;

  MT::Values::SetKeyStringArray2W(doc, L"z", nullptr, 3, 0);
  EXPECT_EQ(doc.GetKeyString(L"z"), L";;");
  std::fill(store.begin(), store.end(), L'#');
  EXPECT_EQ(MT::Values::GetKeyStringArray2W(doc, L"z", bufs, 3, 1, 16), 2u);
  EXPECT_EQ(std::wstring(bufs[0]), L"");
  EXPECT_EQ(std::wstring(bufs[1]), L"");
  EXPECT_EQ(bufs[2][0], L'#');
}

TEST_F(Workers, LineBreaksInItemsAreRefusedBeforeTheDocumentChanges) {
  const std::wstring before = doc.Text();
  const wchar_t* w[] = {L"a", L"b\r\nc=1"};
  std::wstring e = Thrown([&] { MT::Values::SetKeyStringArrayW(doc, L"old", w, 2); });
  EXPECT_TRUE(Has(e, L"содержит символ конца строки (CR или LF).")) << e;
  std::wstring text = L"x\ny";
  MT::_MQLSTRW rec[1];
  rec[0].nSize = 0;
  rec[0].pBuffer = &text[0];
  e = Thrown([&] { MT::Values::SetKeyStringArray3MW(doc, L"old", rec, 1, 1, 1); });
  EXPECT_TRUE(Has(e, L"содержит символ конца строки (CR или LF).")) << e;
  EXPECT_EQ(doc.Text(), before);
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

namespace {

// Every element type through both dimension counts: written, read back, nothing past the end.
template <class T, class R = T>
void RoundTrip(Utils::Tavrin& doc, const std::vector<T>& values, const std::wstring& text2) {
  ASSERT_EQ(values.size(), 6u);
  T src[6];  // a plain array: std::vector<bool> has no element array
  std::copy(values.begin(), values.end(), src);
  if constexpr (std::is_floating_point<T>::value) {
    MT::Values::SetKeyArray2<T>(doc, L"r2", src, 2, 3, 2);
    MT::Values::SetKeyArray3<T>(doc, L"r3", src, 3, 1, 2, 2);
  } else {
    MT::Values::SetKeyArray2<T>(doc, L"r2", src, 2, 3);
    MT::Values::SetKeyArray3<T>(doc, L"r3", src, 3, 1, 2);
  }
  EXPECT_EQ(doc.GetKeyString(L"r2"), text2);
  std::vector<std::wstring> items(1);  // the six item texts, then joined as 3 x 1 x 2
  for (wchar_t c : text2) {
    if (c == L',' || c == L';')
      items.emplace_back();
    else
      items.back() += c;
  }
  ASSERT_EQ(items.size(), 6u);
  const std::wstring text3 = items[0] + L"," + items[1] + L"|" + items[2] + L"," + items[3] +
                             L"|" + items[4] + L"," + items[5];
  EXPECT_EQ(doc.GetKeyString(L"r3"), text3);

  std::vector<R> back(7, R(99));
  EXPECT_EQ(MT::Values::GetKeyArray2<R>(doc, L"r2", back.data(), 2, 3), 6u);
  EXPECT_EQ(back[6], R(99));
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(back[i], static_cast<R>(values[i])) << i;
  std::fill(back.begin(), back.end(), R(99));
  EXPECT_EQ(MT::Values::GetKeyArray3<R>(doc, L"r3", back.data(), 3, 1, 2), 6u);
  EXPECT_EQ(back[6], R(99));
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(back[i], static_cast<R>(values[i])) << i;
}

TEST_F(Workers, EveryElementTypeRoundTrips) {
  RoundTrip<bool, unsigned char>(doc, {true, false, true, true, false, false}, L"1,0,1;1,0,0");
  RoundTrip<char>(doc, {-128, 127, 0, 65, -1, 7}, L"-128,127,0;65,-1,7");
  RoundTrip<unsigned char>(doc, {255, 0, 1, 2, 3, 128}, L"255,0,1;2,3,128");
  RoundTrip<short>(doc, {-32768, 32767, 0, 1, -1, 2}, L"-32768,32767,0;1,-1,2");
  RoundTrip<unsigned short>(doc, {65535, 0, 1, 2, 3, 4}, L"65535,0,1;2,3,4");
  RoundTrip<int>(doc, {-2147483647 - 1, 2147483647, 0, 1, -1, 2}, L"-2147483648,2147483647,0;1,-1,2");
  RoundTrip<unsigned int>(doc, {4294967295u, 0, 1, 2, 3, 4}, L"4294967295,0,1;2,3,4");
  RoundTrip<__int64>(doc, {INT64_MIN, INT64_MAX, 0, 1, -1, 2},
                     L"-9223372036854775808,9223372036854775807,0;1,-1,2");
  RoundTrip<unsigned __int64>(doc, {UINT64_MAX, 0, 1, 2, 3, 4}, L"18446744073709551615,0,1;2,3,4");
  RoundTrip<float>(doc, {1.5f, -0.25f, 0, 2, 3.75f, -8}, L"1.50,-0.25,0.00;2.00,3.75,-8.00");
  RoundTrip<double>(doc, {1.5, -0.25, 0, 2, 3.75, -8}, L"1.50,-0.25,0.00;2.00,3.75,-8.00");
}

}  // namespace
