// The key-reading exports, called as a terminal calls them: through the DLL in the terminal's
// Libraries folder, on documents written as files into its files folder. The failure table runs
// in this process too (the same code, linked in), where the boxes the exports show are recorded.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "exports/Scrivo.h"
#include "exports/Tavrin.h"
#include "mt/MT.MqlString.h"
#include "support/BoxCapture.h"
#include "support/CallerMemory.h"
#include "support/ExportCalls.h"
#include "support/Reports.h"
#include "support/TempDir.h"
#include "support/Terminal.h"

using TestSupport::BoxCapture;
using TestSupport::CallShape;
using TestSupport::Dll;
using TestSupport::Guarded;
using TestSupport::Has;
using TestSupport::Records;
using TestSupport::StartsWith;
using TestSupport::TextBuffers;
using U64 = unsigned long long;

namespace {

constexpr U64 kWhole = ~0ull;  // the terminal's "whole array" count, and the first end mark
constexpr U64 kEnd2 = ~0ull - 1;

// Where a call goes: the DLL's export, or the same function linked into this program.
enum class Via { Dll, InProcess };

template <class F>
F Pick(Via via, F local, const char* name) {
  return via == Via::InProcess ? local : TestSupport::Library::Export<F>(name);
}
#define EXPORT(via, NAME) Pick(via, &NAME, #NAME)

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Opens `text` (a UTF-16 file in the files folder) with [] tags, and section "S" current when asked.
// Returns the file's path.
std::wstring Open(Via via, const std::wstring& text, bool inSection = true) {
  static int counter = 0;
  const std::wstring name = std::wstring(via == Via::Dll ? L"dll-" : L"local-") + std::to_wstring(++counter) + L".ini";
  TestSupport::WriteBytes(TestSupport::FilesFolder() + name, TestSupport::Wide(text));
  EXPORT(via, ScrivoOpenW)(name.c_str(), L"[]", 1);
  if (inSection) EXPORT(via, ScrivoSectionOpenW)(L"S");
  return TestSupport::FilesFolder() + name;
}

void Close(Via via) {
  BoxCapture quiet;  // nothing open: the box is not wanted
  EXPORT(via, ScrivoClose)();
}

// Every test leaves both documents closed.
class Readers : public ::testing::Test {
 protected:
  void TearDown() override {
    Close(Via::Dll);
    Close(Via::InProcess);
  }
};

// The head of an export's box: its signature text and report line, as its row of the table gives
// them (the export table test checks the rows against a list of their own).
std::wstring Head(const std::string& name) {
  for (const Scrivo::Export* row : Scrivo::Exports())
    if (name == row->sName)
      return TestSupport::ExportHead(row->sSignature, row->nLine);
  ADD_FAILURE() << "no row " << name;
  return std::wstring();
}

}  // namespace

// ---- scalars ---------------------------------------------------------------------------------

namespace {

// A value text and what each scalar reader returns for it. The 16-, 32- and 64-bit readers keep
// the low bits of the signed (s) or unsigned (u) 64-bit number; float is the double made single.
struct ScalarCase {
  const wchar_t* value;
  bool b;
  int c;  // char
  int uc;
  long long s;
  unsigned long long u;
  double d;
};

constexpr unsigned long long kU64Max = std::numeric_limits<unsigned long long>::max();

const ScalarCase kScalars[] = {
    {L"", false, 0, 0, 0, 0, 0.0},
    {L"42", true, 42, 42, 42, 42, 42.0},
    {L"-1", true, -1, 255, -1, kU64Max, -1.0},
    {L"200", true, -56, 200, 200, 200, 200.0},
    {L"300", true, 44, 44, 300, 300, 300.0},
    {L"70000", true, 112, 112, 70000, 70000, 70000.0},
    {L"12.9", true, 12, 12, 12, 12, 12.9},
    {L"0.5", false, 0, 0, 0, 0, 0.5},
    {L"0x1F", true, 31, 31, 31, 31, 31.0},
    {L"0XfF", true, -1, 255, 255, 255, 255.0},
    {L"017", true, 15, 15, 15, 15, 17.0},
    {L"07", true, 7, 7, 7, 7, 7.0},
    {L"-", false, 0, 0, 0, 0, 0.0},
    {L"+", false, 0, 0, 0, 0, 0.0},
    {L".", false, 0, 0, 0, 0, 0.0},
    {L"18446744073709551615", true, 0, 255, 0, kU64Max, 18446744073709551616.0},
    {L"18446744073709551616", false, 0, 0, 0, 0, 18446744073709551616.0},
    {L"-9223372036854775808", true, 0, 0, std::numeric_limits<long long>::min(), 1ull << 63, -9223372036854775808.0},
};

// Values no number reader takes.
const wchar_t* const kNotNumbers[] = {L"08", L"07.5", L"1e5", L"1.2.3", L"+0x1F", L"-017", L"true", L"A", L"a b"};

std::wstring KeyW(size_t i) { return L"v" + std::to_wstring(i); }
std::string KeyA(size_t i) { return "v" + std::to_string(i); }

// Both forms of the scalar reader `word` give `expected` for key i.
template <class T>
void ExpectScalar(const std::string& word, size_t i, T expected, const std::wstring& value) {
  const T a = Dll<T (*)(const char*)>("ScrivoGetKey" + word + "A")(KeyA(i).c_str());
  const T w = Dll<T (*)(const wchar_t*)>("ScrivoGetKey" + word + "W")(KeyW(i).c_str());
  EXPECT_EQ(a, expected) << word << "A of \"" << TestSupport::Utf8(value) << "\"";
  EXPECT_EQ(w, expected) << word << "W of \"" << TestSupport::Utf8(value) << "\"";
}

std::wstring Document(const std::vector<std::wstring>& values) {
  std::wstring text = L"[S]\r\n";
  for (size_t i = 0; i < values.size(); ++i) text += KeyW(i) + L"=" + values[i] + L"\r\n";
  return text + L"[End]\r\n";
}

}  // namespace

