// Number text: writers and readers of the eleven value types.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "mt/MT.Number.h"
#include "support/Reports.h"

using Utils::NumToStrW;
using Utils::String::AppendNumberW;
using Utils::String::StringToNumberW;

using TestSupport::Thrown;
using TestSupport::Utf8;

namespace {

// Formats a value for failure messages. Floating values get 17 significant digits, which is enough
// to tell any two doubles apart. Integers are widened to long long or unsigned long long, so char
// and unsigned char print as numbers rather than characters.
template <typename T> std::string Show(T value) {
  if constexpr (std::is_floating_point_v<T>) {
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%.17g", double(value));
    return buffer;
  } else if constexpr (std::is_signed_v<T>) {
    return std::to_string(static_cast<long long>(value));
  } else {
    return std::to_string(static_cast<unsigned long long>(value));
  }
}

// Floating values must also agree in sign bit, so -0.0 and 0.0 differ here although they compare
// equal; a NaN never matches, because a == b is false for it.
template <typename T> bool Same(T a, T b) {
  if constexpr (std::is_floating_point_v<T>) return a == b && std::signbit(a) == std::signbit(b);
  else return a == b;
}

// 64-bit limits shared by the writer and reader tables.
constexpr long long kInt64Min = std::numeric_limits<long long>::min();
constexpr long long kInt64Max = std::numeric_limits<long long>::max();
constexpr unsigned long long kUInt64Max = std::numeric_limits<unsigned long long>::max();
const double kInf = std::numeric_limits<double>::infinity();
const float kInfF = std::numeric_limits<float>::infinity();

}  // namespace

// --- Writing ---------------------------------------------------------------------------------

TEST(NumToStrW, WriterTable) {
  // Each actual text is produced while the array is built, so every writer call runs before the
  // first comparison; a writer that throws ends the test before any row is checked.
  struct Case {
    std::wstring actual;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {NumToStrW<bool>(true), L"1"},
      {NumToStrW<bool>(false), L"0"},
      {NumToStrW<char>(-5), L"-5"},
      {NumToStrW<char>(65), L"65"},  // a number, not the letter A
      {NumToStrW<char>(-128), L"-128"},
      {NumToStrW<unsigned char>(255), L"255"},
      {NumToStrW<unsigned char>(0), L"0"},
      {NumToStrW<short>(-32768), L"-32768"},
      {NumToStrW<unsigned short>(65535), L"65535"},
      {NumToStrW<int>(1234567), L"1234567"},  // no grouping
      {NumToStrW<int>(-2147483647 - 1), L"-2147483648"},
      {NumToStrW<unsigned int>(4294967295u), L"4294967295"},
      {NumToStrW<long long>(kInt64Min), L"-9223372036854775808"},
      {NumToStrW<long long>(kInt64Max), L"9223372036854775807"},
      {NumToStrW<unsigned long long>(kUInt64Max, 1, true), L"18446744073709551615"},
      {NumToStrW<double>(3.14159, 2), L"3.14"},
      {NumToStrW<double>(2, 3), L"2.000"},
      {NumToStrW<double>(1234.4, 0), L"1234"},
      {NumToStrW<double>(1234567.891, 1), L"1234567.9"},
      {NumToStrW<double>(1.5, 2), L"1.50"},
      {NumToStrW<double>(-0.004, 2), L"-0.00"},  // a negative value keeps its sign
      {NumToStrW<double>(-0.0, 1), L"-0.0"},
      {NumToStrW<double>(0.0, 0), L"0"},
      {NumToStrW<double>(-1.25, 1), L"-1.2"},    // exact tie: to even
      {NumToStrW<double>(2.5, 0), L"2"},         // exact tie: to even
      {NumToStrW<double>(3.5, 0), L"4"},         // exact tie: to even
      {NumToStrW<double>(0.125, 2), L"0.12"},    // exact tie: to even
      {NumToStrW<double>(2.675, 2), L"2.67"},    // 2.67499999... in binary
      {NumToStrW<double>(1e21, 0), L"1000000000000000000000"},  // never an exponent
      {NumToStrW<double>(1e35, 0), L"99999999999999996863366107917975552"},  // exact integer digits
      {NumToStrW<double>(0.1, 40), L"0.1000000000000000055511151231257827021182"},  // exact beyond 36
      {NumToStrW<float>(0.1f, 10), L"0.1000000015"},  // the float's stored value
      {NumToStrW<float>(-3.0f, 2), L"-3.00"},
      {NumToStrW<float>(16777217.0f, 0), L"16777216"},
      {NumToStrW<double>(kInf, 2), L"inf"},
      {NumToStrW<double>(-kInf, 2), L"-inf"},
      {NumToStrW<double>(std::numeric_limits<double>::quiet_NaN(), 2), L"nan"},
      {NumToStrW<double>(-std::numeric_limits<double>::quiet_NaN(), 0), L"nan"},  // a NaN's sign is not written
      {NumToStrW<float>(-std::numeric_limits<float>::quiet_NaN(), 3), L"nan"},
      {NumToStrW<float>(-kInfF, 0), L"-inf"},
  };
  // Counting rows with sizeof keeps the loop in step with the table, and the row index in the
  // message locates the failing entry.
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    EXPECT_EQ(cases[i].actual, cases[i].expected) << "row " << i;
}

