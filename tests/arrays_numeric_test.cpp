// Two- and three-dimensional numeric arrays: caller memory to value text and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "mt/MT.Arrays.h"
#include "mt/MT.NumberArray.h"
#include "support/CallerMemory.h"
#include "support/Reports.h"
#include "support/StdOutCapture.h"

namespace {

using Utils::String::Array2ToString;
using Utils::String::Array3ToString;
using Utils::String::StringToArray2;
using Utils::String::StringToArray3;

const int S = -77;  // sentinel of untouched elements
const int G = 0x5EAF00D;  // guard after the last element

using TestSupport::Has;
using TestSupport::Thrown;

// ---- writers ----

struct IntWrite {
  std::vector<int> data;
  unsigned __int64 d1, d2, d3;  // d3 = 0: two dimensions
  const wchar_t* expected;
};

TEST(ArrayWrite, IntShapes) {
  const IntWrite cases[] = {
      {{1, 2, 3, 4, 5, 6}, 2, 3, 0, L"1,2,3;4,5,6"},
      {{1, 2, 3, 4, 5, 6}, 3, 2, 0, L"1,2;3,4;5,6"},
      {{1, 2, 3}, 1, 3, 0, L"1,2,3"},
      {{1, 2, 3}, 3, 1, 0, L"1;2;3"},
      {{7}, 1, 1, 0, L"7"},
      {{1, 2, 3, 4, 5, 6, 7, 8}, 2, 2, 2, L"1,2;3,4|5,6;7,8"},
      {{1, 2, 3}, 1, 1, 3, L"1,2,3"},
      {{1, 2, 3}, 1, 3, 1, L"1;2;3"},
      {{1, 2, 3}, 3, 1, 1, L"1|2|3"},
      {{-1, 0, std::numeric_limits<int>::min()}, 1, 3, 0, L"-1,0,-2147483648"},
  };
  for (auto c : cases) {
    c.data.push_back(G);  // a guard the writer must not read into the text
    std::wstring text = c.d3 == 0 ? Array2ToString<int>(c.data.data(), c.d1, c.d2, L";,")
                                  : Array3ToString<int>(c.data.data(), c.d1, c.d2, c.d3, L"|;,");
    EXPECT_EQ(text, c.expected);
  }
}

TEST(ArrayWrite, EveryElementType) {
  double d[] = {1.5, 2.25, -3, 0};
  EXPECT_EQ(Array2ToString<double>(d, 2, 2, 2, L";,"), L"1.50,2.25;-3.00,0.00");
  float f[] = {1.25f, -2.75f};
  EXPECT_EQ(Array2ToString<float>(f, 1, 2, 0, L";,"), L"1,-3");
  float f1[] = {1.3f, -2.6f};
  EXPECT_EQ(Array3ToString<float>(f1, 2, 1, 1, 1, L"|;,"), L"1.3|-2.6");
  unsigned __int64 u[] = {std::numeric_limits<unsigned __int64>::max(), 0};
  EXPECT_EQ(Array2ToString<unsigned __int64>(u, 2, 1, L";,"), L"18446744073709551615;0");
  __int64 i64[] = {std::numeric_limits<__int64>::min()};
  EXPECT_EQ(Array3ToString<__int64>(i64, 1, 1, 1, L"|;,"), L"-9223372036854775808");
  char c[] = {-5, 65};
  EXPECT_EQ(Array2ToString<char>(c, 1, 2, L";,"), L"-5,65");
  unsigned char uc[] = {255, 0};
  EXPECT_EQ(Array2ToString<unsigned char>(uc, 2, 1, L";,"), L"255;0");
  short s[] = {-32768, 32767};
  EXPECT_EQ(Array2ToString<short>(s, 1, 2, L";,"), L"-32768,32767");
  unsigned short us[] = {65535};
  EXPECT_EQ(Array3ToString<unsigned short>(us, 1, 1, 1, L"|;,"), L"65535");
  unsigned int ui[] = {4294967295u, 1};
  EXPECT_EQ(Array2ToString<unsigned int>(ui, 2, 1, L";,"), L"4294967295;1");
}

TEST(ArrayWrite, BoolIsOneByteAnyNonZeroIsOne) {
  // Four bool bytes right before a guard: an element wider than a byte would read it.
  unsigned char bytes[] = {1, 0, 2, 255, 0xAB};
  bool* b = reinterpret_cast<bool*>(bytes);
  EXPECT_EQ(Array2ToString<bool>(b, 2, 2, L";,"), L"1,0;1,1");
  EXPECT_EQ(Array3ToString<bool>(b, 2, 1, 2, L"|;,"), L"1,0|1,1");
  unsigned char zeros[] = {0, 0, 0, 0, 1};
  EXPECT_EQ(Array2ToString<bool>(reinterpret_cast<bool*>(zeros), 2, 2, L";,"), L"0,0;0,0");
}

TEST(ArrayWrite, BadSizesAndNullDataAreReported) {
  int a[] = {1, 2, 3, 4};
  struct Z {
    unsigned __int64 d1, d2, d3;
    const wchar_t* position;
  };
  const Z zeros[] = {{0, 2, 0, L"Измерение 0 не имеет размера!"},
                     {2, 0, 0, L"Измерение 1 не имеет размера!"},
                     {0, 0, 0, L"Измерение 0 не имеет размера!"},
                     {1, 2, 0, nullptr}};
  for (const auto& z : zeros) {
    if (!z.position) continue;
    TestSupport::StdOutCapture out;
    std::wstring e = Thrown([&] { Array2ToString<int>(a, z.d1, z.d2, L";,"); });
    EXPECT_TRUE(Has(e, L"Имя массива \"NoName\".\r\n")) << e;
    EXPECT_TRUE(Has(e, z.position)) << e;
    EXPECT_EQ(out.Text(), TestSupport::Utf8(e));  // the zero-size report is printed as well
  }
  std::wstring e = Thrown([&] { Array3ToString<int>(a, 1, 2, 0, L"|;,"); });
  EXPECT_TRUE(Has(e, L"Измерение 2 не имеет размера!")) << e;
  e = Thrown([&] { Array3ToString<double>(nullptr, 1, 1, 1, 3, L"|;,"); });
  EXPECT_TRUE(Has(e, L"Указатель на первую ячейку базового массива не инициализирован!")) << e;
  const unsigned __int64 end = static_cast<unsigned __int64>(-1);
  e = Thrown([&] { Array2ToString<int>(a, 2, end, L";,"); });
  EXPECT_TRUE(Has(e, L"Измерение 1 не имеет размера!")) << e;
  e = Thrown([&] { Array3ToString<int>(a, 1ull << 32, 1ull << 32, 2, L"|;,"); });
  EXPECT_TRUE(Has(e, L"Произведение размеров измерений превышает 18446744073709551615!")) << e;
  std::vector<int> b(4, S);
  e = Thrown([&] { StringToArray3<int>(L"1,2", b.data(), 1, end - 1, 2, L"|;,"); });
  EXPECT_TRUE(Has(e, L"Измерение 1 не имеет размера!")) << e;
  EXPECT_EQ(b, std::vector<int>(4, S));
}

// Sizes whose product fits 64 bits but whose text no string could hold fail before an element is
// read: the elements lie before a no-access page.
TEST(ArrayWrite, SizesNoTextCouldHoldFailBeforeAnElementIsRead) {
  TestSupport::BeforeNoAccess<int> ints({1, 2, 3, 4});
  EXPECT_THROW(Array2ToString<int>(ints.data(), 1ull << 31, 1ull << 31, L";,"), std::length_error);
  EXPECT_THROW(Array3ToString<int>(ints.data(), 1ull << 20, 1ull << 20, 1ull << 21, L"|;,"), std::length_error);
  EXPECT_EQ(Array2ToString<int>(ints.data(), 2, 2, L";,"), L"1,2;3,4");
}

TEST(ArrayWrite, TooFewSeparatorsAreTheItemJoinersReport) {
  int a[] = {1, 2, 3, 4};
  const std::wstring two = Thrown([] { Utils::String::Vector2ToString(Utils::String::Rows{}, L";"); });
  EXPECT_TRUE(Has(two, L"Отсутствует разделитель значений.")) << two;
  EXPECT_EQ(Thrown([&] { Array2ToString<int>(a, 2, 2, L";"); }), two);
  const std::wstring three = Thrown([] { Utils::String::Vector3ToString(Utils::String::Planes{}, L";,"); });
  EXPECT_TRUE(Has(three, L"Отсутствует разделитель значений.")) << three;
  double d[] = {1.5};
  EXPECT_EQ(Thrown([&] { Array3ToString<double>(d, 1, 1, 1, 2, L";,"); }), three);
}

// The text of a two- or three-dimensional array is written in one pass over its elements; the
// plain way to the same text joins the one-dimensional texts of its rows with ";" and the rows of
// each plane, so joined, with "|".
template <class T>
void ShapesAreTheirRowsJoined(std::mt19937_64& random) {
  const bool real = std::is_floating_point<T>::value;
  for (int round = 0; round < 300; ++round) {
    // Every 50th shape is large enough for the text to be sized from its first items and grown.
    const unsigned __int64 most = round % 50 ? 5 : 40;
    const unsigned __int64 d1 = 1 + random() % most, d2 = 1 + random() % most, d3 = 1 + random() % most;
    std::vector<unsigned char> bytes(d1 * d2 * d3 * sizeof(T));
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
    if (real && round % 2) {  // half of the rounds ordinary values with ties, the others any bits
      for (size_t i = 0; i < bytes.size() / sizeof(T); ++i) {
        const T v = static_cast<T>(std::ldexp(double(static_cast<int>(random() % 20001) - 10000), -int(random() % 12)));
        std::memcpy(&bytes[i * sizeof(T)], &v, sizeof v);
      }
    }
    T* const data = reinterpret_cast<T*>(bytes.data());
    const unsigned short digits = static_cast<unsigned short>(random() % 8);
    auto row = [&](const T* first, unsigned __int64 n) {
      if constexpr (std::is_floating_point<T>::value)
        return Utils::String::ArrayToString<T>(first, n, digits, L",");
      else
        return Utils::String::ArrayToString<T>(first, n, L",");
    };
    auto plane = [&](const T* first, unsigned __int64 rows, unsigned __int64 items) {
      std::wstring text;
      for (unsigned __int64 r = 0; r < rows; ++r) text += (r ? L";" : L"") + row(first + r * items, items);
      return text;
    };
    std::wstring two = plane(data, d1, d2), three;
    for (unsigned __int64 p = 0; p < d1; ++p) three += (p ? L"|" : L"") + plane(data + p * d2 * d3, d2, d3);
    if constexpr (std::is_floating_point<T>::value) {
      ASSERT_EQ(Array2ToString<T>(data, d1, d2, digits, L";,"), two);
      ASSERT_EQ(Array3ToString<T>(data, d1, d2, d3, digits, L"|;,"), three);
    } else {
      ASSERT_EQ(Array2ToString<T>(data, d1, d2, L";,"), two);
      ASSERT_EQ(Array3ToString<T>(data, d1, d2, d3, L"|;,"), three);
    }
  }
}

TEST(ArrayWrite, EveryShapeIsItsRowsTextsJoined) {
  std::mt19937_64 random(2024);
  ShapesAreTheirRowsJoined<bool>(random);
  ShapesAreTheirRowsJoined<char>(random);
  ShapesAreTheirRowsJoined<unsigned char>(random);
  ShapesAreTheirRowsJoined<short>(random);
  ShapesAreTheirRowsJoined<unsigned short>(random);
  ShapesAreTheirRowsJoined<int>(random);
  ShapesAreTheirRowsJoined<unsigned int>(random);
  ShapesAreTheirRowsJoined<__int64>(random);
  ShapesAreTheirRowsJoined<unsigned __int64>(random);
  ShapesAreTheirRowsJoined<float>(random);
  ShapesAreTheirRowsJoined<double>(random);
}

// ---- readers ----

struct IntRead {
  const wchar_t* text;
  unsigned __int64 d1, d2, d3;  // d3 = 0: two dimensions
  unsigned __int64 count;
  std::vector<int> expected;  // the whole array after the read
};

unsigned __int64 Read(const IntRead& c, int* a) {
  return c.d3 == 0 ? StringToArray2<int>(c.text, a, c.d1, c.d2, L";,")
                   : StringToArray3<int>(c.text, a, c.d1, c.d2, c.d3, L"|;,");
}

TEST(ArrayRead, RowsArePacked) {
  const IntRead cases[] = {
      {L"1,2,3;4,5,6", 2, 3, 0, 6, {1, 2, 3, 4, 5, 6}},
      {L"1,2,3;4,5,6", 3, 2, 0, 6, {1, 2, 3, 4, 5, 6}},
      {L"1,2;3,4", 2, 3, 0, 4, {1, 2, 3, 4, S, S}},
      {L"1,2,3;4,5,6", 2, 2, 0, 4, {1, 2, 3, 4}},
      {L"1,2,3;4,5,6", 1, 3, 0, 3, {1, 2, 3}},
      {L"1;2;3", 3, 1, 0, 3, {1, 2, 3}},
      {L"5", 2, 2, 0, 1, {5, S, S, S}},
      {L"1,,3", 1, 3, 0, 3, {1, 0, 3}},
      {L"0x1F,017;-12.7", 2, 2, 0, 3, {31, 15, -12, S}},
      {L"1,2;3,4|5,6;7,8", 2, 2, 2, 8, {1, 2, 3, 4, 5, 6, 7, 8}},
      {L"1,2;3,4|5,6;7,8", 1, 2, 2, 4, {1, 2, 3, 4}},
      {L"1,2,3", 1, 1, 3, 3, {1, 2, 3}},
      {L"1|2|3", 3, 1, 1, 3, {1, 2, 3}},
      {L"1;2;3|4", 1, 1, 3, 3, {1, 2, 4}},
      {L"1,2,3,4,5", 1, 2, 2, 4, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    std::vector<int> a(c.expected.size(), S);
    a.push_back(G);
    EXPECT_EQ(Read(c, a.data()), c.count) << c.text;
    EXPECT_EQ(a.back(), G) << c.text;
    a.pop_back();
    EXPECT_EQ(a, c.expected) << c.text;
  }
}

TEST(ArrayRead, FailuresLeaveTheArrayUntouched) {
  struct F {
    const wchar_t* text;
    int dims;
    unsigned __int64 d1, d2, d3;
    const wchar_t* message;
  };
  const F cases[] = {
      {L"1,2;3,x", 2, 2, 2, 0, L"Строка \"x\" не является числом."},
      {L"", 2, 2, 2, 0, L"Отсутствует строка для преобразования."},
      {L"", 2, 0, 2, 0, L"Измерение 0 не имеет размера!"},
      {L"x", 2, 2, 0, 0, L"Измерение 1 не имеет размера!"},
      {L"1", 3, 1, 1, 0, L"Измерение 2 не имеет размера!"},
      {L"1;2|x;3", 3, 2, 2, 2, L"Строка \"x\" не является числом."},
      // The row without items of plane 1 is reached: refused before anything is written.
      {L"1;2;3|4", 3, 2, 2, 2, L"Отсутствует количество элементов."},
  };
  for (const auto& c : cases) {
    std::vector<int> a(8, S);
    a.push_back(G);
    std::wstring e =
        c.dims == 2 ? Thrown([&] { StringToArray2<int>(c.text, a.data(), c.d1, c.d2, L";,"); })
                    : Thrown([&] { StringToArray3<int>(c.text, a.data(), c.d1, c.d2, c.d3, L"|;,"); });
    EXPECT_TRUE(Has(e, c.message)) << c.text << "\n" << e;
    EXPECT_EQ(a, (std::vector<int>{S, S, S, S, S, S, S, S, G})) << c.text;
  }
}

TEST(ArrayRead, ViewIsNamedAfterTheConverter) {
  std::vector<int> a(4, S);
  std::wstring e = Thrown([&] { StringToArray2<int>(L"1", a.data(), 0, 2, L";,"); });
  EXPECT_TRUE(Has(e, L"Имя массива \"")) << e;
  EXPECT_TRUE(Has(e, L"Utils::String::StringToArray2(const std::wstring&,int*,")) << e;
  EXPECT_TRUE(Has(e, L"File: \"mt/MT.Arrays.h\"")) << e;
}

TEST(ArrayRead, NullArray) {
  std::wstring e = Thrown([] { StringToArray2<int>(L"1,2", nullptr, 1, 2, L";,"); });
  EXPECT_TRUE(Has(e, L"Указатель на первую ячейку базового массива не инициализирован!")) << e;
  e = Thrown([] { StringToArray3<int>(L"", nullptr, 1, 1, 2, L"|;,"); });
  EXPECT_TRUE(Has(e, L"Отсутствует строка для преобразования.")) << e;
}

TEST(ArrayRead, OtherTypes) {
  unsigned char bytes[] = {9, 9, 9, 9, 0xAB};
  EXPECT_EQ(StringToArray2<unsigned char>(L"1,0;2,1", bytes, 2, 2, L";,"), 4u);
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 5),
            (std::vector<unsigned char>{1, 0, 2, 1, 0xAB}));
  double d[] = {7, 7, 7, 7, 99};
  EXPECT_EQ(StringToArray3<double>(L"1.5|-0.25,2", d, 2, 1, 2, L"|;,"), 3u);
  EXPECT_EQ(std::vector<double>(d, d + 5), (std::vector<double>{1.5, -0.25, 2, 7, 99}));
  unsigned __int64 u[] = {0, 0};
  EXPECT_EQ(StringToArray2<unsigned __int64>(L"18446744073709551615;-1", u, 2, 1, L";,"), 2u);
  EXPECT_EQ(u[0], std::numeric_limits<unsigned __int64>::max());
  EXPECT_EQ(u[1], std::numeric_limits<unsigned __int64>::max());
  char c[] = {0, 0, 0};
  EXPECT_EQ(StringToArray2<char>(L"65,-1", c, 1, 2, L";,"), 2u);
  EXPECT_EQ(c[0], 65);
  EXPECT_EQ(c[1], -1);
  EXPECT_EQ(c[2], 0);
}