TEST_F(Readers, ScalarsReadEveryFormOfNumber) {
  std::vector<std::wstring> values;
  for (const ScalarCase& c : kScalars) values.push_back(c.value);
  const std::wstring file = Open(Via::Dll, Document(values));
  for (size_t i = 0; i < values.size(); ++i) {
    const ScalarCase& c = kScalars[i];
    ExpectScalar<bool>("Bool", i, c.b, c.value);
    ExpectScalar<char>("Char", i, static_cast<char>(c.c), c.value);
    ExpectScalar<unsigned char>("UChar", i, static_cast<unsigned char>(c.uc), c.value);
    ExpectScalar<short>("Short", i, static_cast<short>(c.s), c.value);
    ExpectScalar<int>("Int", i, static_cast<int>(c.s), c.value);
    ExpectScalar<long long>("Long64", i, c.s, c.value);
    ExpectScalar<unsigned short>("UShort", i, static_cast<unsigned short>(c.u), c.value);
    ExpectScalar<unsigned int>("UInt", i, static_cast<unsigned int>(c.u), c.value);
    ExpectScalar<unsigned long long>("ULong64", i, c.u, c.value);
    ExpectScalar<float>("Float", i, static_cast<float>(c.d), c.value);
    ExpectScalar<double>("Double", i, c.d, c.value);
  }
  Close(Via::Dll);
  EXPECT_EQ(TestSupport::ReadBytes(file), TestSupport::Wide(Document(values))) << "reading changes nothing";
}

