// One-dimensional numeric arrays and their value text, over caller memory.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "mt/MT.NumberArray.h"
#include "support/CallerMemory.h"
#include "support/Reports.h"

using namespace Utils::String;

using TestSupport::EndsWith;
using TestSupport::Thrown;
using TestSupport::Utf8;

namespace {

// A caller array of `size` elements of T followed by a guard, all filled with a sentinel byte.
template <typename T> class Buffer {
 public:
  static constexpr unsigned char kSentinel = 0xA5;
  static constexpr size_t kGuard = 16;
  explicit Buffer(size_t size) : size_(size), bytes_(size * sizeof(T) + kGuard, kSentinel) {}
  T* data() { return reinterpret_cast<T*>(bytes_.data()); }
  T at(size_t i) const {
    T value;
    memcpy(&value, bytes_.data() + i * sizeof(T), sizeof(T));
    return value;
  }
  // Elements from `from` on and the guard still hold the sentinel.
  bool UntouchedFrom(size_t from) const {
    for (size_t i = from * sizeof(T); i < bytes_.size(); ++i)
      if (bytes_[i] != kSentinel) return false;
    return true;
  }

 private:
  size_t size_;
  std::vector<unsigned char> bytes_;
};

}  // namespace

TEST(ArrayToString, WriterTable) {
  const int ints[] = {1, 2, 3};
  const unsigned char boolBytes[] = {1, 0, 1, 2, 255};  // a bool element is its byte
  const char chars[] = {65, -1};
  const double doubles[] = {1.5, -0.25};
  const float floats[] = {0.1f, -3.0f};
  const unsigned long long big[] = {std::numeric_limits<unsigned long long>::max(), 0};
  const long long longs[] = {std::numeric_limits<long long>::min()};
  const unsigned short ushorts[] = {65535, 0, 7};
  const short shorts[] = {-32768, 32767};
  const unsigned int uints[] = {4294967295u};
  const unsigned char uchars[] = {0, 255};
  struct Case {
    std::wstring actual;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {ArrayToString<int>(ints, 3, L","), L"1,2,3"},
      {ArrayToString<bool>(reinterpret_cast<const bool*>(boolBytes), 3, L","), L"1,0,1"},
      {ArrayToString<bool>(reinterpret_cast<const bool*>(boolBytes), 5, L","), L"1,0,1,1,1"},
      {ArrayToString<char>(chars, 2, L","), L"65,-1"},
      {ArrayToString<double>(doubles, 2, 2, L","), L"1.50,-0.25"},
      {ArrayToString<float>(floats, 2, 10, L","), L"0.1000000015,-3.0000000000"},
      {ArrayToString<double>(doubles, 2, 0, L","), L"2,-0"},
      {ArrayToString<unsigned long long>(big, 1, L","), L"18446744073709551615"},
      {ArrayToString<unsigned long long>(big, 2, L";"), L"18446744073709551615;0"},
      {ArrayToString<long long>(longs, 1, L","), L"-9223372036854775808"},
      {ArrayToString<unsigned short>(ushorts, 3, L","), L"65535,0,7"},
      {ArrayToString<short>(shorts, 2, L","), L"-32768,32767"},
      {ArrayToString<unsigned int>(uints, 1, L","), L"4294967295"},
      {ArrayToString<unsigned char>(uchars, 2, L","), L"0,255"},
      {ArrayToString<int>(ints, 0, L","), L""},
      {ArrayToString<int>(nullptr, 0, L","), L""},  // nothing is read
      {VectorToString<int>(std::vector<int>{4, -5}, L","), L"4,-5"},
      {VectorToString<bool>(std::vector<bool>{true, false}, L","), L"1,0"},
      {VectorToString<double>(std::vector<double>{2.5}, 3, L","), L"2.500"},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    EXPECT_EQ(cases[i].actual, cases[i].expected) << "row " << i;
}

TEST(ArrayToString, RefusesANullArrayAndAMissingSeparator) {
  const std::wstring null = Thrown([] { ArrayToString<int>(nullptr, 3, L","); });
  EXPECT_TRUE(EndsWith(null, L"\nУказатель на первую ячейку массива не инициализирован!\n")) << Utf8(null);
  EXPECT_NE(null.find(L"Utils::String::ArrayToString<int>(const int *const ,const unsigned __int64,const class "),
            std::wstring::npos)
      << Utf8(null);
  const std::wstring nullReal = Thrown([] { ArrayToString<double>(nullptr, 1, 2, L","); });
  EXPECT_NE(nullReal.find(L"ArrayToString<double>(const double *const ,const unsigned __int64,const unsigned short,"),
            std::wstring::npos);
  const int ints[] = {1};
  EXPECT_TRUE(EndsWith(Thrown([&] { ArrayToString<int>(ints, 1, L""); }), L"\nОтсутствует разделитель значений.\n"));
}

// The terminal's whole-array count (2^64-1), the other end mark of a size list (2^64-2) and counts
// whose elements would exceed 2^64-1 bytes are no array's length: refused before an element is
// read (the items lie before a no-access page), also with a null array.
TEST(ArrayToString, RefusesCountsThatAreNoArraysLength) {
  using U64 = unsigned long long;
  const U64 whole = ~0ull;
  const std::wstring noSize = L"\nИзмерение 0 не имеет размера!\n";
  const std::wstring tooMany = L"\nПроизведение размеров измерений превышает 18446744073709551615!\n";
  TestSupport::BeforeNoAccess<int> ints({1, 2, 3});
  TestSupport::BeforeNoAccess<double> doubles({1.5});
  TestSupport::BeforeNoAccess<unsigned short> shorts({7});
  TestSupport::BeforeNoAccess<unsigned char> bytes({1});
  const bool* const bools = reinterpret_cast<const bool*>(bytes.data());
  struct Case {
    std::function<std::wstring()> call;
    std::wstring tail;
  };
  const Case cases[] = {
      {[&] { return ArrayToString<int>(ints.data(), whole, L","); }, noSize},
      {[&] { return ArrayToString<int>(ints.data(), whole - 1, L","); }, noSize},
      {[&] { return ArrayToString<int>(ints.data(), whole / 4 + 1, L","); }, tooMany},
      {[&] { return ArrayToString<int>(nullptr, whole, L","); }, noSize},
      {[&] { return ArrayToString<double>(doubles.data(), whole - 1, 2, L","); }, noSize},
      {[&] { return ArrayToString<double>(doubles.data(), whole / 8 + 1, 2, L","); }, tooMany},
      {[&] { return ArrayToString<unsigned short>(shorts.data(), 1ull << 63, L","); }, tooMany},
      {[&] { return ArrayToString<bool>(bools, whole, L","); }, noSize},
      {[&] { return ArrayToString<unsigned char>(bytes.data(), whole - 1, L""); }, noSize},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const std::wstring report = Thrown(cases[i].call);
    EXPECT_TRUE(EndsWith(report, cases[i].tail)) << "row " << i << ": " << Utf8(report);
  }
  const std::wstring report = Thrown([&] { ArrayToString<double>(doubles.data(), whole, 2, L","); });
  EXPECT_NE(report.find(L"ArrayToString<double>(const double *const ,const unsigned __int64,const unsigned short,"),
            std::wstring::npos)
      << Utf8(report);
  EXPECT_NE(report.find(L"File: \"mt/MT.NumberArray.cpp\""), std::wstring::npos) << Utf8(report);
  // Counts below these whose text no string could hold fail before an element is read as well.
  EXPECT_THROW(ArrayToString<int>(ints.data(), whole / 4, L","), std::length_error);
  EXPECT_THROW(ArrayToString<unsigned char>(bytes.data(), whole - 2, L","), std::length_error);
  EXPECT_EQ(ArrayToString<int>(ints.data(), 3, L","), L"1,2,3");
}

TEST(StringToArray, StoresAtMostCountAndNothingPastIt) {
  struct Case {
    const wchar_t* text;
    size_t count;
    std::vector<int> stored;
  };
  const Case cases[] = {
      {L"1,2,3", 5, {1, 2, 3}},  {L"1,2,3", 2, {1, 2}},    {L"1,2,3", 0, {}},         {L"1,2,3,", 5, {1, 2, 3}},
      {L"1,,3", 5, {1, 0, 3}},   {L"7", 5, {7}},           {L"12.7,-3.2", 5, {12, -3}}, {L",", 3, {0}},
      {L"0x10,010,-0", 3, {16, 8, 0}},
  };
  for (const Case& c : cases) {
    Buffer<int> buffer(c.count);
    EXPECT_EQ(StringToArray<int>(c.text, buffer.data(), c.count, L","), c.stored.size()) << Utf8(c.text);
    for (size_t i = 0; i < c.stored.size(); ++i) EXPECT_EQ(buffer.at(i), c.stored[i]) << Utf8(c.text) << " " << i;
    EXPECT_TRUE(buffer.UntouchedFrom(c.stored.size())) << Utf8(c.text);
  }
  // A larger caller array keeps its contents after the stored elements.
  Buffer<int> wide(5);
  EXPECT_EQ(StringToArray<int>(L"1,2,3", wide.data(), 5, L","), 3u);
  EXPECT_TRUE(wide.UntouchedFrom(3));
}

TEST(StringToArray, NarrowAndFloatingTypes) {
  Buffer<unsigned char> bytes(3);
  EXPECT_EQ(StringToArray<unsigned char>(L"255,256,-1", bytes.data(), 3, L","), 3u);
  EXPECT_EQ(bytes.at(0), 255);
  EXPECT_EQ(bytes.at(1), 0);
  EXPECT_EQ(bytes.at(2), 255);
  EXPECT_TRUE(bytes.UntouchedFrom(3));

  // The bool arrays are read through the unsigned char reader: each element gets the byte.
  Buffer<bool> flags(3);
  EXPECT_EQ(StringToArray<unsigned char>(L"1,0,2", reinterpret_cast<unsigned char*>(flags.data()), 3, L","), 3u);
  const unsigned char* raw = reinterpret_cast<const unsigned char*>(flags.data());
  EXPECT_EQ(raw[0], 1);
  EXPECT_EQ(raw[1], 0);
  EXPECT_EQ(raw[2], 2);
  EXPECT_TRUE(flags.UntouchedFrom(3));

  Buffer<double> reals(2);
  EXPECT_EQ(StringToArray<double>(L"12.7,-3.2", reals.data(), 2, L","), 2u);
  EXPECT_EQ(reals.at(0), 12.7);
  EXPECT_EQ(reals.at(1), -3.2);
  EXPECT_TRUE(reals.UntouchedFrom(2));

  Buffer<float> singles(2);
  EXPECT_EQ(StringToArray<float>(L"0.1,1" + std::wstring(39, L'0'), singles.data(), 2, L","), 2u);
  EXPECT_EQ(singles.at(0), 0.1f);
  EXPECT_EQ(singles.at(1), std::numeric_limits<float>::infinity());

  Buffer<short> shorts(2);
  EXPECT_EQ(StringToArray<short>(L"-32769,65535", shorts.data(), 2, L","), 2u);
  EXPECT_EQ(shorts.at(0), 32767);
  EXPECT_EQ(shorts.at(1), -1);
  EXPECT_TRUE(shorts.UntouchedFrom(2));
}

TEST(StringToArray, AFailedReadStoresNothing) {
  struct Case {
    const wchar_t* text;
    size_t count;
    std::wstring message;
  };
  const Case cases[] = {
      {L"1,x,3", 1, L"Строка \"x\" не является числом."},  // after the count, still converted
      {L"1,2,x", 5, L"Строка \"x\" не является числом."},
      {L"1;2", 5, L"Строка \"1;2\" не является числом."},
      {L"1, 2", 5, L"Строка \" 2\" не является числом."},
      {L"", 5, L"Отсутствует строка для преобразования."},
  };
  for (const Case& c : cases) {
    Buffer<int> buffer(c.count);
    const std::wstring report = Thrown([&] { StringToArray<int>(c.text, buffer.data(), c.count, L","); });
    EXPECT_TRUE(EndsWith(report, L"\n" + c.message + L"\n")) << Utf8(c.text) << ": " << Utf8(report);
    EXPECT_TRUE(buffer.UntouchedFrom(0)) << Utf8(c.text);
  }
  const std::wstring empty = Thrown([] {
    int one;
    StringToArray<int>(L"", &one, 1, L",");
  });
  EXPECT_NE(empty.find(L"Utils::String::StringToVector("), std::wstring::npos);
  EXPECT_TRUE(EndsWith(Thrown([] {
                         int one;
                         StringToArray<int>(L"1", &one, 1, L"");
                       }),
                       L"\nОтсутствует разделитель значений.\n"));
}

TEST(StringToArray, RefusesANullArrayWithACount) {
  const std::wstring report = Thrown([] { StringToArray<double>(L"1,2", nullptr, 2, L","); });
  EXPECT_TRUE(EndsWith(report, L"\nУказатель на первую ячейку массива не инициализирован!\n")) << Utf8(report);
  EXPECT_NE(report.find(L"unsigned __int64 __cdecl Utils::String::StringToArray<double>(class "), std::wstring::npos);
  // A count of 0 reads nothing into the array, which may then be null.
  EXPECT_EQ(StringToArray<double>(L"1,2", nullptr, 0, L","), 0u);
}

TEST(StringToVector, TypedReplacesTheVectorOrLeavesIt) {
  std::vector<int> values = {9, 9, 9, 9};
  EXPECT_EQ(StringToVector<int>(L"1,-2", values, L","), 2u);
  EXPECT_EQ(values, (std::vector<int>{1, -2}));
  Thrown([&] { StringToVector<int>(L"3,y", values, L","); });
  EXPECT_EQ(values, (std::vector<int>{1, -2}));
}

namespace {
template <typename T> void RoundTrips(std::mt19937_64& random, const unsigned short digits) {
  for (int round = 0; round < 50; ++round) {
    const size_t n = 1 + random() % 40;
    std::vector<T> values(n);
    for (T& v : values) {
      if constexpr (std::is_floating_point_v<T>) v = T(double(static_cast<long long>(random() % 2000001) - 1000000) / 64);
      else v = static_cast<T>(random());
    }
    std::wstring text;
    if constexpr (std::is_floating_point_v<T>) text = ArrayToString<T>(values.data(), n, digits, L",");
    else text = ArrayToString<T>(values.data(), n, L",");
    Buffer<T> back(n + 3);
    ASSERT_EQ(StringToArray<T>(text, back.data(), n + 3, L","), n) << Utf8(text);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(back.at(i), values[i]) << Utf8(text);
    ASSERT_TRUE(back.UntouchedFrom(n));
  }
}
}  // namespace

TEST(NumberArray, RoundTripsOfEveryType) {
  std::mt19937_64 random(11);
  RoundTrips<char>(random, 0);
  RoundTrips<unsigned char>(random, 0);
  RoundTrips<short>(random, 0);
  RoundTrips<unsigned short>(random, 0);
  RoundTrips<int>(random, 0);
  RoundTrips<unsigned int>(random, 0);
  RoundTrips<long long>(random, 0);
  RoundTrips<unsigned long long>(random, 0);
  RoundTrips<float>(random, 6);   // sixty-fourths are exact with 6 decimals
  RoundTrips<double>(random, 6);
}