TEST(NumToStrW, LargestValueWithManyDecimals) {
  // 309 integer digits, the point and 65535 decimals: nothing is cut.
  const std::wstring text = NumToStrW<double>(-std::numeric_limits<double>::max(), 65535);
  // The sign, then the 309 integer digits of the largest double (about 1.8e308), the point and
  // 65535 decimals: 65846 characters in all.
  ASSERT_EQ(text.size(), 1u + 309u + 1u + 65535u);
  EXPECT_EQ(text.substr(0, 8), L"-1797693");
  // Index 310 is the point, right after the sign and the 309 digits; from 311 on every decimal is
  // zero, because the largest double is an integer.
  EXPECT_EQ(text.substr(310, 3), L".00");
  EXPECT_EQ(text.find_first_not_of(L'0', 311), std::wstring::npos);
}

// The fixed-notation text is the exact binary value rounded to the decimals, ties to even (a
// differential run against exact decimal arithmetic over 200,000 random doubles and 0 to 40
// decimals agreed everywhere; these are some of its cases, expected texts computed exactly).
TEST(NumToStrW, FixedNotationAgreesWithExactArithmetic) {
  // One row: a double, the number of decimals to write, and the exactly computed text.
  struct Case {
    double value;
    unsigned short digits;
    const wchar_t* expected;
  };
  const Case cases[] = {
#include "number_text_fixed_cases.inc"
  };
  // Show prints the value and the message adds the decimal count, which identifies a failing row,
  // since rows carry no names.
  for (const Case& c : cases)
    EXPECT_EQ(NumToStrW<double>(c.value, c.digits), c.expected) << Show(c.value) << " with " << c.digits;
}