TEST(ArrayRoundTrip, WrittenTextReadsBack) {
  std::vector<double> src(3 * 4 * 5);
  for (size_t i = 0; i < src.size(); ++i) src[i] = (static_cast<double>(i) - 30) / 8;
  std::wstring text = Array3ToString<double>(src.data(), 3, 4, 5, 3, L"|;,");
  std::vector<double> back(src.size() + 1, 1e300);
  EXPECT_EQ(StringToArray3<double>(text, back.data(), 3, 4, 5, L"|;,"), src.size());
  EXPECT_EQ(back.back(), 1e300);
  back.pop_back();
  EXPECT_EQ(back, src);
}

}  // namespace

namespace {

TEST(FillRows, StartsAtTheGivenIndicesAndStopsAtTheEnd) {
  int a[7] = {S, S, S, S, S, S, G};
  Utils::Array::Wrapper<int, 2> view(L"v", true, a, 2ull, 3ull);
  const Utils::String::Rows2<int> rows{{1, 2}, {3, 4, 5}};
  EXPECT_EQ(view.FillRows(rows, 1ull, 0ull), 3u);  // from element (1, 0): 1 2 3, then full
  EXPECT_EQ(std::vector<int>(a, a + 7), (std::vector<int>{S, S, S, 1, 2, 3, G}));
  EXPECT_EQ(view.FillRows(rows, 0ull, 1ull), 5u);
  EXPECT_EQ(std::vector<int>(a, a + 7), (std::vector<int>{S, 1, 2, 3, 4, 5, G}));
  EXPECT_EQ(view.FillRows(rows), 5u);  // no indices: the first element
  EXPECT_EQ(std::vector<int>(a, a + 7), (std::vector<int>{1, 2, 3, 4, 5, 5, G}));
}

TEST(FillRows, RowWithoutItemsIsTheBlockCopysReport) {
  int a[9] = {S, S, S, S, S, S, S, S, G};
  Utils::Array::Wrapper<int, 3> view(L"v", true, a, 2ull, 2ull, 2ull);
  const Utils::String::Rows3<int> planes{{{1}, {2}}, {{4}, {}}};
  const std::wstring e = Thrown([&] { view.FillRows(planes); });
  EXPECT_TRUE(Has(e, L"Utils::Array::Base<int,3>::Operations")) << e;
  EXPECT_TRUE(Has(e, L"\r\nОтсутствует количество элементов.")) << e;
  EXPECT_EQ(std::vector<int>(a, a + 9), (std::vector<int>{S, S, S, S, S, S, S, S, G}));
  // The same planes into a view that is full before the empty row: no failure.
  Utils::Array::Wrapper<int, 3> small(L"v", true, a, 1ull, 1ull, 3ull);
  EXPECT_EQ(small.FillRows(planes), 3u);
  EXPECT_EQ(std::vector<int>(a, a + 4), (std::vector<int>{1, 2, 4, S}));
}

}  // namespace

