// String arrays: pointer arrays and terminal string records to value text and back.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "mt/MT.MqlString.h"
#include "mt/MT.StringArrays.h"
#include "support/Reports.h"

namespace {

// Every buffer starts filled with this character, so a later check can see which characters a call
// wrote.
const wchar_t kFill = L'#';
const unsigned kCap = 8;  // characters per buffer in the reader fixtures

using TestSupport::Has;
using TestSupport::Thrown;

// Wide buffers of kCap characters, each followed by a guard of kCap characters.
struct WideBuffers {
  // The store holds n blocks of 2*kCap characters. The first half of each block is the writable
  // buffer and the second half is a guard; for example, n = 3 gives 48 characters with pointers at
  // offsets 0, 16 and 32.
  explicit WideBuffers(size_t n) : store(n * 2 * kCap, kFill) {
    for (size_t i = 0; i < n; ++i) ptrs.push_back(&store[i * 2 * kCap]);
  }
  // Reads up to kCap characters looking for a terminator. A buffer with no terminator, such as one
  // never written, comes back whole, and then equals kUntouched.
  std::wstring Text(size_t i) const {  // the terminated text, or the fill when untouched
    const wchar_t* p = ptrs[i];
    size_t n = 0;
    while (n < kCap && p[n] != 0) ++n;
    return n == kCap ? std::wstring(p, kCap) : std::wstring(p, n);
  }
  // Any changed guard character means a call wrote past the kCap characters it was given.
  bool GuardsIntact() const {
    for (size_t i = 0; i < ptrs.size(); ++i)
      for (size_t k = kCap; k < 2 * kCap; ++k)
        if (ptrs[i][k] != kFill) return false;
    return true;
  }
  std::vector<wchar_t> store;
  std::vector<wchar_t*> ptrs;
};

// Uses the same layout as WideBuffers, but for char buffers filled with '#'.
struct AnsiBuffers {
  explicit AnsiBuffers(size_t n) : store(n * 2 * kCap, '#') {
    for (size_t i = 0; i < n; ++i) ptrs.push_back(&store[i * 2 * kCap]);
  }
  std::string Text(size_t i) const {
    const char* p = ptrs[i];
    size_t n = 0;
    while (n < kCap && p[n] != 0) ++n;
    return std::string(p, n);
  }
  bool GuardsIntact() const {
    for (size_t i = 0; i < ptrs.size(); ++i)
      for (size_t k = kCap; k < 2 * kCap; ++k)
        if (ptrs[i][k] != '#') return false;
    return true;
  }
  std::vector<char> store;
  std::vector<char*> ptrs;
};

// This is what Text returns for a buffer that no call wrote.
const std::wstring kUntouched(kCap, kFill);

// ---- writers: pointer arrays ----

struct WriteCase {
  std::vector<const wchar_t*> items;
  unsigned __int64 d1, d2, d3;  // d2 = 0 and d3 = 0 with dims < 3 mean unused
  // Selects the one-, two- or three-dimension writer.
  int dims;
  const wchar_t* expected;
};

std::wstring WriteW(const WriteCase& c) {
  // An empty item list is passed as a null array. This checks the cases whose size product is 0,
  // where the writers are expected not to read the array.
  const wchar_t** a = c.items.empty() ? nullptr : const_cast<const wchar_t**>(c.items.data());
  // Each separator string gives one character per level, outermost first. For three dimensions,
  // '|' goes between blocks, ';' between rows and ',' between items.
  if (c.dims == 1) return Utils::String::StringArrayToStringW(a, c.d1, L",");
  if (c.dims == 2) return Utils::String::StringArray2ToStringW(a, c.d1, c.d2, L";,");
  return Utils::String::StringArray3ToStringW(a, c.d1, c.d2, c.d3, L"|;,");
}

// Items are joined in row-major order, so 2 by 3 gives "a,b,c;d,e,f". An item that contains a
// separator, such as "x,y", is written unchanged. With 3 rows of 0 items, only the two row
// separators remain: ";;".
TEST(StringArrayWrite, PointerArraysJoinRowMajor) {
  const WriteCase cases[] = {
      {{L"a", L"", L"b"}, 3, 0, 0, 1, L"a,,b"},
      {{L"a", L""}, 2, 0, 0, 1, L"a,"},
      {{L"x,y"}, 1, 0, 0, 1, L"x,y"},
      {{}, 0, 0, 0, 1, L""},
      {{L"a", L"b", L"c", L"d", L"e", L"f"}, 2, 3, 0, 2, L"a,b,c;d,e,f"},
      {{L"a", L"b", L"c", L"d", L"e", L"f"}, 3, 2, 0, 2, L"a,b;c,d;e,f"},
      {{L"a", L"b", L"c"}, 1, 3, 0, 2, L"a,b,c"},
      {{L"a", L"b", L"c"}, 3, 1, 0, 2, L"a;b;c"},
      {{}, 3, 0, 0, 2, L";;"},
      {{}, 0, 5, 0, 2, L""},
      {{L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8"}, 2, 2, 2, 3, L"1,2;3,4|5,6;7,8"},
      {{L"a", L"b", L"c"}, 1, 1, 3, 3, L"a,b,c"},
      {{L"a", L"b", L"c"}, 1, 3, 1, 3, L"a;b;c"},
      {{L"a", L"b", L"c"}, 3, 1, 1, 3, L"a|b|c"},
      {{}, 3, 0, 4, 3, L"||"},
      {{}, 2, 2, 0, 3, L";|;"},
      {{L"привет", L"мир"}, 1, 2, 0, 2, L"привет,мир"},
  };
  for (const auto& c : cases) EXPECT_EQ(WriteW(c), c.expected) << c.expected;
}

// A null element is written as an empty item. A null array with a nonzero size is reported with
// the uninitialised-array message.
TEST(StringArrayWrite, NullElementIsEmptyItemAndNullArrayIsReported) {
  const wchar_t* items[] = {L"a", nullptr, L"b"};
  EXPECT_EQ(Utils::String::StringArrayToStringW(items, 3, L","), L"a,,b");
  std::wstring e = Thrown([] { Utils::String::StringArrayToStringW(nullptr, 2, L","); });
  EXPECT_TRUE(Has(e, L"Указатель на массив строк не инициализирован!")) << e;
  e = Thrown([] { Utils::String::StringArray2ToStringW(nullptr, 2, 1, L";,"); });
  EXPECT_TRUE(Has(e, L"Указатель на массив строк не инициализирован!")) << e;
}

// An item holding CR or LF is refused. Sizes of all ones are refused as sizeless. 2^32 by 2^32 is
// 2^64, which does not fit in 64 bits, so the product check refuses it.
TEST(StringArrayWrite, LineBreaksAndBadSizesAreRefused) {
  const wchar_t* cr[] = {L"a", L"b\rc"};
  const wchar_t* lf[] = {L"a\n"};
  std::wstring e = Thrown([&] { Utils::String::StringArrayToStringW(cr, 2, L","); });
  EXPECT_TRUE(Has(e, L"содержит символ конца строки (CR или LF).")) << e;
  e = Thrown([&] { Utils::String::StringArray2ToStringW(lf, 1, 1, L";,"); });
  EXPECT_TRUE(Has(e, L"содержит символ конца строки (CR или LF).")) << e;

  const wchar_t* one[] = {L"a"};
  const unsigned __int64 end1 = static_cast<unsigned __int64>(-1);
  const unsigned __int64 end2 = static_cast<unsigned __int64>(-2);
  e = Thrown([&] { Utils::String::StringArray2ToStringW(one, 1, end1, L";,"); });
  EXPECT_TRUE(Has(e, L"не имеет размера!")) << e;
  e = Thrown([&] { Utils::String::StringArray3ToStringW(one, end2, 1, 1, L"|;,"); });
  EXPECT_TRUE(Has(e, L"не имеет размера!")) << e;
  e = Thrown([&] {
    Utils::String::StringArray2ToStringW(one, 1ull << 32, 1ull << 32, L";,");
  });
  EXPECT_TRUE(Has(e, L"Произведение размеров измерений превышает 18446744073709551615!")) << e;
}

// The ANSI writers take char items and a char separator string and return wide text. The check
// that follows runs only where the system ANSI code page is 1251.
TEST(StringArrayWrite, AnsiFormsConvertFromTheCodePage) {
  const char* items[] = {"a", "bc", "", "d"};
  EXPECT_EQ(Utils::String::StringArray2ToStringA(items, 2, 2, ";,"), L"a,bc;,d");
  if (GetACP() == 1251) {
    const char* cyr[] = {"\xEF\xF0\xE8\xE2\xE5\xF2"};  // "привет" in 1251
    EXPECT_EQ(Utils::String::StringArrayToStringA(cyr, 1, ","), L"привет");
  }
}

// ---- readers: pointer arrays ----

struct ReadCase {
  const wchar_t* text;
  int dims;
  unsigned __int64 d1, d2, d3;
  // The number of characters per buffer, including the terminator: "alpha" with capacity 4 keeps
  // "alp".
  unsigned __int64 capacity;
  // The value the reader returns, which is the number of items it stored.
  unsigned __int64 expectedCount;
  std::vector<std::wstring> expected;  // per buffer; kUntouched when not written
};

unsigned __int64 ReadW(const ReadCase& c, WideBuffers& b) {
  if (c.dims == 1) return Utils::String::StringToStringArrayW(c.text, b.ptrs.data(), c.d1, c.capacity, L",");
  if (c.dims == 2)
    return Utils::String::StringToStringArray2W(c.text, b.ptrs.data(), c.d1, c.d2, c.capacity, L";,");
  return Utils::String::StringToStringArray3W(c.text, b.ptrs.data(), c.d1, c.d2, c.d3, c.capacity,
                                              L"|;,");
}

// Items are stored packed into consecutive buffers, not at their row-major slots. A row's extra
// items are dropped, so "a,b,c;d" read as 2 by 2 stores a, b, d, and a trailing separator adds no
// final empty item. A capacity of 1 leaves only the terminator.
TEST(StringArrayRead, PackedCutAndTerminated) {
  const std::wstring U = kUntouched;
  const ReadCase cases[] = {
      {L"a,,b", 1, 3, 0, 0, kCap, 3, {L"a", L"", L"b"}},
      {L"a,", 1, 3, 0, 0, kCap, 1, {L"a", U, U}},
      {L"x,y", 1, 2, 0, 0, kCap, 2, {L"x", L"y"}},
      {L"alpha", 1, 1, 0, 0, 4, 1, {L"alp"}},
      {L"alpha", 1, 1, 0, 0, 6, 1, {L"alpha"}},
      {L"alpha", 1, 1, 0, 0, 1, 1, {L""}},
      {L"a,b,c", 1, 2, 0, 0, kCap, 2, {L"a", L"b", U}},
      {L"a,b,c", 1, 5, 0, 0, kCap, 3, {L"a", L"b", L"c", U, U}},
      // One size is a count: the terminal's whole-array count and its neighbour fill every item.
      {L"a,b", 1, ~0ull, 0, 0, kCap, 2, {L"a", L"b", U}},
      {L"a,b", 1, ~0ull - 1, 0, 0, kCap, 2, {L"a", L"b", U}},
      {L"a;b,c", 2, 2, 2, 0, kCap, 3, {L"a", L"b", L"c", U}},
      {L"a,b,c;d", 2, 2, 2, 0, kCap, 3, {L"a", L"b", L"d", U}},
      {L";;", 2, 3, 1, 0, kCap, 2, {L"", L"", U}},
      {L"1,2;3,4|5,6;7,8", 3, 2, 2, 2, kCap, 8, {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8"}},
      {L"1,2;3,4|5,6;7,8", 3, 1, 2, 1, kCap, 2, {L"1", L"3", U}},
      {L"1;2;3|4", 3, 2, 2, 2, kCap, 3, {L"1", L"2", L"4", U}},
      {L"привет,мир", 1, 2, 0, 0, 4, 2, {L"при", L"мир"}},
  };
  for (const auto& c : cases) {
    // One buffer is made per expected entry, so the guard check covers every buffer the call may
    // touch.
    WideBuffers b(c.expected.size());
    EXPECT_EQ(ReadW(c, b), c.expectedCount) << c.text;
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(b.Text(i), c.expected[i]) << c.text << " #" << i;
    EXPECT_TRUE(b.GuardsIntact()) << c.text;
  }
}

// The text holds 7 characters, but reading stops at the embedded NUL. Only "a" and "b" are stored,
// and the count is 2.
TEST(StringArrayRead, EmbeddedNulCutsTheText) {
  const std::wstring text(L"a,b\0c,d", 7);
  WideBuffers b(3);
  EXPECT_EQ(Utils::String::StringToStringArrayW(text, b.ptrs.data(), 3, kCap, L","), 2u);
  EXPECT_EQ(b.Text(0), L"a");
  EXPECT_EQ(b.Text(1), L"b");
  EXPECT_EQ(b.Text(2), kUntouched);
}

// An empty text is reported before any buffer is written. A null array with nonzero sizes is
// reported, but with size 0 the call returns 0.
TEST(StringArrayRead, FailuresLeaveTheBuffersUntouched) {
  WideBuffers b(2);
  std::wstring e = Thrown([&] { Utils::String::StringToStringArrayW(L"", b.ptrs.data(), 2, kCap, L","); });
  EXPECT_TRUE(Has(e, L"Отсутствует строка для преобразования.")) << e;
  EXPECT_EQ(b.Text(0), kUntouched);
  e = Thrown([&] { Utils::String::StringToStringArray2W(L"a", nullptr, 1, 1, kCap, L";,"); });
  EXPECT_TRUE(Has(e, L"Указатель на массив строк не инициализирован!")) << e;
  // Nothing to store: a null array is fine.
  EXPECT_EQ(Utils::String::StringToStringArrayW(L"a", nullptr, 0, kCap, L","), 0u);
  // A null buffer takes its place but receives nothing.
  wchar_t* first = b.ptrs[0];
  b.ptrs[0] = nullptr;
  // The item meant for the null buffer is skipped but still counted, so the count is 2 and "b"
  // still lands in the second buffer.
  EXPECT_EQ(Utils::String::StringToStringArrayW(L"a,b", b.ptrs.data(), 2, kCap, L","), 2u);
  b.ptrs[0] = first;
  EXPECT_EQ(b.Text(0), kUntouched);
  EXPECT_EQ(b.Text(1), L"b");
  EXPECT_TRUE(b.GuardsIntact());
}

TEST(StringArrayRead, AnsiForms) {
  AnsiBuffers b(4);
  // Read as 2 by 2 with capacity 4, row one holds "a" and row two holds "bb" and "ccccccccccc".
  // The long item is cut to "ccc" plus a terminator, so three packed items are stored.
  EXPECT_EQ(Utils::String::StringToStringArray2A("a;bb,ccccccccccc", b.ptrs.data(), 2, 2, 4, ";,"), 3u);
  EXPECT_EQ(b.Text(0), "a");
  EXPECT_EQ(b.Text(1), "bb");
  EXPECT_EQ(b.Text(2), "ccc");
  // Compares all kCap characters directly, which shows the fourth buffer was not written at all.
  EXPECT_EQ(std::string(b.ptrs[3], kCap), std::string(kCap, '#'));
  EXPECT_TRUE(b.GuardsIntact());
  // A size of all ones is accepted as a count here, and the two items are stored.
  EXPECT_EQ(Utils::String::StringToStringArrayA("x,y", b.ptrs.data(), ~0ull, kCap, ","), 2u);
  EXPECT_EQ(b.Text(0), "x");
  EXPECT_EQ(b.Text(1), "y");
  if (GetACP() == 1251) {
    AnsiBuffers c(1);
    // With capacity 4, three bytes and a terminator are kept.
    EXPECT_EQ(Utils::String::StringToStringArrayA("\xEF\xF0\xE8\xE2\xE5\xF2", c.ptrs.data(), 1, 4, ","), 1u);
    EXPECT_EQ(c.Text(0), "\xEF\xF0\xE8");
  }
}

}  // namespace