TEST(NumToStrW, EqualsTheGeneralFixedFormatter) {
  // Short texts are made in integer arithmetic; they must equal what the general fixed-notation
  // formatter gives, for every kind of double and 0 to 40 decimals.
  std::mt19937_64 random(99);
  // Supplies the random sign and leading digits for the second kind of input.
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  // 2048 characters hold the longest fixed text this test asks for: the sign, 309 integer digits,
  // the point and 40 decimals.
  char buffer[2048];
  // i % 4 picks one of four input kinds in turn, so each kind gets 75000 rows.
  for (int i = 0; i < 300000; ++i) {
    double value;
    switch (i % 4) {
      case 0: {
        // Raw 64-bit patterns cover NaNs, infinities, subnormals and huge values that ordinary
        // distributions miss.
        const unsigned long long bits = random();
        memcpy(&value, &bits, sizeof value);
        break;
      }
      // A value in (-1, 1) scaled by a power of ten from 10^-20 to 10^19.
      case 1: value = unit(random) * std::pow(10.0, int(random() % 40) - 20); break;
      // Integers from -1000000 to 1000000 divided by 10^0 up to 10^9 give short, decimal-looking
      // values such as -123.4567.
      case 2: value = double(static_cast<long long>(random() % 2000001) - 1000000) / std::pow(10.0, int(random() % 10)); break;
      // m / 2^e with m below 1024 and e below 30 is exact in binary, so rounding hits true halfway
      // cases; for example, m = 5 and e = 2 give 1.25, which with one decimal must become 1.2.
      default: value = std::ldexp(double(random() % 1024), -int(random() % 30)); break;  // exact ties
    }
    // Between 0 and 40 decimals for each row.
    const unsigned short digits = static_cast<unsigned short>(random() % 41);
    // std::to_chars with chars_format::fixed and a precision writes the exact value rounded to
    // that many decimals, and r.ptr marks the end; the result is not NUL-terminated, so the string
    // is built from the range.
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    // Every NaN is "nan"; the general formatter writes "-nan" when its sign bit is set.
    const std::wstring expected = std::isnan(value) ? std::wstring(L"nan") : std::wstring(buffer, r.ptr);
    // ASSERT stops at the first mismatch, so 300000 rows cannot flood the log.
    ASSERT_EQ(NumToStrW<double>(value, digits), expected) << Show(value) << " with " << digits;
  }
}

// The same random bits feed six appends onto one string that starts with "x". The result must be
// that "x" followed by each writer's own text, so appending keeps the existing text and puts
// nothing between numbers.
TEST(AppendNumberW, EqualsTheWritersOfEveryType) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 2000; ++i) {
    const unsigned long long bits = random();
    double real;
    memcpy(&real, &bits, sizeof real);
    // Between 0 and 19 decimals for the two floating writers.
    const unsigned short digits = static_cast<unsigned short>(random() % 20);
    std::wstring out = L"x";
    AppendNumberW<char>(out, char(bits), 0);
    AppendNumberW<unsigned short>(out, static_cast<unsigned short>(bits), 0);
    AppendNumberW<unsigned long long>(out, bits, 0);
    AppendNumberW<int>(out, int(bits), 0);
    AppendNumberW<double>(out, real, digits);
    // Dividing a converted integer by 7 gives floats with long fractions, unlike the raw bit
    // patterns used for real.
    AppendNumberW<float>(out, float(int(bits)) / 7.0f, digits);
    const std::wstring expected = L"x" + NumToStrW<char>(char(bits)) +
                                  NumToStrW<unsigned short>(static_cast<unsigned short>(bits)) +
                                  NumToStrW<unsigned long long>(bits, 1, true) + NumToStrW<int>(int(bits)) +
                                  NumToStrW<double>(real, digits) + NumToStrW<float>(float(int(bits)) / 7.0f, digits);
    ASSERT_EQ(out, expected);
  }
}

// --- Reading ---------------------------------------------------------------------------------

namespace {

// One reader row: the text to read and a type-erased check, so a single array can hold rows for
// all eleven types.
struct ReadCase {
  std::wstring text;
  std::function<testing::AssertionResult(const std::wstring&)> check;
};

// Builds a row whose check reads the text as T and compares the result with Same, so a zero with
// the wrong sign also fails; the failure message shows both values through Show.
template <typename T> ReadCase Reads(const std::wstring& text, T expected) {
  return {text, [expected](const std::wstring& t) -> testing::AssertionResult {
            const T got = StringToNumberW<T>(t);
            if (Same(got, expected)) return testing::AssertionSuccess();
            return testing::AssertionFailure() << "got " << Show(got) << ", expected " << Show(expected);
          }};
}

}  // namespace

