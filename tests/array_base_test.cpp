// Array views: binding, sizes and running products, row-major indices, bounds, element access and
// block copy over caller memory.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "support/BoxCapture.h"
#include "support/Reports.h"
#include "support/StdOutCapture.h"
#include "utils/Utils.Array.Base.h"

namespace {

using TestSupport::EndsWith;
using TestSupport::Has;
using TestSupport::StartsWith;
using TestSupport::StdOutCapture;
using TestSupport::Thrown;
using TestSupport::Utf8;
using u64 = unsigned __int64;
using Vec = std::vector<u64>;
// (u64)-1: ends a size or index argument list, like END2, and serves as an index past every size.
constexpr u64 END = static_cast<u64>(-1);
// (u64)-2: ends an argument list; the reader stops in front of it and leaves it as the next
// argument.
constexpr u64 END2 = static_cast<u64>(-2);
// The vector type as it is spelled inside the signature texts of the vector overloads.
const std::wstring kVector = L"class std::vector<unsigned __int64,class std::allocator<unsigned __int64> >";

// A view whose fields the tests can see.
template <class T, unsigned N>
struct View : Utils::Array::Base<T, N> {
  using B = Utils::Array::Base<T, N>;
  using B::bReverse;
  using B::nInit;
  using B::pData;
  using B::pStorage;
  using B::sName;
  using B::vDims;
  using B::vProducts;
  using B::vStorage;
};

// The same exposure for Wrapper, keeping its constructors; the storage fields are not brought in.
template <class T, unsigned N>
struct WrapperView : Utils::Array::Wrapper<T, N> {
  using Utils::Array::Wrapper<T, N>::Wrapper;
  using B = Utils::Array::Base<T, N>;
  using B::bReverse;
  using B::nInit;
  using B::pData;
  using B::sName;
  using B::vDims;
  using B::vProducts;
};

// A composed report taken apart: "Ошибка в методе \"" + signature + "\"!\r\nFile: \"" + file +
// "\"\r\nLine: " + line + "\r\n\n" + message + "\n".
struct Report {
  // Each field stays empty, and line stays 0, when Parse cannot find the marker in front of it.
  std::wstring signature, file, message;
  int line = 0;
};

// Finds the fixed markers in order and cuts the text between them; when a marker is missing it
// returns the fields filled so far, so a malformed report shows up as failed expectations rather
// than an exception.
Report Parse(const std::wstring& report) {
  Report r;
  const std::wstring head = L"Ошибка в методе \"";
  EXPECT_TRUE(StartsWith(report, head)) << Utf8(report);
  const size_t sigEnd = report.find(L"\"!\r\nFile: \"");
  if (!StartsWith(report, head) || sigEnd == std::wstring::npos) return r;
  r.signature = report.substr(head.size(), sigEnd - head.size());
  // 11 is the length of the marker "\"!\r\nFile: \"", so fileStart is the first character of the
  // file name.
  const size_t fileStart = sigEnd + 11;
  const size_t fileEnd = report.find(L"\"\r\nLine: ", fileStart);
  if (fileEnd == std::wstring::npos) return r;
  r.file = report.substr(fileStart, fileEnd - fileStart);
  // 9 is the length of "\"\r\nLine: ", so lineStart is the first digit.
  const size_t lineStart = fileEnd + 9;
  const size_t lineEnd = report.find(L"\r\n\n", lineStart);
  if (lineEnd == std::wstring::npos) return r;
  r.line = std::stoi(report.substr(lineStart, lineEnd - lineStart));
  EXPECT_EQ(report.back(), L'\n');
  // The message runs from past "\r\n\n" to before the final "\n": its length is size - (lineEnd +
  // 3) - 1, written as size - lineEnd - 4.
  r.message = report.substr(lineEnd + 3, report.size() - lineEnd - 4);
  return r;
}

// Runs f, which must throw; returns the thrown text and what reached the standard output.
template <class F>
std::pair<std::wstring, std::string> ThrownAndPrinted(F f) {
  // The capture starts before f runs, so copies a failure prints are caught.
  StdOutCapture out;
  const std::wstring thrown = Thrown(f);
  return {thrown, out.Text()};
}

// Runs f, which must throw a report; returns it taken apart.
template <class F>
Report Failure(F f) {
  StdOutCapture out;  // keeps the copies some failures print out of the test log
  Report r = Parse(Thrown(f));
  // Every failure checked through this helper must name the base header as its file and a positive
  // line.
  EXPECT_EQ(r.file, L"utils/Utils.Array.Base.h");
  EXPECT_GT(r.line, 0);
  return r;
}

// Variadic callers, as a caller with a C argument list would call the views.
template <class T, unsigned N>
u64 ReadArgs(Vec& out, u64 limit, u64* next, int first, ...) {
  // The dummy first argument only anchors va_start; the u64 list follows it.
  va_list args;
  va_start(args, first);
  // ReadVarArgs moves this cursor itself, up to but not past the value that stopped it, so the
  // next va_arg reads that value.
  const u64 count = Utils::Array::Base<T, N>::ReadVarArgs(args, out, limit);
  *next = va_arg(args, u64);  // the value the cursor stopped on
  va_end(args);
  return count;
}

template <class T, unsigned N>
u64 InitArgs(Utils::Array::Base<T, N>& view, const wchar_t* name, bool direct, const void* data, ...) {
  va_list args;
  va_start(args, data);
  u64 count = 0;
  // Every va_start needs its va_end on every path, so the list is ended before the failure is
  // passed on.
  try {
    count = view.Init(name, direct, data, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  return count;
}

template <class T, unsigned N>
u64 ReadIndexArgs(Utils::Array::Base<T, N>& view, Vec& out, u64* next, int first, ...) {
  va_list args;
  va_start(args, first);
  const u64 count = view.ReadIndexes(args, out);
  *next = va_arg(args, u64);  // ReadIndexes leaves the caller's cursor where it was
  va_end(args);
  return count;
}

// ---------------------------------------------------------------------------------------------
// Sizes and running products.

TEST(ArrayRunningProducts, Table) {
  // Running products are taken from the right: products[k] is the product of sizes k..end and the
  // last entry is 1; for {2, 3, 4} that is 4, 3 * 4 = 12, 2 * 12 = 24. The last case, 2^32 * (2^32
  // - 1), is the largest product that still fits in 64 bits.
  struct Case {
    Vec sizes;
    Vec products;
  } cases[] = {
      {{}, {1}},
      {{5}, {5, 1}},
      {{3, 4}, {12, 4, 1}},
      {{2, 3, 4}, {24, 12, 4, 1}},
      {{1, 1, 1}, {1, 1, 1, 1}},
      {{0x100000000ull, 0xFFFFFFFFull}, {0xFFFFFFFF00000000ull, 0xFFFFFFFFull, 1}},
  };
  View<double, 3> view;
  for (const Case& c : cases) {
    // Seeded with other values to show that CalcSizes replaces the vector whole, growing or
    // shrinking it.
    Vec products = {77, 78};
    // CalcSizes returns the total and fills only the given vector; SetDims returns the same total
    // and stores sizes and products in the view.
    EXPECT_EQ(view.CalcSizes(c.sizes, products), c.products[0]);
    EXPECT_EQ(products, c.products);
    EXPECT_EQ(view.SetDims(c.sizes), c.products[0]);
    EXPECT_EQ(view.vDims, c.sizes);
    EXPECT_EQ(view.vProducts, c.products);
  }
}

// The position is the first zero dimension: {0, 0} names 0, {5, 0, 2} names 1.
TEST(ArrayRunningProducts, ZeroSizeNamesTheFirstAndLeavesProducts) {
  struct Case {
    Vec sizes;
    const wchar_t* position;
  } cases[] = {{{5, 0, 2}, L"1"}, {{0, 0}, L"0"}, {{0, 3}, L"0"}, {{4, 0}, L"1"}};
  for (const Case& c : cases) {
    View<char, 2> view;
    Vec products = {9, 9};
    auto result = ThrownAndPrinted([&] { view.CalcSizes(c.sizes, products); });
    const Report r = Parse(result.first);
    EXPECT_EQ(r.signature, L"unsigned __int64 __cdecl Utils::Array::Base<char,2>::CalcSizes(const " + kVector +
                               L" &," + kVector + L" &) const");
    EXPECT_EQ(r.message, std::wstring(L"Имя массива \"NoName\".\r\nИзмерение ") + c.position + L" не имеет размера!");
    // The report is printed in full as UTF-8 before it is thrown.
    EXPECT_EQ(result.second, Utf8(result.first));  // the whole report, nothing added
    // A failed computation leaves the caller's products untouched.
    EXPECT_EQ(products, (Vec{9, 9}));
  }
}

// 2^32 * 2^32 is exactly 2^64; 2 * 3 * 2^63 and (2^64 - 2) * 2 pass it as well.
TEST(ArrayRunningProducts, ProductBeyond64BitsIsReported) {
  const Vec overflowing[] = {{0x100000000ull, 0x100000000ull}, {2, 3, 0x8000000000000000ull}, {END2, 2}};
  for (const Vec& sizes : overflowing) {
    View<int, 3> view;
    // A good binding first, so the test can see what a failed SetDims keeps of it.
    view.SetDims({2, 3});
    auto result = ThrownAndPrinted([&] { view.SetDims(sizes); });
    const Report r = Parse(result.first);
    EXPECT_EQ(r.message, L"Имя массива \"NoName\".\r\nПроизведение размеров измерений превышает 18446744073709551615!");
    EXPECT_EQ(result.second, Utf8(result.first));
    EXPECT_EQ(view.vDims, sizes);  // the sizes are taken, the products kept
    EXPECT_EQ(view.vProducts, (Vec{6, 3, 1}));
  }
}

// Size and ProductDimension both return the total however they are called: Size(2) on 2 x 3 is
// still 6.
TEST(ArraySize, BoundViewsAndArgumentHasNoEffect) {
  View<double, 3> view;
  view.SetDims({2, 3});
  EXPECT_EQ(view.Size(), 6u);
  EXPECT_EQ(view.Size(2), 6u);
  EXPECT_EQ(view.ProductDimension(), 6u);
  EXPECT_EQ(view.ProductDimension(END), 6u);
  view.SetDims({2, 3, 4});
  EXPECT_EQ(view.Size(1), 24u);
  view.SetDims({5});
  EXPECT_EQ(view.Size(), 5u);
}

// A fresh view has neither sizes nor products; Size and ProductDimension fail with different
// reports.
TEST(ArraySize, FailuresAfterResetAndWithoutProducts) {
  View<double, 2> view;
  Report r = Failure([&] { view.Size(); });
  EXPECT_EQ(r.signature, L"unsigned __int64 __cdecl Utils::Array::Base<double,2>::Size(const unsigned __int64) const");
  EXPECT_EQ(r.message, L"Имя массива \"NoName\".\r\nКонтейнер не инициализирован!");
  r = Failure([&] { view.ProductDimension(); });
  EXPECT_EQ(r.signature,
            L"unsigned __int64 __cdecl Utils::Array::Base<double,2>::ProductDimension(const unsigned __int64) const");
  EXPECT_EQ(r.message,
            L"Имя массива \"NoName\".\r\nОтсутствуют измерения, посчитанные убывающим итогом.\r\n"
            L"Вероятно, класс не инициализирован.");

  // Sizes set empty: one running product 1, but no container.
  EXPECT_EQ(view.SetDims({}), 1u);
  // Empty sizes give the single running product 1, yet Size still refuses the view, so it tests
  // the sizes itself.
  EXPECT_EQ(view.ProductDimension(), 1u);
  r = Failure([&] { view.Size(); });
  EXPECT_EQ(r.message, L"Имя массива \"NoName\".\r\nКонтейнер не инициализирован!");

  // Sizes without products: Size passes its own test and fails inside ProductDimension.
  view.vDims = {2, 3};
  view.vProducts.clear();
  r = Failure([&] { view.Size(); });
  EXPECT_TRUE(Has(r.signature, L"::ProductDimension("));
}

// The signature texts carry the element type from the name table and the dimension count.
template <class T>
void ExpectSignatureNames(const wchar_t* name) {
  // The signature texts come from the element type's name and N, spelled as the platform compiler
  // spells them, so __int64 appears as "__int64".
  View<T, 2> two;
  View<T, 3> three;
  const std::wstring tail = L">::Size(const unsigned __int64) const";
  EXPECT_EQ(Failure([&] { two.Size(); }).signature,
            L"unsigned __int64 __cdecl Utils::Array::Base<" + std::wstring(name) + L",2" + tail);
  EXPECT_EQ(Failure([&] { three.Size(); }).signature,
            L"unsigned __int64 __cdecl Utils::Array::Base<" + std::wstring(name) + L",3" + tail);
  // GetBasePointer fails on an unbound view; its signature begins with the return type T *.
  EXPECT_EQ(Failure([&] { two.GetBasePointer(0); }).signature,
            std::wstring(name) + L" *__cdecl Utils::Array::Base<" + name + L",2>::GetBasePointer(const unsigned __int64)");
}

TEST(ArraySignatures, NameTable) {
  ExpectSignatureNames<bool>(L"bool");
  ExpectSignatureNames<char>(L"char");
  ExpectSignatureNames<unsigned char>(L"unsigned char");
  ExpectSignatureNames<short>(L"short");
  ExpectSignatureNames<unsigned short>(L"unsigned short");
  ExpectSignatureNames<int>(L"int");
  ExpectSignatureNames<unsigned int>(L"unsigned int");
  ExpectSignatureNames<__int64>(L"__int64");
  ExpectSignatureNames<unsigned __int64>(L"unsigned __int64");
  ExpectSignatureNames<float>(L"float");
  ExpectSignatureNames<double>(L"double");
}

// Reading stops at the limit, at N entries or in front of END or END2, whichever comes first.
// Limit 2 over {7, END2, 9} takes 7 and leaves END2 as the next argument; limit END over three
// values still takes only N = 2.
TEST(ArrayReadVarArgs, StopsAtLimitAndEndMarks) {
  struct Case {
    u64 limit;
    u64 a, b, c, d;
    Vec taken;
    u64 next;
  } two[] = {
      {2, 4, 5, 6, 0, {4, 5}, 6},
      {2, 7, END2, 9, 0, {7}, END2},
      {2, END, 4, 5, 0, {}, END},
      {1, 4, 5, 6, 0, {4}, 5},
      {0, 4, 5, 6, 0, {}, 4},
      {END, 4, 5, 6, 0, {4, 5}, 6},
  };
  for (const Case& c : two) {
    // Seeded with 42 to show the output is replaced, not appended to.
    Vec out = {42};
    u64 next = 0;
    EXPECT_EQ((ReadArgs<int, 2>(out, c.limit, &next, 0, c.a, c.b, c.c, c.d)), c.taken.size());
    EXPECT_EQ(out, c.taken);
    EXPECT_EQ(next, c.next);
  }
  Vec out;
  u64 next = 0;
  EXPECT_EQ((ReadArgs<int, 3>(out, 3, &next, 0, u64{2}, u64{3}, u64{4}, u64{5})), 3u);
  EXPECT_EQ(out, (Vec{2, 3, 4}));
  EXPECT_EQ(next, 5u);
  // The vector form reads the same list and ends after its last entry.
  EXPECT_EQ((Utils::Array::Base<int, 3>::ReadVarArgs(Vec{2, END2, 4}, out, 3)), 1u);
  EXPECT_EQ(out, (Vec{2}));
  // A vector without an end mark ends after its last entry: {2, 3} yields both.
  EXPECT_EQ((Utils::Array::Base<int, 3>::ReadVarArgs(Vec{2, 3}, out, 3)), 2u);
}

// ---------------------------------------------------------------------------------------------
// Binding.

TEST(ArrayBinding, WrappersBindCallerMemory) {
  int data[24] = {};
  {
    WrapperView<int, 2> view(true, data, u64{2}, u64{3});
    // A wrapper records the external binding kind and points at the caller's memory.
    EXPECT_EQ(view.nInit, (Utils::Array::Base<int, 2>::INIT_EXTERNAL));
    EXPECT_EQ(view.pData, data);
    EXPECT_EQ(view.sName, L"NoName");
    // Passing true binds in forward order; false, below, sets the reversed order.
    EXPECT_FALSE(view.bReverse);
    EXPECT_EQ(view.vDims, (Vec{2, 3}));
    EXPECT_EQ(view.vProducts, (Vec{6, 3, 1}));
    EXPECT_EQ(view.ErrorPrefix(), L"Имя массива \"NoName\".\r\n");
  }
  {
    // The name is shown verbatim inside the prefix, line breaks and quotes included, with no
    // escaping.
    WrapperView<int, 3> view(L"Имя\r\nFile: \"x\"\r\n", false, data, u64{2}, u64{3}, u64{4});
    EXPECT_EQ(view.vDims, (Vec{2, 3, 4}));
    EXPECT_EQ(view.vProducts, (Vec{24, 12, 4, 1}));
    EXPECT_TRUE(view.bReverse);
    EXPECT_EQ(view.ErrorPrefix(), L"Имя массива \"Имя\r\nFile: \"x\"\r\n\".\r\n");
  }
  {
    WrapperView<int, 2> view(L"", true, data, u64{2}, u64{3}, u64{7});  // sizes past N are not read
    EXPECT_EQ(view.vDims, (Vec{2, 3}));
    EXPECT_EQ(view.Size(), 6u);
    // An empty name is shown as empty quotes, not replaced by "NoName".
    EXPECT_EQ(view.ErrorPrefix(), L"Имя массива \"\".\r\n");
  }
  {
    WrapperView<int, 2> view(true, nullptr, u64{2}, u64{3});  // a null pointer binds
    EXPECT_EQ(view.pData, nullptr);
  }
}

// A view named after a place shows the place's text as its name, in its reports too; a text name
// or a rebinding replaces it.
TEST(ArrayBinding, ViewNamedAfterAPlace) {
  int data[6] = {};
  const Utils::Error::Site site{"void Caller::Read()", "mt/caller.h", 9};
  const std::wstring named = L"Имя массива \"" + site.Text() + L"\".\r\n";
  // Text() turns the given signature into the compiler-style form with __cdecl and (void),
  // followed by the file and line.
  ASSERT_EQ(site.Text(), L"void __cdecl Caller::Read(void)\r\nFile: \"mt/caller.h\"\r\nLine: 9\r\n");
  WrapperView<int, 2> view(site, true, data, u64{2}, u64{3});
  EXPECT_EQ(view.Size(), 6u);
  EXPECT_EQ(view.ErrorPrefix(), named);
  // A binding that fails on END where the second size is due carries the place-named prefix in its
  // report.
  const std::wstring report = Thrown([&] { WrapperView<int, 2>(site, true, data, u64{2}, END); });
  EXPECT_TRUE(Has(report, named)) << Utf8(report);
  view.SetName(L"text");
  EXPECT_EQ(view.ErrorPrefix(), L"Имя массива \"text\".\r\n");
  view.SetName(site);
  // Init with a text name replaces the place name set just before.
  EXPECT_EQ(view.Init(L"again", true, data, Vec{3, 2}), 6u);
  EXPECT_EQ(view.ErrorPrefix(), L"Имя массива \"again\".\r\n");
}

// Init returns the element count; a second Init replaces name, direction, pointer, sizes and
// products together.
TEST(ArrayBinding, InitReturnsCountAndRebindingStartsAfresh) {
  double data[6];
  double other[4];
  View<double, 2> view;
  EXPECT_EQ(InitArgs(view, L"first", false, data, u64{2}, u64{3}), 6u);
  EXPECT_EQ(view.sName, L"first");
  EXPECT_TRUE(view.bReverse);
  EXPECT_EQ(InitArgs(view, L"second", true, other, u64{4}, u64{1}), 4u);
  EXPECT_EQ(view.sName, L"second");
  EXPECT_FALSE(view.bReverse);
  EXPECT_EQ(view.pData, other);
  EXPECT_EQ(view.vDims, (Vec{4, 1}));
  // Sizes {4, 1} give running products {4, 1, 1}.
  EXPECT_EQ(view.vProducts, (Vec{4, 1, 1}));
  // The vector form binds the same way.
  EXPECT_EQ(view.Init(L"third", true, data, Vec{3, 2}), 6u);
  EXPECT_EQ(view.vProducts, (Vec{6, 2, 1}));
}

TEST(ArrayBinding, ResetReturnsToUnbound) {
  short data[6];
  WrapperView<short, 2> view(L"name", false, data, u64{2}, u64{3});
  // Reset stores the given kind and clears the pointer, sizes, products and direction, and
  // restores the name "NoName".
  view.Reset(1);
  EXPECT_EQ(view.nInit, 1);
  EXPECT_EQ(view.pData, nullptr);
  EXPECT_EQ(view.sName, L"NoName");
  EXPECT_FALSE(view.bReverse);
  EXPECT_TRUE(view.vDims.empty());
  EXPECT_TRUE(view.vProducts.empty());
}

TEST(ArrayBinding, FailuresLeaveNoViewAndTheArrayUntouched) {
  int data[6] = {1, 2, 3, 4, 5, 6};
  const int before[6] = {1, 2, 3, 4, 5, 6};
  using W2 = Utils::Array::Wrapper<int, 2>;
  using W3 = Utils::Array::Wrapper<int, 3>;

  // A zero second size is the first failure: named by CalcSizes and printed.
  auto zero = ThrownAndPrinted([&] { W2 view(true, data, u64{4}, u64{0}); });
  Report r = Parse(zero.first);
  EXPECT_EQ(r.message, L"Имя массива \"NoName\".\r\nИзмерение 1 не имеет размера!");
  EXPECT_EQ(zero.second, Utf8(zero.first));

  // An end mark in place of the first size: no sizes, reported by Size, nothing printed.
  auto first = ThrownAndPrinted([&] { W2 view(L"n", true, data, END2, u64{3}); });
  r = Parse(first.first);
  EXPECT_EQ(r.signature, L"unsigned __int64 __cdecl Utils::Array::Base<int,2>::Size(const unsigned __int64) const");
  EXPECT_EQ(r.message, L"Имя массива \"n\".\r\nКонтейнер не инициализирован!");
  EXPECT_EQ(first.second, "");
  View<int, 2> partly;  // what such a binding leaves before the wrapper drops it
  Failure([&] { InitArgs(partly, L"p", false, data, END, u64{3}); });
  EXPECT_TRUE(partly.vDims.empty());
  // Products {1} are those of empty sizes; pointer and direction are already set, so Init stores
  // them before it reads the sizes.
  EXPECT_EQ(partly.vProducts, (Vec{1}));
  EXPECT_EQ(partly.pData, data);
  EXPECT_TRUE(partly.bReverse);

  // An end mark where a later size is due, and too few sizes: reported, never a smaller view.
  r = Failure([&] { W3 view(true, data, u64{5}, END); });
  EXPECT_EQ(r.signature, L"unsigned __int64 __cdecl Utils::Array::Base<int,3>::ReadDims(char *&)");
  EXPECT_EQ(r.message, L"Имя массива \"NoName\".\r\nИзмерение 1 не имеет размера!");
  r = Failure([&] { W3 view(true, data, u64{2}, u64{3}); });
  EXPECT_EQ(r.message, L"Имя массива \"NoName\".\r\nИзмерение 2 не имеет размера!");
  r = Failure([&] { W2 view(true, data, u64{6}); });
  EXPECT_EQ(r.message, L"Имя массива \"NoName\".\r\nИзмерение 1 не имеет размера!");
  // A zero size read before the end mark is the first failure: named by CalcSizes and printed.
  auto zeroFirst = ThrownAndPrinted([&] { W3 view(true, data, u64{0}, END); });
  r = Parse(zeroFirst.first);
  EXPECT_EQ(r.signature, L"unsigned __int64 __cdecl Utils::Array::Base<int,3>::CalcSizes(const " + kVector + L" &," +
                             kVector + L" &) const");
  EXPECT_EQ(r.message, L"Имя массива \"NoName\".\r\nИзмерение 0 не имеет размера!");
  EXPECT_EQ(zeroFirst.second, Utf8(zeroFirst.first));
  View<int, 3> view;
  // The vector form stops at END in the middle and reports from its own ReadDims overload.
  r = Failure([&] { view.Init(L"v", true, data, Vec{2, END, 3}); });
  EXPECT_EQ(r.signature, L"unsigned __int64 __cdecl Utils::Array::Base<int,3>::ReadDims(const " + kVector + L" &)");

  // None of the failing bindings wrote to the caller's array.
  EXPECT_EQ(std::memcmp(data, before, sizeof data), 0);
}

TEST(ArrayBinding, DestroyingAWrapperLeavesTheArray) {
  // Heap memory shows that the wrapper neither frees nor changes what it wraps.
  unsigned char* data = new unsigned char[6]{1, 2, 3, 4, 5, 6};
  { Utils::Array::Wrapper<unsigned char, 2> view(true, data, u64{2}, u64{3}); }
  const unsigned char expected[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(std::memcmp(data, expected, 6), 0);
  delete[] data;  // still ours to free
}

// SetPointer by kind: the external kind takes the given pointer, null included; kinds 0 and 1
// ignore it and return the view's own storage, or null while that storage is empty; INIT_NONE
// returns null.
TEST(ArraySetPointer, Kinds) {
  View<float, 2> view;
  float outside[2];
  view.Reset(Utils::Array::Base<float, 2>::INIT_EXTERNAL);
  EXPECT_EQ(view.SetPointer(outside), outside);
  EXPECT_EQ(view.SetPointer(nullptr), nullptr);
  for (unsigned short kind : {0, 1}) {
    view.Reset(kind);
    EXPECT_EQ(view.SetPointer(outside), nullptr);  // empty storage
    view.vStorage.assign(3, 0.5f);
    EXPECT_EQ(view.SetPointer(outside), view.pStorage->data());
  }
  view.Reset(Utils::Array::Base<float, 2>::INIT_NONE);
  EXPECT_EQ(view.SetPointer(outside), nullptr);

  view.Reset(Utils::Array::Base<float, 2>::INIT_EXTERNAL);
  view.SetPointer(outside);
  // An unknown kind is refused, and the earlier pointer stays bound.
  view.nInit = 3;
  const Report r = Failure([&] { view.SetPointer(nullptr); });
  EXPECT_EQ(r.signature, L"float *__cdecl Utils::Array::Base<float,2>::SetPointer(const void *)");
  EXPECT_EQ(r.message, L"Имя массива \"NoName\".\r\nВыбрана несуществующая инициализация.");
  EXPECT_EQ(view.pData, outside);
}

// ---------------------------------------------------------------------------------------------
// Row-major index: (sizes, indices) -> flat index or the failure, checks in their order.

TEST(ArrayRowMajorIndex, Table) {
  // Flat index is the sum of each index times the product of the later sizes: for {2, 3, 4} and
  // {1, 2, 3}, 1 * 12 + 2 * 4 + 3 = 23; for {7, 1, 9} and {6, 0, 8}, 6 * 9 + 0 + 8 = 62.
  struct Case {
    Vec sizes, indexes;
    u64 flat;
  } cases[] = {
      {{3, 4}, {2, 3}, 11},        {{2, 3, 4}, {1, 2, 3}, 23}, {{5}, {4}, 4},
      {{2, 3}, {0, 0}, 0},         {{2, 3}, {1, 2}, 5},        {{7, 1, 9}, {6, 0, 8}, 62},
      {{1, 1, 1}, {0, 0, 0}, 0},   {{2, 3, 4}, {0, 0, 3}, 3},
  };
  View<unsigned int, 3> view;
  for (const Case& c : cases) EXPECT_EQ(view.GetIndex(c.sizes, c.indexes), c.flat);
}

// The checks run as listed: count mismatch, then an empty list, then zero sizes, then each index
// against its size. All zero sizes are checked before any range, so {3, 0} with {5, 0} names size
// 1, not index 5. The first two failures are thrown without printing, the rest are printed.
TEST(ArrayRowMajorIndex, FailuresInOrder) {
  struct Case {
    Vec sizes, indexes;
    std::wstring text;
    bool printed;
  } cases[] = {
      {{3, 4}, {1}, L"Количество индексов не сооттветствует количеству размеров!", false},
      {{3}, {1, 1}, L"Количество индексов не сооттветствует количеству размеров!", false},
      {{3, 0}, {}, L"Количество индексов не сооттветствует количеству размеров!", false},
      {{}, {}, L"Массив индексов пуст!", false},
      {{3, 0}, {5, 0}, L"Размер 1 равен нулю в массиве размеров измерений.", true},
      {{0, 4}, {0, 9}, L"Размер 0 равен нулю в массиве размеров измерений.", true},
      {{3, 4}, {3, 9}, L"В измерении с индексом 0\nиндекс 3\nвыходит за пределы размера 3.", true},
      {{3, 4}, {1, 4}, L"В измерении с индексом 1\nиндекс 4\nвыходит за пределы размера 4.", true},
      {{2, 3, 4}, {1, 2, END}, L"В измерении с индексом 2\nиндекс 18446744073709551615\nвыходит за пределы размера 4.",
       true},
  };
  View<char, 2> view;
  for (const Case& c : cases) {
    auto result = ThrownAndPrinted([&] { view.GetIndex(c.sizes, c.indexes); });
    const Report r = Parse(result.first);
    EXPECT_EQ(r.signature, L"unsigned __int64 __cdecl Utils::Array::Base<char,2>::GetIndex(const " + kVector +
                               L" &,const " + kVector + L" &) const");
    EXPECT_EQ(r.message, L"Имя массива \"NoName\".\r\n" + c.text);
    EXPECT_EQ(result.second, c.printed ? Utf8(result.first) : std::string());
  }
}

// ---------------------------------------------------------------------------------------------
// Flat index bounds and direction.

TEST(ArrayDirectIndex, DirectAndReversed) {
  View<double, 2> view;
  view.SetDims({2, 3});
  // A forward view returns the flat position unchanged.
  for (u64 flat = 0; flat < 6; ++flat) EXPECT_EQ(view.DirectIndex(flat, true), flat);
  view.bReverse = true;
  const u64 mirrored[6] = {5, 4, 3, 2, 1, 0};
  // A reversed view mirrors it: Size() - 1 - flat, so 0 maps to 5 for six elements.
  for (u64 flat = 0; flat < 6; ++flat) EXPECT_EQ(view.DirectIndex(flat, false), mirrored[flat]);
}

// An out-of-range position fails in both directions before any mirroring, with the same report.
TEST(ArrayDirectIndex, OutOfRangeIsShownThenThrown) {
  for (bool reversed : {false, true}) {
    for (u64 flat : {u64{6}, u64{7}, END}) {
      View<double, 2> view;
      view.SetDims({2, 3});
      view.bReverse = reversed;
      TestSupport::BoxCapture boxes;
      auto result = ThrownAndPrinted([&] { view.DirectIndex(flat, true); });
      const Report r = Parse(result.first);
      const std::wstring signature =
          L"unsigned __int64 __cdecl Utils::Array::Base<double,2>::DirectIndex(const unsigned __int64,const bool) const";
      EXPECT_EQ(r.signature, signature);
      EXPECT_EQ(r.message, L"Имя массива \"NoName\".\r\nНедопустимое значение индекса: " + std::to_wstring(flat) +
                               L".\nДопустимый сквозной интервал индексов от 0 до 5.");
      ASSERT_EQ(boxes.Count(), 1u);
      EXPECT_EQ(boxes[0].text, result.first);
      // The report is shown in a message box, captured here, with the report as text and the
      // signature as caption.
      EXPECT_EQ(boxes[0].caption, signature);
      EXPECT_EQ(boxes[0].type, 0x52040u);
      EXPECT_EQ(boxes[0].timeoutMs, 5000u);
      EXPECT_EQ(result.second, "");  // shown, not printed
    }
  }
}

// Without sizes the failure comes from Size, before any range check, so no box is shown.
TEST(ArrayDirectIndex, ViewWithoutDimensionsFailsInSizeWithoutBox) {
  View<int, 3> view;
  TestSupport::BoxCapture boxes;
  const Report r = Failure([&] { view.DirectIndex(0, true); });
  EXPECT_TRUE(Has(r.signature, L"::Size("));
  EXPECT_EQ(r.message, L"Имя массива \"NoName\".\r\nКонтейнер не инициализирован!");
  EXPECT_EQ(boxes.Count(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Index vectors and element access.

// The vector forms read their list whole even when it is the vector they fill, or the
// view's own sizes or name.
TEST(ArrayVectorLists, ListMayBeTheVectorFilled) {
  Vec list = {4, 5, 6};
  // The list is read whole before the output is filled, and N = 2 takes two of its three entries.
  EXPECT_EQ((Utils::Array::Base<int, 2>::ReadVarArgs(list, list, 3)), 2u);
  EXPECT_EQ(list, (Vec{4, 5}));

  int data[24];
  View<int, 3> view;
  view.Init(L"own", false, data, Vec{2, 3, 4});
  Vec indexes = {1, 2};
  // The index list is padded with zeros up to the view's dimension count: {1, 2} becomes {1, 2,
  // 0}.
  EXPECT_EQ(view.ReadIndexes(indexes, indexes), 3u);
  EXPECT_EQ(indexes, (Vec{1, 2, 0}));
  EXPECT_EQ(view.ReadDims(view.vDims), 24u);
  EXPECT_EQ(view.vDims, (Vec{2, 3, 4}));
  EXPECT_EQ(view.vProducts, (Vec{24, 12, 4, 1}));
  // Init with its own name and sizes keeps them; true sets the forward direction.
  EXPECT_EQ(view.Init(view.sName, true, data, view.vDims), 24u);
  EXPECT_EQ(view.sName, L"own");
  EXPECT_EQ(view.vDims, (Vec{2, 3, 4}));
  EXPECT_FALSE(view.bReverse);
}

TEST(ArrayReadIndexes, PadsWithZerosAndLeavesTheCursor) {
  View<int, 3> view;
  view.SetDims({2, 3, 4});
  Vec indexes = {9, 9, 9, 9};
  u64 next = 0;
  // Reading stops in front of END2, then zeros fill up to three indexes; the older fourth entry is
  // dropped.
  EXPECT_EQ(ReadIndexArgs(view, indexes, &next, 0, u64{1}, END2, u64{7}), 3u);
  EXPECT_EQ(indexes, (Vec{1, 0, 0}));
  EXPECT_EQ(next, 1u);
  EXPECT_EQ(view.ReadIndexes(Vec{END2}, indexes), 3u);
  EXPECT_EQ(indexes, (Vec{0, 0, 0}));
  // Entries past the view's dimension count are not taken.
  EXPECT_EQ(view.ReadIndexes(Vec{1, 2, 3, 4}, indexes), 3u);
  EXPECT_EQ(indexes, (Vec{1, 2, 3}));
  view.SetDims({5});  // fewer dimensions than N: one index is read
  EXPECT_EQ(view.ReadIndexes(Vec{3, 4}, indexes), 1u);
  EXPECT_EQ(indexes, (Vec{3}));
}

TEST(ArrayGetIndex, CountMismatchAndStart) {
  View<unsigned short, 2> view;
  view.SetDims({2, 3});
  // The one-argument GetIndex checks the count against the view's own sizes, with its own report.
  const Report r = Failure([&] { view.GetIndex(Vec{1, 1, 1}); });
  EXPECT_EQ(r.signature,
            L"unsigned __int64 __cdecl Utils::Array::Base<unsigned short,2>::GetIndex(const " + kVector + L" &) const");
  EXPECT_EQ(r.message, L"Имя массива \"NoName\".\r\nКоличество индексов не равно количеству размеров базового массива!");
  Vec start;
  view.ReadIndexes(Vec{END2}, start);
  // All-zero indexes are position 0 forward and the last position, 5, reversed.
  EXPECT_EQ(view.GetIndex(start), 0u);
  view.bReverse = true;
  EXPECT_EQ(view.GetIndex(start), 5u);
}

template <class T>
void ExpectCellsOf2x3() {
  T data[6] = {};
  Utils::Array::Wrapper<T, 2> direct(true, data, u64{2}, u64{3});
  EXPECT_EQ(direct.GetCell(u64{0}, u64{0}), data);
  EXPECT_EQ(direct.GetCell(u64{1}, u64{2}), data + 5);
  // The byte distance shows steps of sizeof(T) for every element type.
  EXPECT_EQ(reinterpret_cast<char*>(direct.GetCell(u64{1}, u64{2})) - reinterpret_cast<char*>(data),
            static_cast<std::ptrdiff_t>(5 * sizeof(T)));
  EXPECT_EQ(direct.GetCell(u64{1}, END), data + 3);
  EXPECT_EQ(direct.GetCell(u64{1}), data + 3);
  EXPECT_EQ(direct.GetCell(u64{1}, u64{2}, u64{7}), direct.GetCell(u64{1}, u64{2}));
  EXPECT_EQ(direct.GetCell(END2), data);
  EXPECT_EQ(direct.GetCell(), data);
  Utils::Array::Wrapper<T, 2> reversed(false, data, u64{2}, u64{3});
  // A reversed view maps (0, 0) to the last element and (1, 2) to the first.
  EXPECT_EQ(reversed.GetCell(u64{0}, u64{0}), data + 5);
  EXPECT_EQ(reversed.GetCell(u64{1}, u64{2}), data);
  EXPECT_EQ(reversed.GetCell(END2), data + 5);
}

TEST(ArrayGetCell, DirectAndReversedAddresses) {
  ExpectCellsOf2x3<char>();
  ExpectCellsOf2x3<double>();
  ExpectCellsOf2x3<bool>();
  ExpectCellsOf2x3<unsigned short>();

  int data[24];
  Utils::Array::Wrapper<int, 3> three(true, data, u64{2}, u64{3}, u64{4});
  // For 2 x 3 x 4, (1, 2, 3) is 12 + 8 + 3 = 23 and (1, 0, 2) is 12 + 0 + 2 = 14.
  EXPECT_EQ(three.GetCell(u64{1}, u64{2}, u64{3}), data + 23);
  EXPECT_EQ(three.GetCell(u64{1}, u64{0}, u64{2}), data + 14);
  Utils::Array::Wrapper<int, 3> back(false, data, u64{2}, u64{3}, u64{4});
  EXPECT_EQ(back.GetCell(u64{1}, u64{2}, u64{3}), data);

  // After SetDims({5}) the view has one dimension, so GetCell reads one index and ignores the 4.
  View<int, 2> one;  // a view given one size reads one index
  one.Init(L"one", true, data, Vec{5, 1});
  one.SetDims({5});
  EXPECT_EQ(one.GetCell(u64{3}, u64{4}), data + 3);
}

TEST(ArrayGetCell, Failures) {
  float data[6];
  Utils::Array::Wrapper<float, 2> view(L"grid", true, data, u64{2}, u64{3});
  // An index past the first size is printed as well as thrown.
  auto out = ThrownAndPrinted([&] { view.GetCell(u64{2}, u64{0}); });
  Report r = Parse(out.first);
  EXPECT_EQ(r.message, L"Имя массива \"grid\".\r\nВ измерении с индексом 0\nиндекс 2\nвыходит за пределы размера 2.");
  EXPECT_EQ(out.second, Utf8(out.first));
  r = Failure([&] { view.GetCell(u64{0}, u64{3}); });
  EXPECT_EQ(r.message, L"Имя массива \"grid\".\r\nВ измерении с индексом 1\nиндекс 3\nвыходит за пределы размера 3.");

  // After Reset the view has no sizes, so its index list is empty.
  view.Reset(Utils::Array::Base<float, 2>::INIT_NONE);
  r = Failure([&] { view.GetCell(u64{0}, u64{0}); });
  EXPECT_EQ(r.message, L"Имя массива \"NoName\".\r\nМассив индексов пуст!");

  // A view bound to no memory reports its missing first cell rather than an address.
  Utils::Array::Wrapper<float, 2> unbound(true, nullptr, u64{2}, u64{3});
  r = Failure([&] { unbound.GetCell(u64{1}, u64{1}); });
  EXPECT_EQ(r.message, L"Имя массива \"NoName\".\r\nУказатель на первую ячейку базового массива не инициализирован!");
}

// ---------------------------------------------------------------------------------------------
// Element address and block copy.

TEST(ArrayBasePointer, ChecksInOrder) {
  // GetBasePointer checks in this order: pointer, sizes, products, a zero total, then the position
  // against the total.
  View<__int64, 2> view;
  __int64 data[6];
  const std::wstring prefix = L"Имя массива \"NoName\".\r\n";
  Report r = Failure([&] { view.GetBasePointer(0); });
  EXPECT_EQ(r.message, prefix + L"Указатель на первую ячейку базового массива не инициализирован!");
  view.pData = data;
  r = Failure([&] { view.GetBasePointer(0); });
  EXPECT_EQ(r.message, prefix + L"Массив с размерами по каждому измерению не инициализирован!");
  view.vDims = {2, 3};
  r = Failure([&] { view.GetBasePointer(0); });
  EXPECT_EQ(r.message, prefix + L"Массив с произведениями измерений не инициализирован!");
  // Products whose first entry is 0 make the total zero, which is reported as an empty array.
  view.vProducts = {0, 3, 1};
  r = Failure([&] { view.GetBasePointer(0); });
  EXPECT_EQ(r.message, prefix + L"Базовый массив пуст.");
  view.SetDims({2, 3});
  EXPECT_EQ(view.GetBasePointer(0), data);
  EXPECT_EQ(view.GetBasePointer(5), data + 5);
  r = Failure([&] { view.GetBasePointer(6); });
  EXPECT_EQ(r.signature, L"__int64 *__cdecl Utils::Array::Base<__int64,2>::GetBasePointer(const unsigned __int64)");
  EXPECT_EQ(r.message, prefix + L"Выбран слишком большой индекс!");
  view.bReverse = true;  // storage positions are not mirrored
  EXPECT_EQ(view.GetBasePointer(0), data);
}

// Copies into a 2 x 3 view over a buffer with guards on both sides.
template <class T>
void ExpectBlockCopy(const T fill, const T (&source)[5]) {
  // The view starts at buffer + 1, so buffer[0] and buffer[7] are guards that no copy may reach.
  T buffer[8];
  for (T& x : buffer) x = fill;
  T* data = buffer + 1;
  Utils::Array::Wrapper<T, 2> view(true, data, u64{2}, u64{3});
  const u64 n = view.Size();

  // 5 wanted at Size() - 3: cut to 3; nothing below the position changes.
  EXPECT_EQ(view.template Operations<T>(0, 0, const_cast<T*>(source), 5, 5, n, n - 3), 3u);
  for (int i = 0; i < 8; ++i) {
    // Position 3 is buffer[4], so buffer[4..6] receive source[0..2] and every other slot keeps the
    // fill.
    const bool copied = i >= 4 && i < 7;
    const T expected = copied ? source[i - 4] : fill;
    EXPECT_EQ(std::memcmp(&buffer[i], &expected, sizeof(T)), 0) << "element " << i;
  }
  // Available fewer than wanted: cut to what is available.
  EXPECT_EQ(view.template Operations<T>(0, 0, const_cast<T*>(source), 2, 5, n, 0), 2u);
  EXPECT_EQ(std::memcmp(data, source, 2 * sizeof(T)), 0);
  EXPECT_EQ(std::memcmp(&buffer[3], &fill, sizeof(T)), 0);

  // At or past the end: fails, copies nothing.
  T before[8];
  std::memcpy(before, buffer, sizeof buffer);
  // Any position at or past the total is refused, END included.
  for (u64 position : {n, n + 1, END}) {
    const Report r = Failure([&] { view.template Operations<T>(0, 0, const_cast<T*>(source), 5, 5, n, position); });
    EXPECT_EQ(r.message, L"Имя массива \"NoName\".\r\nВыбран слишком большой индекс!");
  }
  // Nothing wanted: the count check refuses it and names the block copy.
  {
    const std::wstring text = Thrown([&] { view.template Operations<T>(0, 0, const_cast<T*>(source), 5, 0, n, 0); });
    EXPECT_TRUE(Has(text, L"::Operations<"));
    EXPECT_TRUE(EndsWith(text, L"\r\nОтсутствует количество элементов.")) << Utf8(text);
  }
  // None of the refused copies changed the buffer.
  EXPECT_EQ(std::memcmp(before, buffer, sizeof buffer), 0);
}

TEST(ArrayBlockCopy, OneTypeOfEachGroup) {
  // One signed, one unsigned, one real and the bool type.
  ExpectBlockCopy<int>(-7, {1, -2, 3, -4, 5});
  ExpectBlockCopy<unsigned short>(0xBEEF, {1, 2, 0xFFFF, 4, 5});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN and -0.0 are compared with memcmp because NaN never equals itself and -0.0 equals 0.
  ExpectBlockCopy<double>(9.5, {nan, -0.0, 1e300, -2.5, 5});
  ExpectBlockCopy<bool>(true, {false, true, false, true, false});
}

TEST(ArrayBlockCopy, ExactBitsAndOtherFailures) {
  double data[6] = {};
  Utils::Array::Wrapper<double, 2> view(true, data, u64{2}, u64{3});
  double source[2] = {-0.0, std::numeric_limits<double>::quiet_NaN()};
  // ASSERT stops here so the bit checks never read an uncopied buffer.
  ASSERT_EQ(view.Operations<double>(0, 0, source, 2, 2, 6, 1), 2u);
  EXPECT_EQ(std::memcmp(data + 1, source, sizeof source), 0);
  // The sign bit shows -0.0 arrived as -0.0 rather than 0.
  EXPECT_TRUE(std::signbit(data[1]));

  // Operation code 1 is refused; only 0 is accepted in these tests.
  const Report r = Failure([&] { view.Operations<double>(1, 0, source, 2, 2, 6, 0); });
  EXPECT_EQ(r.signature,
            L"unsigned __int64 __cdecl Utils::Array::Base<double,2>::Operations<double>(const unsigned short,const int,"
            L"void *,const unsigned __int64,unsigned __int64,unsigned __int64,const unsigned __int64,"
            L"const unsigned __int64,const unsigned __int64)");
  EXPECT_EQ(r.message, L"Имя массива \"NoName\".\r\nВыбрана несуществующая операция.");

  // A count larger than the view's own is cut to the view's end.
  double more[5] = {1, 2, 3, 4, 5};
  // The -1 in guarded[6] is a guard just past the 2 x 3 view.
  double guarded[7] = {0, 0, 0, 0, 0, 0, -1};
  Utils::Array::Wrapper<double, 2> small(true, guarded, u64{2}, u64{3});
  // Position 4 of 6 leaves room for 2 of the 5 wanted, so more[0..1] land in guarded[4..5].
  EXPECT_EQ(small.Operations<double>(0, 0, more, 5, 5, 100, 4), 2u);
  EXPECT_EQ(guarded[5], 2.0);
  EXPECT_EQ(guarded[6], -1.0);

  Utils::Array::Wrapper<double, 2> unbound(true, nullptr, u64{2}, u64{3});
  const Report n = Failure([&] { unbound.Operations<double>(0, 0, source, 2, 2, 6, 0); });
  EXPECT_EQ(n.message, L"Имя массива \"NoName\".\r\nУказатель на первую ячейку базового массива не инициализирован!");
}

// A bool view steps one byte per element over the caller's one-byte array.
TEST(ArrayBoolView, OneByteElements) {
  static_assert(sizeof(bool) == 1, "one-byte bools");
  unsigned char bytes[8 + 4];
  std::memset(bytes, 0xAB, sizeof bytes);
  // 12 - 4 - 8 is 0, so the view covers bytes[0..7] and bytes[8..11] are the guard.
  bool* data = reinterpret_cast<bool*>(bytes + sizeof bytes - 4 - 8);  // 2 x 2 x 2 right before the guard
  Utils::Array::Wrapper<bool, 3> view(true, data, u64{2}, u64{2}, u64{2});
  EXPECT_EQ(view.Size(), 8u);
  // (1, 1, 1) in 2 x 2 x 2 is 4 + 2 + 1 = 7 bytes from the start.
  EXPECT_EQ(reinterpret_cast<unsigned char*>(view.GetCell(u64{1}, u64{1}, u64{1})), bytes + 7);
  bool row[8] = {true, false, true, true, false, false, true, false};
  EXPECT_EQ(view.Operations<bool>(0, 0, row, 8, 8, view.Size(), 0), 8u);
  // Each copied bool lands as one byte holding 1 or 0.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes[i], row[i] ? 1 : 0);
  for (int i = 8; i < 12; ++i) EXPECT_EQ(bytes[i], 0xAB) << "guard byte " << i;
}

// After a report copy with Cyrillic reached the standard output, later output still works.
TEST(ArrayStdOut, LaterOutputStillWorks) {
  View<int, 2> view;
  Vec products;
  StdOutCapture out;
  // A zero size makes CalcSizes print its report, Cyrillic included, before throwing.
  const std::wstring report = Thrown([&] { view.CalcSizes({0}, products); });
  std::wcout << L"wide" << std::flush;
  EXPECT_TRUE(std::wcout.good());
  std::cout << "narrow" << std::flush;
  EXPECT_TRUE(std::cout.good());
  const std::string text = out.Text();
  // The captured output begins with the report's UTF-8 text and ends with the narrow text written
  // after it.
  EXPECT_EQ(text.substr(0, Utf8(report).size()), Utf8(report));
  ASSERT_GE(text.size(), 6u);
  EXPECT_EQ(text.substr(text.size() - 6), "narrow");
}

}  // namespace
