// Terminal string records: layout and the copies between records and string vectors.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "mt/MT.MqlString.h"
#include "support/Reports.h"

namespace {

// Each fixture buffer holds kCap characters for text plus four more that stay '#' as a canary
// against writes past the size.
const unsigned kCap = 8;  // characters per buffer in the reader fixtures

using TestSupport::Has;
using TestSupport::Thrown;

// ---- records ----

// Three records laid out by hand at offsets 0, 12 and 24 of a byte block, each with its
// own buffer followed by a canary.
template <class C>
struct Records {
  // Fills the whole block with 0x5A so that unwritten bytes can be checked later. Each record
  // takes 12 bytes: a 4-byte int size at offset 0 and an 8-byte buffer pointer at offset 4, with
  // no padding between them. Only three records fit; the 8 bytes after the third one are a canary.
  // Every buffer starts as kCap + 4 copies of '#', with no terminator.
  Records(std::vector<int> sizes) {
    std::memset(block, 0x5A, sizeof(block));
    for (size_t i = 0; i < sizes.size(); ++i) {
      buffers.emplace_back(kCap + 4, static_cast<C>('#'));
      C* p = buffers.back().data();
      std::memcpy(block + 12 * i, &sizes[i], 4);
      std::memcpy(block + 12 * i + 4, &p, 8);
    }
  }
  template <class R>
  R* As() { return reinterpret_cast<R*>(block); }
  // Reads up to the first NUL or to the end of the buffer; an untouched buffer has no NUL, so it
  // reads back as all its '#' characters.
  std::basic_string<C> Text(size_t i) const {
    const C* p = buffers[i].data();
    size_t n = 0;
    while (n < buffers[i].size() && p[n] != 0) ++n;
    return std::basic_string<C>(p, n);
  }
  // True when no buffer was written from index kCap onward and no byte after the last record
  // changed, so a write past a buffer or past the record array is caught.
  bool CanariesIntact() const {
    for (const auto& b : buffers)
      for (size_t k = kCap; k < b.size(); ++k)
        if (b[k] != static_cast<C>('#')) return false;
    for (size_t k = 12 * buffers.size(); k < sizeof(block); ++k)
      if (block[k] != 0x5A) return false;
    return true;
  }
  unsigned char block[12 * 3 + 8];
  std::vector<std::vector<C>> buffers;
};

TEST(Records, LayoutIsPacked) {
  MT::_MQLSTRW r[2];
  // A 12-byte stride shows that the record struct is packed: a 4-byte size followed directly by an
  // 8-byte pointer, with no padding up to 16.
  EXPECT_EQ(reinterpret_cast<char*>(&r[1]) - reinterpret_cast<char*>(&r[0]), 12);
  Records<wchar_t> recs({5, 6, 7});
  MT::_MQLSTRW* w = recs.As<MT::_MQLSTRW>();
  EXPECT_EQ(w[2].nSize, 7);
  wchar_t* p = w[1].pBuffer;
  EXPECT_EQ(p, recs.buffers[1].data());
}

TEST(Records, WriteReadsOnlyTheTexts) {
  // Every size is 0, yet all three texts are read below, so reading records takes the buffer
  // contents and ignores nSize.
  Records<wchar_t> recs({0, 0, 0});
  wcscpy(recs.buffers[0].data(), L"привет");
  wcscpy(recs.buffers[1].data(), L"");
  wcscpy(recs.buffers[2].data(), L"b");
  MT::Strings1 items;
  EXPECT_EQ(MT::MQLArrayToVectorW(items, recs.As<MT::_MQLSTRW>(), 3), 3u);
  EXPECT_EQ(items, (MT::Strings1{L"привет", L"", L"b"}));
  MT::Strings2 rows;
  EXPECT_EQ(MT::MQLArrayToVector2W(rows, recs.As<MT::_MQLSTRW>(), 3, 1), 3u);
  EXPECT_EQ(rows, (MT::Strings2{{L"привет"}, {L""}, {L"b"}}));
  MT::Strings3 planes;
  // With sizes 1, 0 and 5 the product is 0, so nothing is read: the result is one plane with no
  // rows, and the count is 0.
  EXPECT_EQ(MT::MQLArrayToVector3W(planes, recs.As<MT::_MQLSTRW>(), 1, 0, 5), 0u);
  EXPECT_EQ(planes, (MT::Strings3{{}}));

  Records<char> ansi({1, 1});
  strcpy(ansi.buffers[0].data(), "x");
  MT::_MQLSTRA* a = ansi.As<MT::_MQLSTRA>();
  char* none = nullptr;
  // Overwrites the pointer of the second record (record offset 12 plus pointer offset 4) with
  // null; a null buffer is expected to read as an empty string.
  std::memcpy(reinterpret_cast<unsigned char*>(a) + 12 + 4, &none, 8);  // a record without text
  // `items` still holds the three texts from above; the result has size 2, so the call replaces
  // the vector's contents instead of appending.
  EXPECT_EQ(MT::MQLArrayToVectorA(items, a, 2), 2u);
  EXPECT_EQ(items, (MT::Strings1{L"x", L""}));

  std::wstring e = Thrown([&] { MT::MQLArrayToVectorW(items, nullptr, 1); });
  EXPECT_TRUE(Has(e, L"Указатель на массив строк не инициализирован!")) << e;
}

TEST(Records, ReadCutsToSizeAndSkipsUnusableRecords) {
  // nSize is the capacity including the terminator: size 4 stores "alp", size 6 stores all of
  // "alpha", and size 1 stores only the NUL. Only three records are given, so "extra" is never
  // written.
  Records<wchar_t> recs({4, 6, 1});
  MT::Strings1 items{L"alpha", L"alpha", L"alpha", L"extra"};
  EXPECT_EQ(MT::VectorToMQLArrayW(recs.As<MT::_MQLSTRW>(), 3, items), 3u);
  EXPECT_EQ(recs.Text(0), L"alp");
  EXPECT_EQ(recs.Text(1), L"alpha");
  EXPECT_EQ(recs.Text(2), L"");
  EXPECT_TRUE(recs.CanariesIntact());

  // Records with size 0 and -3 are skipped and keep their '#' buffers, yet the returned count
  // still includes them, giving 3.
  Records<wchar_t> bad({0, -3, 8});
  MT::_MQLSTRW* w = bad.As<MT::_MQLSTRW>();
  EXPECT_EQ(MT::Vector2ToMQLArrayW(w, 1, 3, MT::Strings2{{L"a", L"b", L"мир"}}), 3u);
  EXPECT_EQ(bad.buffers[0][0], L'#');
  EXPECT_EQ(bad.buffers[1][0], L'#');
  EXPECT_EQ(bad.Text(2), L"мир");
  EXPECT_TRUE(bad.CanariesIntact());

  Records<wchar_t> packed({8, 8, 8});
  // Items are stored one after another with no gaps: row 0 holds only "1", so "2" goes to record
  // 1. "x" lies past the row size of 2 and is dropped.
  EXPECT_EQ(MT::Vector3ToMQLArrayW(packed.As<MT::_MQLSTRW>(), 2, 2, 2,
                                   MT::Strings3{{{L"1"}, {L"2", L"3", L"x"}}}),
            3u);
  EXPECT_EQ(packed.Text(0), L"1");
  EXPECT_EQ(packed.Text(1), L"2");
  EXPECT_EQ(packed.Text(2), L"3");

  Records<char> ansi({4, 8});
  // The count of 5 is larger than the two items, so only two records are written.
  EXPECT_EQ(MT::VectorToMQLArrayA(ansi.As<MT::_MQLSTRA>(), 5, MT::Strings1{L"alpha", L"b"}), 2u);
  EXPECT_EQ(ansi.Text(0), "alp");
  EXPECT_EQ(ansi.Text(1), "b");
  EXPECT_TRUE(ansi.CanariesIntact());

  // One size is a count: the terminal's whole-array counts fill every item.
  for (const unsigned __int64 whole : {~0ull, ~0ull - 1}) {
    // With a whole-array count the item count decides: two items are written and the third record
    // keeps its '#' buffer.
    Records<wchar_t> all({8, 8, 8});
    EXPECT_EQ(MT::VectorToMQLArrayW(all.As<MT::_MQLSTRW>(), whole, MT::Strings1{L"x", L"y"}), 2u);
    EXPECT_EQ(all.Text(1), L"y");
    EXPECT_EQ(all.buffers[2][0], L'#');
    Records<char> allA({8, 8, 8});
    EXPECT_EQ(MT::VectorToMQLArrayA(allA.As<MT::_MQLSTRA>(), whole, MT::Strings1{L"x", L"y"}), 2u);
    EXPECT_EQ(allA.Text(1), "y");
    EXPECT_EQ(allA.buffers[2][0], '#');
    EXPECT_TRUE(all.CanariesIntact() && allA.CanariesIntact());
  }

  if (GetACP() == 1251) {  // Cyrillic through the ANSI code page, both ways
    Records<char> cyr({4, 8});
    // Record 0 has size 4, so "привет" is cut to three characters; reading it back below gives
    // "при".
    EXPECT_EQ(MT::VectorToMQLArrayA(cyr.As<MT::_MQLSTRA>(), 2, MT::Strings1{L"привет", L"мир"}), 2u);
    EXPECT_EQ(cyr.Text(0), "\xEF\xF0\xE8");
    EXPECT_EQ(cyr.Text(1), "\xEC\xE8\xF0");
    MT::Strings1 back;
    MT::MQLArrayToVectorA(back, cyr.As<MT::_MQLSTRA>(), 2);
    EXPECT_EQ(back, (MT::Strings1{L"при", L"мир"}));
  }

  std::wstring e = Thrown([&] { MT::VectorToMQLArrayW(nullptr, 1, MT::Strings1{L"a"}); });
  EXPECT_TRUE(Has(e, L"Указатель на массив строк не инициализирован!")) << e;
}

}  // namespace