TEST_F(Readers, ThreadsReadAtOnce) {
  std::wstring text = L"[S]\r\n";
  for (int i = 0; i < 200; ++i)
    text += L"k" + std::to_wstring(i) + L"=" + std::to_wstring(7 * i) + L"\r\na" + std::to_wstring(i) + L"=" +
            std::to_wstring(i) + L"," + std::to_wstring(i + 1) + L"\r\n";
  Open(Via::Dll, text + L"[End]\r\n");
  const auto getInt = Dll<decltype(&ScrivoGetKeyIntW)>("ScrivoGetKeyIntW");
  const auto getInts = Dll<decltype(&ScrivoGetKeyLong64ArrayA)>("ScrivoGetKeyLong64ArrayA");
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round) {
        for (int i = t; i < 200; i += 3) {
          long long pair[2] = {-1, -1};
          const std::string a = "a" + std::to_string(i);
          if (getInt((L"k" + std::to_wstring(i)).c_str()) != 7 * i) ++wrong;
          if (getInts(a.c_str(), pair, 2) != 2 || pair[0] != i || pair[1] != i + 1) ++wrong;
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(Readers, ValuesThatAreNoNumbersFailEveryNumberReader) {
  const std::vector<std::wstring> values(std::begin(kNotNumbers), std::end(kNotNumbers));
  for (Via via : {Via::Dll, Via::InProcess}) {
    Open(via, Document(values));
    BoxCapture boxes;
    for (size_t i = 0; i < values.size(); ++i) {
      const std::wstring key = KeyW(i);
      EXPECT_FALSE(EXPORT(via, ScrivoGetKeyBoolW)(key.c_str()));
      EXPECT_EQ(EXPORT(via, ScrivoGetKeyCharA)(KeyA(i).c_str()), 0);
      EXPECT_EQ(EXPORT(via, ScrivoGetKeyUIntW)(key.c_str()), 0u);
      EXPECT_EQ(EXPORT(via, ScrivoGetKeyLong64A)(KeyA(i).c_str()), 0);
      EXPECT_EQ(EXPORT(via, ScrivoGetKeyFloatW)(key.c_str()), 0.0f);
      EXPECT_EQ(EXPORT(via, ScrivoGetKeyDoubleA)(KeyA(i).c_str()), 0.0);
      const std::wstring text = EXPORT(via, ScrivoGetKeyStringW)(key.c_str());
      EXPECT_EQ(text, values[i]) << "the text reader takes any value";
    }
    if (via == Via::InProcess) {
      ASSERT_EQ(boxes.Count(), 6 * values.size());
      const TestSupport::Box box = boxes[0];
      EXPECT_TRUE(StartsWith(box.text, Head("ScrivoGetKeyBoolW") + L"\n")) << TestSupport::Utf8(box.text);
      EXPECT_TRUE(TestSupport::EndsWith(box.text, L"\nСтрока \"08\" не является числом.\n\n"));
    }
    Close(via);
  }
}

TEST_F(Readers, TextsComeBackAsStoredAndStayValidAcrossWidths) {
  Open(Via::Dll, L"[S]\r\nName=Привет мир\r\nPlain=a b, c;d|e\r\nEmpty=\r\n[End]\r\n");
  const wchar_t* w = Dll<decltype(&ScrivoGetKeyStringW)>("ScrivoGetKeyStringW")(L"Name");
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(w, L"Привет мир");
  const char* a = Dll<decltype(&ScrivoGetKeyStringA)>("ScrivoGetKeyStringA")("Plain");
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a, "a b, c;d|e");
  EXPECT_STREQ(w, L"Привет мир") << "an A result leaves the W result";
  EXPECT_STREQ(Dll<decltype(&ScrivoTextW)>("ScrivoTextW")(),
               L"[S]\r\nName=Привет мир\r\nPlain=a b, c;d|e\r\nEmpty=\r\n[End]\r\n");
  EXPECT_STREQ(a, "a b, c;d|e") << "a W result leaves the A result";
}

// An empty value: the text readers give "" and show nothing; the number readers read 0; the
// array readers have no item to read.
TEST_F(Readers, AnEmptyValueIsTheEmptyTextAndZero) {
  for (Via via : {Via::Dll, Via::InProcess}) {
    Open(via, L"[S]\r\nk=\r\n[End]\r\n");
    BoxCapture boxes;
    const wchar_t* w = EXPORT(via, ScrivoGetKeyStringW)(L"k");
    const char* a = EXPORT(via, ScrivoGetKeyStringA)("k");
    ASSERT_NE(w, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(w, L"");
    EXPECT_STREQ(a, "");
    EXPECT_EQ(EXPORT(via, ScrivoGetKeyIntW)(L"k"), 0);
    EXPECT_FALSE(EXPORT(via, ScrivoGetKeyBoolA)("k"));
    EXPECT_EQ(EXPORT(via, ScrivoGetKeyDoubleW)(L"k"), 0.0);
    if (via == Via::InProcess) {
      EXPECT_EQ(boxes.Count(), 0u);
    }
    Guarded<int> ints(2);
    EXPECT_EQ(EXPORT(via, ScrivoGetKeyIntArrayW)(L"k", ints.data(), 2), 0u);
    EXPECT_TRUE(ints.Untouched());
    TextBuffers<wchar_t> texts(2, 4);
    EXPECT_EQ(EXPORT(via, ScrivoGetKeyStringArrayW)(L"k", texts.data(), 2, 4), 0u);
    EXPECT_TRUE(texts.Untouched());
    if (via == Via::InProcess) {
      ASSERT_EQ(boxes.Count(), 2u);
      EXPECT_TRUE(StartsWith(boxes[0].text, Head("ScrivoGetKeyIntArrayW") + L"\n"));
      EXPECT_TRUE(Has(boxes[0].text, L"\nОтсутствует строка для преобразования.\n"));
    }
    Close(via);
  }
}

TEST_F(Readers, AKeyIsFoundByItsWholeName) {
  Open(Via::Dll, L"[S]\r\nNames=1\r\nName=2\r\nN=3,4\r\n[End]\r\nName=9\r\n");
  const auto intW = Dll<decltype(&ScrivoGetKeyIntW)>("ScrivoGetKeyIntW");
  EXPECT_EQ(intW(L"Name"), 2);
  EXPECT_EQ(intW(L"Names"), 1);
  EXPECT_EQ(Dll<decltype(&ScrivoGetKeyIntA)>("ScrivoGetKeyIntA")("Name"), 2);
  Guarded<int> a(2);
  EXPECT_EQ(Dll<decltype(&ScrivoGetKeyIntArrayW)>("ScrivoGetKeyIntArrayW")(L"N", a.data(), 2), 2u);
  EXPECT_EQ(a.At(1), 4);
  EXPECT_EQ(intW(L"name"), 0) << "names are compared case-sensitively";
  Dll<decltype(&ScrivoSectionClose)>("ScrivoSectionClose")();
  EXPECT_EQ(intW(L"Name"), 9) << "no section current: the key outside every section";
  EXPECT_EQ(intW(L"Names"), 0) << "a key inside a section is not outside";
}

// ---- numeric arrays of every element type ----------------------------------------------------

namespace {

// The caller's array as the reader sees it: bool elements as bytes.
template <class E>
using Cell = std::conditional_t<std::is_same_v<E, bool>, unsigned char, E>;

// The items 1, 0x1F, 017, 300, -1, (empty) and 2.9 as every element type reads them.
template <class E>
std::vector<Cell<E>> ReadItems() {
  using T = Cell<E>;
  if constexpr (std::is_floating_point_v<T>) {
    return {T(1), T(31), T(17), T(300), T(-1), T(0), T(2.9)};
  } else {
    return {T(1), T(31), T(15), static_cast<T>(300), static_cast<T>(-1), T(0), T(2)};
  }
}

// One shape read into `positions` elements: the count returned, the elements filled (their values
// are the first `filled` of ReadItems) and the rest untouched.
template <class E>
void ExpectShape(const std::string& word, const char* shape, const char* key, size_t positions, U64 count,
                 size_t filled, const std::vector<U64>& sizes) {
  const std::vector<Cell<E>> items = ReadItems<E>();
  for (const bool wide : {false, true}) {
    const std::string name = "ScrivoGetKey" + word + shape + (wide ? "W" : "A");
    Guarded<Cell<E>> array(positions);
    E* const elements = reinterpret_cast<E*>(array.data());
    const U64 got = wide ? CallShape<U64>(name, Widen(key).c_str(), elements, sizes)
                         : CallShape<U64>(name, key, elements, sizes);
    EXPECT_EQ(got, count) << name;
    for (size_t i = 0; i < positions; ++i) {
      if (i < filled) {
        EXPECT_EQ(array.At(i), items[i]) << name << " element " << i;
      } else {
        EXPECT_FALSE(array.Written(i)) << name << " element " << i;
      }
    }
    EXPECT_TRUE(array.GuardsIntact()) << name;
  }
}

template <class E>
void ExpectFamily(const std::string& word) {
  // One dimension: min(n, items) elements for any n, the whole-array count too.
  ExpectShape<E>(word, "Array", "one", 9, 7, 7, {9});
  ExpectShape<E>(word, "Array", "one", 3, 3, 3, {3});
  ExpectShape<E>(word, "Array", "one", 7, 7, 7, {kWhole});
  ExpectShape<E>(word, "Array", "one", 2, 0, 0, {0});
  // Two and three dimensions: the rows packed from the first element; the sizes' product returned.
  ExpectShape<E>(word, "Array2", "two", 9, 9, 7, {3, 3});
  ExpectShape<E>(word, "Array2", "two", 4, 4, 4, {2, 2});
  ExpectShape<E>(word, "Array3", "three", 8, 8, 7, {2, 2, 2});
  ExpectShape<E>(word, "Array3", "three", 3, 3, 3, {1, 1, 3});
}

}  // namespace

TEST_F(Readers, NumericArraysOfEveryTypeAndShape) {
  Open(Via::Dll,
       L"[S]\r\none=1,0x1F,017,300,-1,,2.9\r\ntwo=1,0x1F;017,300,-1;,2.9\r\nthree=1,0x1F;017|300,-1;,2.9\r\n[End]\r\n");
  ExpectFamily<bool>("Bool");
  ExpectFamily<char>("Char");
  ExpectFamily<unsigned char>("UChar");
  ExpectFamily<short>("Short");
  ExpectFamily<unsigned short>("UShort");
  ExpectFamily<int>("Int");
  ExpectFamily<unsigned int>("UInt");
  ExpectFamily<long long>("Long64");
  ExpectFamily<unsigned long long>("ULong64");
  ExpectFamily<float>("Float");
  ExpectFamily<double>("Double");
}

namespace {

// An int array read: the value, the sizes (one to three; a 0 as d2 or d3 of a shorter shape
// means unused), the count returned and the elements, kUnwritten for an element left as it was.
constexpr long long kUnwritten = std::numeric_limits<long long>::min();

struct IntRead {
  const wchar_t* value;
  std::vector<U64> sizes;
  U64 count;
  std::vector<long long> elements;
};

U64 ReadInts(const IntRead& c, Guarded<int>& a) {
  Open(Via::Dll, L"[S]\r\nk=" + std::wstring(c.value) + L"\r\n[End]\r\n");
  const char* const names[] = {"ScrivoGetKeyIntArrayW", "ScrivoGetKeyIntArray2W", "ScrivoGetKeyIntArray3W"};
  const U64 got = CallShape<U64>(names[c.sizes.size() - 1], L"k", a.data(), c.sizes);
  Close(Via::Dll);
  return got;
}

}  // namespace

// Values written by hand: the packing of rows, items past n, and values that fail as a whole.
TEST_F(Readers, IntArraysOfHandWrittenValues) {
  const long long X = kUnwritten;
  const IntRead cases[] = {
      // One dimension.
      {L"1,2,3", {5}, 3, {1, 2, 3, X, X}},
      {L"1,,3", {3}, 3, {1, 0, 3}},
      {L"1,2,", {3}, 2, {1, 2, X}},
      {L",", {2}, 1, {0, X}},
      {L"1,2,x", {2}, 0, {X, X}},          // an item after the n-th is refused: nothing is written
      {L"4294967297,1.9", {2}, 2, {1, 1}},
      // Two dimensions into 2 x 3.
      {L"1,2;3,4,5,6", {2, 3}, 6, {1, 2, 3, 4, 5, 6}},
      {L"1,2,3,4;5,6,7", {2, 3}, 6, {1, 2, 3, 4, 5, 6}},
      {L"1,2,3;4,5,6;7,8,9", {2, 3}, 6, {1, 2, 3, 4, 5, 6}},
      {L"1,2", {2, 3}, 6, {1, 2, X, X, X, X}},
      {L"1,x;3", {2, 3}, 0, {X, X, X, X, X, X}},
      // Three dimensions into 2 x 2 x 2.
      {L"1;3,4|5,6;7,8", {2, 2, 2}, 8, {1, 3, 4, 5, 6, 7, 8, X}},
      {L"1,2,3;4,5|6,7;8,9", {2, 2, 2}, 8, {1, 2, 3, 4, 5, 6, 7, 8}},
      {L"1,,2;|", {2, 2, 2}, 8, {1, 0, 2, 0, X, X, X, X}},
      {L"1,2;3,4|5,6;7,8", {1, 2, 2}, 4, {1, 2, 3, 4}},
      // The second plane's second row slot is empty: the read fails before anything is written.
      {L"1;2;3|4", {2, 2, 2}, 0, {X, X, X, X, X, X, X, X}},
  };
  for (const IntRead& c : cases) {
    Guarded<int> a(c.elements.size());
    EXPECT_EQ(ReadInts(c, a), c.count) << TestSupport::Utf8(c.value);
    for (size_t i = 0; i < c.elements.size(); ++i) {
      if (c.elements[i] == X) {
        EXPECT_FALSE(a.Written(i)) << TestSupport::Utf8(c.value) << " element " << i;
      } else {
        EXPECT_EQ(a.At(i), c.elements[i]) << TestSupport::Utf8(c.value) << " element " << i;
      }
    }
    EXPECT_TRUE(a.GuardsIntact()) << TestSupport::Utf8(c.value);
  }
}

// ---- string arrays ---------------------------------------------------------------------------

namespace {

// A string read: the export's shape ("Array", "Array2", "Array3"), the value, the sizes, the
// capacity of every buffer (plain forms) or the nSize of each record (M forms), the count returned
// and each buffer's text, nullptr for one left as it was.
struct StringRead {
  const char* shape;
  const wchar_t* value;
  std::vector<U64> sizes;
  std::vector<int> room;  // one capacity for all buffers, or one nSize per record
  U64 count;
  std::vector<const wchar_t*> texts;
};

template <class C>
std::basic_string<C> Form(const wchar_t* text) {
  return std::basic_string<C>(text, text + wcslen(text));  // ASCII only for the A forms
}

// Calls the plain reader (text buffers, then their capacity) or the record reader (records) of
// the case's shape in the form of C.
template <class C, class Memory>
U64 ReadStrings(const StringRead& c, Memory& memory) {
  constexpr bool records = !std::is_same_v<Memory, TextBuffers<C>>;
  const std::basic_string<C> key = Form<C>(L"k");
  const std::string name = std::string("ScrivoGetKeyString") + c.shape + (records ? "M" : "") +
                           (std::is_same_v<C, char> ? "A" : "W");
  if constexpr (records) {
    return CallShape<U64>(name, key.c_str(), memory.data(), c.sizes);
  } else {
    return CallShape<U64>(name, key.c_str(), memory.data(), c.sizes, static_cast<U64>(c.room[0]));
  }
}

template <class C, class Memory>
void ExpectStrings(const StringRead& c, Memory& memory) {
  const std::string what = std::string(c.shape) + (std::is_same_v<Memory, TextBuffers<C>> ? " buffers " : " records ") +
                           (std::is_same_v<C, char> ? "A " : "W ") + TestSupport::Utf8(c.value);
  EXPECT_EQ(ReadStrings<C>(c, memory), c.count) << what;
  for (size_t i = 0; i < c.texts.size(); ++i) {
    if (c.texts[i]) {
      EXPECT_EQ(memory.Text(i), Form<C>(c.texts[i])) << what << " #" << i;
    } else {
      EXPECT_FALSE(memory.Written(i)) << what << " #" << i;
    }
  }
  EXPECT_TRUE(memory.GuardsIntact()) << what;
}

bool Ascii(const StringRead& c) {
  for (const wchar_t* p = c.value; *p; ++p)
    if (*p > 0x7F) return false;
  return true;
}

}  // namespace

TEST_F(Readers, StringArraysArePackedCutAndTerminated) {
  const wchar_t* const N = nullptr;
  const StringRead plain[] = {
      {"Array", L"alpha,,Привет,d", {5}, {4}, 4, {L"alp", L"", L"При", L"d", N}},
      {"Array", L"alpha,beta", {kWhole}, {8}, 2, {L"alpha", L"beta"}},
      {"Array", L"a,b,c,d", {3}, {8}, 3, {L"a", L"b", L"c"}},
      {"Array", L"a,b", {2}, {1}, 2, {L"", L""}},
      {"Array", L"a,b", {2}, {0}, 2, {N, N}},  // no room even for the terminating zero
      {"Array2", L"a,b;d,e", {2, 2}, {8}, 4, {L"a", L"b", L"d", L"e"}},
      {"Array2", L"a;b,d", {2, 2}, {8}, 3, {L"a", L"b", L"d", N}},
      {"Array2", L"a,b,d;e", {2, 2}, {8}, 3, {L"a", L"b", L"e", N}},
      {"Array2", L"a;b;d", {2, 2}, {8}, 2, {L"a", L"b", N, N}},
      {"Array2", L"a;;b", {3, 1}, {8}, 3, {L"a", L"", L"b"}},
      {"Array2", L"a,b", {0, 2}, {8}, 0, {N, N}},
      {"Array3", L"1,2;3,4|5,6;7,8", {2, 2, 1}, {8}, 4, {L"1", L"3", L"5", L"7"}},
      {"Array3", L"1;2,3|4,5;6,7", {2, 2, 2}, {8}, 7, {L"1", L"2", L"3", L"4", L"5", L"6", L"7", N}},
      {"Array3", L"1;2;3|4", {2, 2, 2}, {8}, 3, {L"1", L"2", L"4", N}},
      {"Array3", L"a,,b|", {1, 1, 3}, {8}, 3, {L"a", L"", L"b"}},
      {"Array3", L"мир|Ж", {2, 1, 1}, {3}, 2, {L"ми", L"Ж"}},
  };
  for (const StringRead& c : plain) {
    Open(Via::Dll, L"[S]\r\nk=" + std::wstring(c.value) + L"\r\n[End]\r\n");
    TextBuffers<wchar_t> w(c.texts.size(), static_cast<size_t>(c.room[0] > 0 ? c.room[0] : 1));
    ExpectStrings<wchar_t>(c, w);
    if (Ascii(c)) {
      TextBuffers<char> a(c.texts.size(), static_cast<size_t>(c.room[0] > 0 ? c.room[0] : 1));
      ExpectStrings<char>(c, a);
    }
    Close(Via::Dll);
  }
  // Records of odd and unusable sizes: nSize below 1 receives nothing, yet takes its place.
  const StringRead records[] = {
      {"Array", L"abc,de,Привет,x,y", {kWhole}, {3, 1, 5, 0, -1}, 5, {L"ab", L"", L"Прив", N, N}},
      {"Array", L"abc,de", {5}, {3, 3, 3}, 2, {L"ab", L"de", N}},
      {"Array2", L"abc,de;f", {1, 2}, {3, 3, 3}, 2, {L"ab", L"de", N}},
      {"Array2", L"abc,de;f", {2, 2}, {3, 3, 3, 3}, 3, {L"ab", L"de", L"f", N}},
      {"Array3", L"abc,de;f", {1, 2, 2}, {3, 3, 3, 3}, 3, {L"ab", L"de", L"f", N}},
      {"Array3", L"a|b|c", {2, 1, 1}, {7, 7}, 2, {L"a", L"b"}},
  };
  for (const StringRead& c : records) {
    Open(Via::Dll, L"[S]\r\nk=" + std::wstring(c.value) + L"\r\n[End]\r\n");
    Records<MT::_MQLSTRW, wchar_t> w(c.room);
    ExpectStrings<wchar_t>(c, w);
    if (Ascii(c)) {
      Records<MT::_MQLSTRA, char> a(c.room);
      ExpectStrings<char>(c, a);
    }
    Close(Via::Dll);
  }
}

// ---- failures --------------------------------------------------------------------------------

namespace {

// A failing call: the export, whether a document is open (section S: k=1,2;3,4 and e=), the text
// its box shows after the export's head, and the call, true when it returned its failure value
// and left the caller's memory untouched.
struct Failure {
  const char* name;
  bool open;
  const wchar_t* message;
  std::function<bool(Via)> call;
};

#define FAILURE(NAME, OPEN, MESSAGE, ...) \
  Failure { #NAME, OPEN, MESSAGE, [](Via via) { const auto f = EXPORT(via, NAME); __VA_ARGS__ } }

const wchar_t* const kMissing = L"Попытка чтения несуществующего ключа: \"x\".";
const wchar_t* const kNoText = L"Идентификатор варианта обозначения раздела имеет слишком большое значение (0).";

std::vector<Failure> Failures() {
  return {
      FAILURE(ScrivoGetKeyBoolA, true, kMissing, return f("x") == false;),
      FAILURE(ScrivoGetKeyCharW, true, kMissing, return f(L"x") == 0;),
      FAILURE(ScrivoGetKeyULong64A, true, kMissing, return f("x") == 0;),
      FAILURE(ScrivoGetKeyFloatW, true, kMissing, return f(L"x") == 0.0f;),
      FAILURE(ScrivoGetKeyDoubleA, true, kMissing, return f("x") == 0.0;),
      FAILURE(ScrivoGetKeyStringW, true, kMissing, return f(L"x") == nullptr;),
      FAILURE(ScrivoGetKeyStringA, true, kMissing, return f("x") == nullptr;),
      FAILURE(ScrivoGetKeyIntArrayW, true, kMissing, Guarded<int> a(2); return f(L"x", a.data(), 2) == 0 && a.Untouched();),
      FAILURE(ScrivoGetKeyDoubleArray2A, true, kMissing,
              Guarded<double> a(4); return f("x", a.data(), 2, 2) == 0 && a.Untouched();),
      FAILURE(ScrivoGetKeyBoolArray3W, true, kMissing,
              Guarded<unsigned char> a(8);
              return f(L"x", reinterpret_cast<bool*>(a.data()), 2, 2, 2) == 0 && a.Untouched();),
      FAILURE(ScrivoGetKeyStringArrayMW, true, kMissing,
              Records<MT::_MQLSTRW, wchar_t> r({4, 4}); return f(L"x", r.data(), 2) == 0 && r.Untouched();),
      FAILURE(ScrivoGetKeyStringArray2W, true, kMissing,
              TextBuffers<wchar_t> b(4, 4); return f(L"x", b.data(), 2, 2, 4) == 0 && b.Untouched();),
      FAILURE(ScrivoGetKeyStringArray3MA, true, kMissing,
              Records<MT::_MQLSTRA, char> r({4, 4}); return f("x", r.data(), 1, 1, 2) == 0 && r.Untouched();),
      // No document open: no tag pair is in use.
      FAILURE(ScrivoGetKeyIntW, false, kNoText, return f(L"k") == 0;),
      FAILURE(ScrivoGetKeyShortArrayA, false, kNoText,
              Guarded<short> a(2); return f("k", a.data(), 2) == 0 && a.Untouched();),
      FAILURE(ScrivoGetKeyStringArray3W, false, kNoText,
              TextBuffers<wchar_t> b(2, 4); return f(L"k", b.data(), 1, 1, 2, 4) == 0 && b.Untouched();),
      // Zero sizes (the string readers fill nothing without a report), end marks, products beyond 64 bits.
      FAILURE(ScrivoGetKeyIntArray2W, true, L"Измерение 1 не имеет размера!",
              Guarded<int> a(4); return f(L"k", a.data(), 2, 0) == 0 && a.Untouched();),
      FAILURE(ScrivoGetKeyUCharArray3A, true, L"Измерение 0 не имеет размера!",
              Guarded<unsigned char> a(4); return f("k", a.data(), 0, 2, 2) == 0 && a.Untouched();),
      FAILURE(ScrivoGetKeyLong64Array2A, true, L"Контейнер не инициализирован!",
              Guarded<long long> a(4); return f("k", a.data(), kWhole, 2) == 0 && a.Untouched();),
      FAILURE(ScrivoGetKeyFloatArray2W, true, L"Измерение 1 не имеет размера!",
              Guarded<float> a(4); return f(L"k", a.data(), 2, kEnd2) == 0 && a.Untouched();),
      FAILURE(ScrivoGetKeyUShortArray3W, true, L"Измерение 2 не имеет размера!",
              Guarded<unsigned short> a(4); return f(L"k", a.data(), 2, 2, kWhole) == 0 && a.Untouched();),
      FAILURE(ScrivoGetKeyUIntArray3A, true, L"Произведение размеров измерений превышает 18446744073709551615!",
              Guarded<unsigned int> a(4);
              return f("k", a.data(), 1ull << 32, 1ull << 32, 2) == 0 && a.Untouched();),
      FAILURE(ScrivoGetKeyStringArray2A, true, L"Измерение 1 не имеет размера!",
              TextBuffers<char> b(2, 4); return f("k", b.data(), 2, kWhole, 4) == 0 && b.Untouched();),
      FAILURE(ScrivoGetKeyStringArray3MW, true, L"Произведение размеров измерений превышает 18446744073709551615!",
              Records<MT::_MQLSTRW, wchar_t> r({4});
              return f(L"k", r.data(), 1ull << 40, 1ull << 40, 1) == 0 && r.Untouched();),
      // Null arrays.
      FAILURE(ScrivoGetKeyULong64ArrayW, true, L"Указатель на первую ячейку массива не инициализирован!",
              return f(L"k", nullptr, 2) == 0;),
      FAILURE(ScrivoGetKeyCharArray2A, true, L"Указатель на первую ячейку базового массива не инициализирован!",
              return f("k", nullptr, 2, 2) == 0;),
      FAILURE(ScrivoGetKeyDoubleArray3W, true, L"Указатель на первую ячейку базового массива не инициализирован!",
              return f(L"k", nullptr, 1, 2, 2) == 0;),
      FAILURE(ScrivoGetKeyStringArrayA, true, L"Указатель на массив строк не инициализирован!",
              return f("k", nullptr, 2, 4) == 0;),
      FAILURE(ScrivoGetKeyStringArray2MA, true, L"Указатель на массив строк не инициализирован!",
              return f("k", nullptr, 2, 2) == 0;),
      // Values that do not read: an empty value, an item that is no number.
      FAILURE(ScrivoGetKeyStringArray2MW, true, L"Отсутствует строка для преобразования.",
              Records<MT::_MQLSTRW, wchar_t> r({4}); return f(L"e", r.data(), 1, 1) == 0 && r.Untouched();),
      FAILURE(ScrivoGetKeyShortArray3W, true, L"Строка \"x\" не является числом.",
              Guarded<short> a(4); return f(L"kx", a.data(), 1, 1, 4) == 0 && a.Untouched();),
  };
}

}  // namespace

TEST_F(Readers, FailuresShowTheExportsBoxReturnTheFailureValueAndWriteNothing) {
  for (Via via : {Via::Dll, Via::InProcess}) {
    for (const Failure& c : Failures()) {
      if (c.open) Open(via, L"[S]\r\nk=1,2;3,4\r\ne=\r\nkx=x\r\n[End]\r\n");
      BoxCapture boxes;
      const bool asFailure = c.call(via);
      const std::string what = std::string(c.name) + (via == Via::Dll ? " through the DLL" : " in process");
      EXPECT_TRUE(asFailure) << what;
      if (via == Via::InProcess) {
        ASSERT_EQ(boxes.Count(), 1u) << what;
        const TestSupport::Box box = boxes[0];
        EXPECT_TRUE(StartsWith(box.text, Head(c.name) + L"\nОшибка в ")) << what << "\n" << TestSupport::Utf8(box.text);
        EXPECT_TRUE(Has(box.text, L"\n" + std::wstring(c.message) + L"\n")) << what << "\n" << TestSupport::Utf8(box.text);
        EXPECT_TRUE(TestSupport::EndsWith(box.text, L"\n\n")) << what;
        EXPECT_EQ(box.type, 0x50010u);
        EXPECT_EQ(box.timeoutMs, 0u);
      }
      Close(via);
    }
  }
}

int main(int argc, char** argv) { return TestSupport::TerminalMain(argc, argv); }