namespace {

// The splitters cut by scanning the text once; these are the cuts written out step by step on a
// copy of the text, as plain as possible, to compare them with.
using Utils::String::Planes;
using Utils::String::Rows;

Rows Cut2(std::wstring copy, wchar_t r, wchar_t i) {
  if (copy.back() != r) copy.push_back(r);
  Rows rows;
  size_t start = 0;
  while (start < copy.size()) {
    const size_t end = copy.find(r, start);
    rows.emplace_back();
    for (size_t from = start;;) {
      size_t to = from;
      while (to < end && copy[to] != i) ++to;
      rows.back().push_back(copy.substr(from, to - from));
      if (to >= end) break;
      from = to + 1;
    }
    start = end + 1;
  }
  return rows;
}

Planes Cut3(std::wstring copy, wchar_t p, wchar_t r, wchar_t i) {
  if (copy.back() != p) copy.push_back(p);
  const size_t np = std::count(copy.begin(), copy.end(), p);
  const size_t nr = std::count(copy.begin(), copy.end(), r);
  const size_t perPlane = nr / np + 1;
  Planes planes(np, Rows(perPlane));
  size_t start = 0;
  for (Rows& plane : planes) {
    const size_t planeEnd = copy.find(p, start);
    size_t rowStart = start;
    for (size_t taken = 0; taken < perPlane; ++taken) {
      size_t rowEnd = rowStart;
      while (copy[rowEnd] != p && copy[rowEnd] != r) ++rowEnd;
      for (size_t from = rowStart;;) {
        size_t to = from;
        while (to < rowEnd && copy[to] != i) ++to;
        plane[taken].push_back(copy.substr(from, to - from));
        if (to >= rowEnd) break;
        from = to + 1;
      }
      if (rowEnd >= planeEnd) break;
      rowStart = rowEnd + 1;
    }
    start = planeEnd + 1;
  }
  return planes;
}

template <class V>
unsigned __int64 Items(const V& v) {
  if constexpr (std::is_same<V, std::wstring>::value) {
    return 1;
  } else {
    unsigned __int64 n = 0;
    for (const auto& e : v) n += Items(e);
    return n;
  }
}

int Number(const std::wstring& s) { return s.empty() ? 0 : std::stoi(s); }

// Every text of up to seven characters over one digit and the three separators: the item and
// typed splitters give the same rows, planes and counts as the plain cuts.
TEST(Splitters, EveryShortTextCutsAsWrittenOut) {
  const wchar_t alphabet[] = {L'1', L',', L';', L'|'};
  std::vector<std::wstring> texts;
  for (size_t length = 1; length <= 7; ++length) {
    size_t total = 1;
    for (size_t k = 0; k < length; ++k) total *= 4;
    for (size_t code = 0; code < total; ++code) {
      std::wstring t;
      for (size_t k = 0, c = code; k < length; ++k, c /= 4) t += alphabet[c % 4];
      texts.push_back(t);
    }
  }
  for (const std::wstring& t : texts) {
    const Planes planes = Cut3(t, L'|', L';', L',');
    Planes got3{{{L"stale"}}};
    ASSERT_EQ(Utils::String::StringToVector3(t, got3, L"|;,"), Items(planes)) << t;
    ASSERT_EQ(got3, planes) << t;
    Utils::String::Rows3<int> typed3{{{7}}};
    ASSERT_EQ(Utils::String::StringToVector3<int>(t, typed3, L"|;,"), Items(planes)) << t;
    ASSERT_EQ(typed3.size(), planes.size()) << t;
    for (size_t p = 0; p < planes.size(); ++p) {
      ASSERT_EQ(typed3[p].size(), planes[p].size()) << t;
      for (size_t r = 0; r < planes[p].size(); ++r) {
        ASSERT_EQ(typed3[p][r].size(), planes[p][r].size()) << t;
        for (size_t k = 0; k < planes[p][r].size(); ++k)
          ASSERT_EQ(typed3[p][r][k], Number(planes[p][r][k])) << t;
      }
    }

    const Rows rows = Cut2(t, L';', L',');
    Rows got2{{L"stale"}};
    ASSERT_EQ(Utils::String::StringToVector2(t, got2, L";,"), Items(rows)) << t;
    ASSERT_EQ(got2, rows) << t;
    if (t.find(L'|') != std::wstring::npos) continue;  // "|" is no separator of two levels: no number
    Utils::String::Rows2<int> typed2{{7}};
    ASSERT_EQ(Utils::String::StringToVector2<int>(t, typed2, L";,"), Items(rows)) << t;
    ASSERT_EQ(typed2.size(), rows.size()) << t;
    for (size_t r = 0; r < rows.size(); ++r) {
      ASSERT_EQ(typed2[r].size(), rows[r].size()) << t;
      for (size_t k = 0; k < rows[r].size(); ++k) ASSERT_EQ(typed2[r][k], Number(rows[r][k])) << t;
    }
  }
}

// The typed splitters fail as the item splitters do, with the same reports, and keep what their
// output held.
TEST(Splitters, TypedFailuresAreTheItemSplittersReports) {
  struct F {
    const wchar_t* text;
    const wchar_t* separators;
  };
  const F twos[] = {{L"", L";,"}, {L"1", L""}, {L"1", L";"}};
  for (const auto& f : twos) {
    Rows rows;
    const std::wstring expected = Thrown([&] { Utils::String::StringToVector2(f.text, rows, f.separators); });
    Utils::String::Rows2<int> typed{{5}};
    EXPECT_EQ(Thrown([&] { Utils::String::StringToVector2<int>(f.text, typed, f.separators); }), expected);
    EXPECT_EQ(typed, (Utils::String::Rows2<int>{{5}}));
  }
  const F threes[] = {{L"", L"|;,"}, {L"1", L""}, {L"1", L"|;"}};
  for (const auto& f : threes) {
    Planes planes;
    const std::wstring expected = Thrown([&] { Utils::String::StringToVector3(f.text, planes, f.separators); });
    Utils::String::Rows3<int> typed{{{5}}};
    EXPECT_EQ(Thrown([&] { Utils::String::StringToVector3<int>(f.text, typed, f.separators); }), expected);
    EXPECT_EQ(typed, (Utils::String::Rows3<int>{{{5}}}));
  }
  Utils::String::Rows3<int> typed{{{5}}};
  EXPECT_TRUE(Has(Thrown([&] { Utils::String::StringToVector3<int>(L"1;2|3,y", typed, L"|;,"); }),
                  L"Строка \"y\" не является числом."));
  EXPECT_EQ(typed, (Utils::String::Rows3<int>{{{5}}}));
}

}  // namespace