TEST(StringToNumberW, ReaderTable) {
  // Worked rows: "0x10000000000000000" needs 65 bits, so for double it gives 0, like every integer
  // run beyond 64 bits, not 2^64. For float, 340282356779733661637539395458142568448 is exactly
  // halfway between the largest float (2^128 - 2^104) and 2^128. A tie goes to the even neighbour,
  // and the largest float's mantissa is odd, so it becomes infinity, while the shorter text just
  // below that point stays the largest float. "0." followed by 323 zeros and a 5 is 5e-324, whose
  // nearest double is the smallest subnormal.
  const ReadCase cases[] = {
      // The empty text is 0 for every type.
      Reads<bool>(L"", false), Reads<char>(L"", 0), Reads<unsigned char>(L"", 0), Reads<short>(L"", 0),
      Reads<unsigned short>(L"", 0), Reads<int>(L"", 0), Reads<unsigned int>(L"", 0u), Reads<long long>(L"", 0),
      Reads<unsigned long long>(L"", 0), Reads<float>(L"", 0.0f), Reads<double>(L"", 0.0),
      // Plain values, signs, zeros.
      Reads<int>(L"123", 123), Reads<int>(L"+123", 123), Reads<int>(L"-123", -123), Reads<int>(L"-0", 0),
      Reads<int>(L"00", 0), Reads<double>(L"00", 0.0), Reads<double>(L"-0", -0.0), Reads<char>(L"-5", -5),
      Reads<char>(L"65", 65),
      // Hexadecimal and octal; "012" is octal, not twelve.
      Reads<int>(L"0x1F", 31), Reads<int>(L"0X1f", 31), Reads<int>(L"017", 15), Reads<int>(L"012", 10),
      Reads<unsigned char>(L"0377", 255), Reads<char>(L"0xFF", -1),
      // Hexadecimal into float and double: read as an integer, then converted. A leading zero is no
      // octal mark for a floating value: the digits are read as decimal ones.
      Reads<double>(L"0x1F", 31.0), Reads<float>(L"0x1F", 31.0f), Reads<double>(L"017", 17.0),
      Reads<float>(L"017", 17.0f), Reads<double>(L"07", 7.0), Reads<double>(L"0010", 10.0),
      Reads<double>(L"0" + std::wstring(25, L'7'), 7777777777777777777777777.0), Reads<float>(L"0xff", 255.0f),
      Reads<double>(L"0xFFFFFFFFFFFFFFFF", 18446744073709551615.0), Reads<double>(L"0x10000000000000000", 0.0),
      // A fraction is cut off for integers, read for floating types.
      Reads<int>(L"12.7", 12), Reads<int>(L"-12.7", -12), Reads<double>(L"12.7", 12.7), Reads<double>(L"-12.7", -12.7),
      Reads<int>(L".5", 0), Reads<double>(L".5", 0.5), Reads<double>(L"5.", 5.0), Reads<double>(L"-.25", -0.25),
      Reads<float>(L"0.1", 0.1f), Reads<double>(L"10.75", 10.75), Reads<int>(L"0.000", 0),
      // Texts without a digit.
      Reads<int>(L"-", 0), Reads<int>(L"+", 0), Reads<int>(L".", 0), Reads<double>(L"-", 0.0),
      Reads<double>(L"+", 0.0), Reads<double>(L".", 0.0), Reads<unsigned int>(L"-", 0u),
      // bool: not zero is true; 0.5 has the integer part 0.
      Reads<bool>(L"1", true), Reads<bool>(L"0", false), Reads<bool>(L"0.5", false), Reads<bool>(L"1.5", true),
      Reads<bool>(L"2", true), Reads<bool>(L"-1", true), Reads<bool>(L"18446744073709551616", false),
      // Narrowing keeps the low bits.
      Reads<unsigned char>(L"300", 44), Reads<unsigned int>(L"-1", 4294967295u), Reads<int>(L"0xFFFFFFFF", -1),
      Reads<int>(L"4294967296", 0), Reads<unsigned short>(L"-1", 65535), Reads<short>(L"32768", -32768),
      Reads<char>(L"255", -1), Reads<unsigned char>(L"256", 0),
      // 64-bit limits: a run that does not fit gives 0, not the type's limit.
      Reads<long long>(L"9223372036854775807", kInt64Max), Reads<long long>(L"9223372036854775808", 0),
      Reads<long long>(L"-9223372036854775808", kInt64Min), Reads<long long>(L"-9223372036854775809", 0),
      Reads<unsigned long long>(L"18446744073709551615", kUInt64Max),
      Reads<unsigned long long>(L"18446744073709551616", 0), Reads<unsigned long long>(L"-1", kUInt64Max),
      Reads<unsigned long long>(L"-18446744073709551615", 1), Reads<unsigned long long>(L"-18446744073709551616", 0),
      Reads<unsigned long long>(L"0xFFFFFFFFFFFFFFFF", kUInt64Max), Reads<long long>(L"0xFFFFFFFFFFFFFFFF", 0),
      Reads<int>(L"0xFFFFFFFFFFFFFFFF", 0), Reads<int>(L"99999999999999999999", 0),
      Reads<int>(L"2147483648", -2147483647 - 1),
      // Beyond the range of double: an infinity of the sign; beyond float: an infinity too.
      Reads<double>((L"1" + std::wstring(400, L'0')), kInf),
      Reads<double>((L"-1" + std::wstring(400, L'0')), -kInf),
      Reads<double>((L"+1" + std::wstring(400, L'0') + L".5"), kInf),
      Reads<float>((L"1" + std::wstring(39, L'0')), kInfF),
      Reads<float>((L"-1" + std::wstring(39, L'0')), -kInfF),
      Reads<float>(L"340282356779733600000000000000000000000", std::numeric_limits<float>::max()),
      Reads<float>(L"340282356779733661637539395458142568448", kInfF),
      // Below its range: zero of the sign, and the subnormals in between.
      Reads<double>((L"0." + std::wstring(400, L'0') + L"1"), 0.0),
      Reads<double>((L"-0." + std::wstring(400, L'0') + L"1"), -0.0),
      Reads<double>((L"0." + std::wstring(323, L'0') + L"5"), std::numeric_limits<double>::denorm_min()),
  };
  // Each check runs the reader of its own type.
  for (const ReadCase& c : cases) {
    // The text is cut to 60 characters because some rows hold over 400 digits.
    EXPECT_TRUE(c.check(c.text)) << "text \"" << Utf8(c.text).substr(0, 60) << "\"";
  }
}