namespace {

TEST(Records, ReportNamesTheFunctionAndSizesAreChecked) {
  MT::Strings1 items;
  std::wstring e = Thrown([&] { MT::MQLArrayToVectorW(items, nullptr, 2); });
  // The report opens with its heading and the function's full signature, so find must return 0.
  EXPECT_EQ(e.find(L"Ошибка в методе \"unsigned __int64 __cdecl MT::MQLArrayToVectorW("), 0u) << e;
  EXPECT_TRUE(Has(e, L"File: \"mt/MT.MqlString.cpp\"")) << e;
  EXPECT_TRUE(Has(e, L"\n\nУказатель на массив строк не инициализирован!\n")) << e;

  Records<wchar_t> recs({8, 8, 8});
  const unsigned __int64 end = static_cast<unsigned __int64>(-1);
  // A second size with every bit set is refused with a report about dimension 1.
  e = Thrown([&] { MT::Strings2 rows; MT::MQLArrayToVector2W(rows, recs.As<MT::_MQLSTRW>(), 1, end); });
  EXPECT_TRUE(Has(e, L"\n\nИзмерение 1 не имеет размера!\n")) << e;
  e = Thrown([&] {
    // 2^40 × 2^40 = 2^80 does not fit in 64 bits, so the product check throws before anything is
    // stored; buffer 0 is still '#' below.
    MT::Vector3ToMQLArrayW(recs.As<MT::_MQLSTRW>(), 1ull << 40, 1ull << 40, 1,
                           MT::Strings3{{{L"a"}}});
  });
  EXPECT_TRUE(Has(e, L"Произведение размеров измерений превышает 18446744073709551615!")) << e;
  EXPECT_EQ(recs.buffers[0][0], L'#');
  // Sizes whose product is 0 fit, however large the others are: nothing to store.
  EXPECT_EQ(MT::Vector3ToMQLArrayW(recs.As<MT::_MQLSTRW>(), 1ull << 40, 1ull << 40, 0,
                                   MT::Strings3{{{L"a"}}}),
            0u);
  // A product of 0 stores nothing, so even a null record pointer is accepted and 0 is returned.
  EXPECT_EQ(MT::Vector2ToMQLArrayW(nullptr, 1ull << 63, 0, MT::Strings2{{L"a"}}), 0u);
  EXPECT_EQ(recs.buffers[0][0], L'#');
  EXPECT_TRUE(recs.CanariesIntact());
}

}  // namespace