TEST(StringToNumberW, TextsThatAreNoNumberFailForEveryType) {
  // Each text must throw for all eleven types. "08" and "019" are refused even for double, which
  // reads "017" as 17, so rejection does not depend on the target type. "\x0661" is a digit
  // outside ASCII.
  const wchar_t* texts[] = {L"08",  L"019",  L"0x",  L"-0x10", L"-017", L"1e5",  L"abc", L"1.2.3",
                            L" 5",  L"5 ",   L"--1", L"1-",    L"0x1G", L"+0x1", L"true", L"1,000",
                            L"0b1", L"\x0661"};
  // One reader per type, with the result dropped: only whether it throws matters.
  const std::vector<std::function<void(const std::wstring&)>> readers = {
      [](const std::wstring& t) { StringToNumberW<bool>(t); },
      [](const std::wstring& t) { StringToNumberW<char>(t); },
      [](const std::wstring& t) { StringToNumberW<unsigned char>(t); },
      [](const std::wstring& t) { StringToNumberW<short>(t); },
      [](const std::wstring& t) { StringToNumberW<unsigned short>(t); },
      [](const std::wstring& t) { StringToNumberW<int>(t); },
      [](const std::wstring& t) { StringToNumberW<unsigned int>(t); },
      [](const std::wstring& t) { StringToNumberW<long long>(t); },
      [](const std::wstring& t) { StringToNumberW<unsigned long long>(t); },
      [](const std::wstring& t) { StringToNumberW<float>(t); },
      [](const std::wstring& t) { StringToNumberW<double>(t); },
  };
  for (const wchar_t* t : texts) {
    const std::wstring text = t;
    for (size_t r = 0; r < readers.size(); ++r) {
      const std::wstring report = Thrown([&] { readers[r](text); });
      // A report ends with a newline, the message quoting the text, and a newline. Only this tail
      // is compared, because the head differs by type and source position.
      const std::wstring tail = L"\nСтрока \"" + text + L"\" не является числом.\n";
      // Guards the substr below, where a shorter report would make report.size() - tail.size()
      // wrap to a huge position.
      ASSERT_GE(report.size(), tail.size()) << Utf8(text);
      EXPECT_EQ(report.substr(report.size() - tail.size()), tail) << Utf8(text) << " reader " << r;
    }
  }
}

// Each type appears as the reports spell it, for example "unsigned __int64" for unsigned long
// long; the parameter is spelled as the full std::wstring class name.
TEST(StringToNumberW, ReportNamesTheReaderOfItsType) {
  const std::wstring wstring =
      L"class std::basic_string<wchar_t,struct std::char_traits<wchar_t>,class std::allocator<wchar_t> >";
  struct Case {
    std::wstring report;
    const wchar_t* type;
  };
  const Case cases[] = {
      {Thrown([] { StringToNumberW<int>(L"x"); }), L"int"},
      {Thrown([] { StringToNumberW<unsigned long long>(L"x"); }), L"unsigned __int64"},
      {Thrown([] { StringToNumberW<long long>(L"x"); }), L"__int64"},
      {Thrown([] { StringToNumberW<unsigned char>(L"x"); }), L"unsigned char"},
      {Thrown([] { StringToNumberW<double>(L"x"); }), L"double"},
  };
  for (const Case& c : cases) {
    // The head up to "Line: " is fixed: the reader's full signature with its calling convention,
    // then the source file, separated by \r\n breaks.
    const std::wstring head = std::wstring(L"Ошибка в методе \"") + c.type + L" __cdecl Utils::String::StringToNumberW<" +
                              c.type + L">(const " + wstring + L" &)\"!\r\nFile: \"mt/MT.Number.cpp\"\r\nLine: ";
    EXPECT_EQ(c.report.substr(0, head.size()), head) << Utf8(c.type);
    const std::wstring tail = L"\r\n\nСтрока \"x\" не является числом.\n";
    // Searching for the tail after the head finds where the line number ends; the tail must also
    // close the report exactly.
    const size_t lineEnd = c.report.find(tail, head.size());
    ASSERT_NE(lineEnd, std::wstring::npos);
    EXPECT_EQ(lineEnd + tail.size(), c.report.size());
    // The text between head and tail must parse as a positive number; std::stoi throws if it does
    // not start with a digit.
    EXPECT_GT(std::stoi(c.report.substr(head.size(), lineEnd - head.size())), 0);
  }
}

// --- Round trips -----------------------------------------------------------------------------

namespace {
// Writes each value with AppendNumberW and 0 decimals, reads it back with StringToNumberW, and
// requires the same value. It uses 3000 random values cut to T, then the type's minimum, maximum
// and zero. For bool, every nonzero draw casts to true.
template <typename T> void IntegerRoundTrips(std::mt19937_64& random) {
  for (int i = 0; i < 3000; ++i) {
    const T value = static_cast<T>(random());
    std::wstring text;
    AppendNumberW<T>(text, value, 0);
    ASSERT_TRUE(Same(StringToNumberW<T>(text), value)) << Utf8(text);
  }
  for (T value : {std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), T(0)}) {
    std::wstring text;
    AppendNumberW<T>(text, value, 0);
    ASSERT_TRUE(Same(StringToNumberW<T>(text), value)) << Utf8(text);
  }
}
}  // namespace

TEST(NumberText, IntegerRoundTrips) {
  std::mt19937_64 random(42);
  // One generator runs through all nine types in turn, so each type's values depend on the draws
  // made before it; changing the order changes every later draw.
  IntegerRoundTrips<bool>(random);
  IntegerRoundTrips<char>(random);
  IntegerRoundTrips<unsigned char>(random);
  IntegerRoundTrips<short>(random);
  IntegerRoundTrips<unsigned short>(random);
  IntegerRoundTrips<int>(random);
  IntegerRoundTrips<unsigned int>(random);
  IntegerRoundTrips<long long>(random);
  IntegerRoundTrips<unsigned long long>(random);
}

TEST(NumberText, FloatingRoundTrips) {
  std::mt19937_64 random(43);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  for (int i = 0; i < 20000; ++i) {
    const int exponent = int(random() % 12) - 3;  // 1e-3 .. 1e9
    const double value = (random() & 1 ? -1 : 1) * mantissa(random) * std::pow(10.0, exponent);
    // Enough decimals for 17 significant digits: the double comes back exactly.
    ASSERT_EQ(StringToNumberW<double>(NumToStrW<double>(value, 20)), value) << Show(value);
    // Few decimals: the value rounded to them.
    const unsigned short digits = static_cast<unsigned short>(random() % 6);
    // Writes with 0 to 5 decimals and reads the text back.
    const double back = StringToNumberW<double>(NumToStrW<double>(value, digits));
    // The bound is half a unit in the last written decimal, plus a 1e-9 relative slack for the
    // reading; with 2 decimals it is 0.005.
    ASSERT_LE(std::fabs(back - value), 0.5 * std::pow(10.0, -digits) * (1 + 1e-9)) << Show(value);
    // A float written with 12 decimals (at least 9 significant digits) comes back exactly.
    const float single = static_cast<float>(value);
    ASSERT_EQ(StringToNumberW<float>(NumToStrW<float>(single, 12)), single) << Show(single);
  }
}

TEST(NumberText, ThreadsConvertIndependently) {
  // Many threads writing and reading at once get exactly the single-thread results (few rounds:
  // Wine's heap serialises the threads' allocations).
  auto work = [](unsigned seed, std::vector<std::wstring>& out) {
    std::mt19937_64 random(seed);
    for (int i = 0; i < 1000; ++i) {
      // Values from -1000 to 999.999 in steps of 0.001, so three decimals write each of them in
      // full.
      const double value = double(static_cast<long long>(random() % 2000000) - 1000000) / 1000.0;
      const std::wstring text = NumToStrW<double>(value, 3);
      out.push_back(text + L"|" + NumToStrW<double>(StringToNumberW<double>(text) * 2, 3));
    }
  };
  // Eight runs in sequence give the reference, and eight threads with the same seeds must
  // reproduce it.
  std::vector<std::vector<std::wstring>> alone(8), together(8);
  for (unsigned t = 0; t < 8; ++t) work(t, alone[t]);
  std::vector<std::thread> threads;
  // std::ref passes the vector by reference; without it std::thread would copy the vector and the
  // results would be lost. Each thread owns its own vector, so no lock is needed.
  for (unsigned t = 0; t < 8; ++t) threads.emplace_back(work, t, std::ref(together[t]));
  for (std::thread& t : threads) t.join();
  // Compares all eight vectors at once, in seed order.
  EXPECT_EQ(together, alone);
  // Guards against both runs producing nothing and still comparing equal.
  EXPECT_EQ(alone[0].size(), 1000u);
}
