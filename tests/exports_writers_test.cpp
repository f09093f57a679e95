// The key-writing exports through the DLL, called as a terminal calls them: every one writes into a
// document in the terminal's files folder, Close saves it in ANSI and in UTF-16, and the file holds
// exactly the expected lines; opened again, the document reads the same text. The one-dimensional
// numeric writers refuse the counts no array has, before they read an item.
#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mt/MT.MqlString.h"
#include "mt/MT.Values.h"
#include "support/CallerMemory.h"
#include "support/DllBoxes.h"
#include "support/ExportCalls.h"
#include "support/Reports.h"
#include "support/TempDir.h"
#include "support/Terminal.h"
#include "utils/Utils.Scrivo.h"

using TestSupport::Dll;
using TestSupport::ReadBytes;
using TestSupport::WriteBytes;

namespace {

using U64 = unsigned long long;
using UShort = unsigned short;

// An export called with the key "k" and the further arguments with the types the caller gives.
template <class... P>
void CallA(const std::string& name, P... args) {
  if (auto f = Dll<void (*)(const char*, P...)>(name)) f("k", args...);
}
template <class... P>
void CallW(const std::string& name, P... args) {
  if (auto f = Dll<void (*)(const wchar_t*, P...)>(name)) f(L"k", args...);
}
template <class... P>
void Call(const std::string& stem, bool wide, P... args) {
  wide ? CallW(stem + "W", args...) : CallA(stem + "A", args...);
}

std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }
std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// The document every case starts from: a title line and a section, which is current when the case
// writes. A key line goes before the section's End line.
const std::wstring kStart = L"// t\r\n[S]\r\n[End]\r\n";
std::wstring WithKey(const std::wstring& value) { return L"// t\r\n[S]\r\nk=" + value + L"\r\n[End]\r\n"; }

struct Case {
  std::string label;
  std::function<void(bool wide)> write;  // the A (false) or W (true) form
  std::wstring text;                     // the document after the write (ASCII)
};

// A scalar or numeric array: `stem` + "A" / "W" with the arguments as given (the export's types).
template <class... P>
Case Key(const std::string& value, const std::string& stem, P... args) {
  return {stem + " " + value, [=](bool wide) { Call(stem, wide, args...); }, WithKey(Widen(value))};
}

// Array items held for the length of the run; a bool array is given as bytes.
template <class T, class... P>
Case Items(const std::string& value, const std::string& stem, std::vector<T> items, P... rest) {
  auto data = std::make_shared<std::vector<T>>(std::move(items));
  return {stem + " " + value, [=](bool wide) { Call(stem, wide, data->data(), rest...); }, WithKey(Widen(value))};
}

// Texts as pointer arrays: `stem` + "A" takes ANSI pointers, `stem` + "W" wide ones.
template <class... P>
Case Pointers(const std::string& value, const std::string& stem, std::vector<std::string> items, P... sizes) {
  return {stem + " " + value,
          [=](bool wide) {
            std::vector<std::wstring> wideItems;
            for (const std::string& s : items) wideItems.push_back(Widen(s));
            std::vector<const char*> a;
            std::vector<const wchar_t*> w;
            for (size_t i = 0; i < items.size(); ++i) {
              a.push_back(items[i].c_str());
              w.push_back(wideItems[i].c_str());
            }
            if (wide)
              CallW(stem + "W", items.empty() ? nullptr : w.data(), sizes...);
            else
              CallA(stem + "A", items.empty() ? nullptr : a.data(), sizes...);
          },
          WithKey(Widen(value))};
}

// Texts as the terminal's string records: `stem` + "MA" / "MW". The records' sizes are 0: only
// the texts are read.
template <class... P>
Case Records(const std::string& value, const std::string& stem, std::vector<std::string> items, P... sizes) {
  return {stem + "M " + value,
          [=](bool wide) {
            std::vector<std::string> a = items;
            std::vector<std::wstring> w;
            for (const std::string& s : items) w.push_back(Widen(s));
            std::vector<MT::_MQLSTRA> ra;
            std::vector<MT::_MQLSTRW> rw;
            for (size_t i = 0; i < items.size(); ++i) {
              ra.push_back({0, &a[i][0]});
              rw.push_back({0, &w[i][0]});
            }
            if (wide)
              CallW(stem + "MW", rw.data(), sizes...);
            else
              CallA(stem + "MA", ra.data(), sizes...);
          },
          WithKey(Widen(value))};
}

// Comment and title: the text is the first parameter.
Case Text(const std::string& stem, const std::string& text, const std::wstring& document) {
  return {stem + " " + text,
          [=](bool wide) {
            if (wide) {
              if (auto f = Dll<void (*)(const wchar_t*)>(stem + "W")) f(Widen(text).c_str());
            } else if (auto f = Dll<void (*)(const char*)>(stem + "A")) {
              f(text.c_str());
            }
          },
          document};
}

// A string value: ScrivoSetKeyStringA / W.
Case String(const std::string& value) {
  return {"ScrivoSetKeyString " + value,
          [=](bool wide) {
            wide ? CallW("ScrivoSetKeyStringW", Widen(value).c_str()) : CallA("ScrivoSetKeyStringA", value.c_str());
          },
          WithKey(Widen(value))};
}

const char* const kS = "ScrivoSetKeyString";

std::vector<Case> Cases() {
  const U64 n1 = 1, n2 = 2, n3 = 3;
  return {
      // Comment and title.
      Text("ScrivoSetTitle", "new", L"// new\r\n[S]\r\n[End]\r\n"),
      Text("ScrivoSetComment", "note", kStart + L"// note\r\n"),
      Text("ScrivoSetComment", "two\r\nlines", kStart + L"/* two\r\nlines */\r\n"),
      // Scalars: each width's limits, zero, negative; a bool given as the byte 2.
      Key("1", "ScrivoSetKeyBool", static_cast<unsigned char>(2)),
      Key("0", "ScrivoSetKeyBool", static_cast<unsigned char>(0)),
      Key("-128", "ScrivoSetKeyChar", static_cast<char>(-128)),
      Key("127", "ScrivoSetKeyChar", static_cast<char>(127)),
      Key("0", "ScrivoSetKeyUChar", static_cast<unsigned char>(0)),
      Key("255", "ScrivoSetKeyUChar", static_cast<unsigned char>(255)),
      Key("-32768", "ScrivoSetKeyShort", static_cast<short>(SHRT_MIN)),
      Key("32767", "ScrivoSetKeyShort", static_cast<short>(SHRT_MAX)),
      Key("65535", "ScrivoSetKeyUShort", static_cast<UShort>(USHRT_MAX)),
      Key("-2147483648", "ScrivoSetKeyInt", INT_MIN),
      Key("2147483647", "ScrivoSetKeyInt", INT_MAX),
      Key("-1", "ScrivoSetKeyInt", -1),
      Key("0", "ScrivoSetKeyUInt", 0u),
      Key("4294967295", "ScrivoSetKeyUInt", UINT_MAX),
      Key("-9223372036854775808", "ScrivoSetKeyLong64", static_cast<long long>(LLONG_MIN)),
      Key("9223372036854775807", "ScrivoSetKeyLong64", static_cast<long long>(LLONG_MAX)),
      Key("18446744073709551615", "ScrivoSetKeyULong64", static_cast<U64>(ULLONG_MAX)),
      Key("0", "ScrivoSetKeyULong64", U64{0}),
      // Float and double with 0, 2 and 6 decimals and half-way ties (to even).
      Key("0.1000000015", "ScrivoSetKeyFloat", 0.1f, UShort{10}),
      Key("2", "ScrivoSetKeyFloat", 2.5f, UShort{0}),
      Key("-3.00", "ScrivoSetKeyFloat", -3.0f, UShort{2}),
      Key("1.250000", "ScrivoSetKeyFloat", 1.25f, UShort{6}),
      Key("1.50", "ScrivoSetKeyDouble", 1.5, 2),
      Key("0.12", "ScrivoSetKeyDouble", 0.125, 2),
      Key("2", "ScrivoSetKeyDouble", 2.0, 0),
      Key("-1.750000", "ScrivoSetKeyDouble", -1.75, 6),
      Key("0.00", "ScrivoSetKeyDouble", 0.0, 2),
      Key("1.50", "ScrivoSetKeyDouble", 1.5, 65538),  // the low 16 bits: 2 decimals
      Key("2", "ScrivoSetKeyDouble", 2.4, 65536),     // 0 decimals
      String("abc"),
      String(""),
      String("a,b;c|d"),
      // One dimension.
      Items<unsigned char>("1,0,1", "ScrivoSetKeyBoolArray", {1, 0, 2}, n3),
      Items<char>("-128,0,127", "ScrivoSetKeyCharArray", {-128, 0, 127}, n3),
      Items<unsigned char>("0,255", "ScrivoSetKeyUCharArray", {0, 255}, n2),
      Items<short>("-32768,32767", "ScrivoSetKeyShortArray", {SHRT_MIN, SHRT_MAX}, n2),
      Items<UShort>("0,65535", "ScrivoSetKeyUShortArray", {0, USHRT_MAX}, n2),
      Items<int>("1,-2,3", "ScrivoSetKeyIntArray", {1, -2, 3}, n3),
      Key("", "ScrivoSetKeyIntArray", static_cast<int*>(nullptr), U64{0}),
      Items<unsigned>("0,4294967295", "ScrivoSetKeyUIntArray", {0, UINT_MAX}, n2),
      Items<long long>("-9223372036854775808,9223372036854775807", "ScrivoSetKeyLong64Array", {LLONG_MIN, LLONG_MAX},
                       n2),
      Items<U64>("18446744073709551615,0", "ScrivoSetKeyULong64Array", {ULLONG_MAX, 0}, n2),
      Items<float>("0.1000000015,-2.5000000000", "ScrivoSetKeyFloatArray", {0.1f, -2.5f}, n2, UShort{10}),
      Items<double>("2.500,-1.750", "ScrivoSetKeyDoubleArray", {2.5, -1.75}, n2, 3),
      Items<double>("2,-2", "ScrivoSetKeyDoubleArray", {2.4, -1.6}, n2, 0),
      Pointers("a,,b", kS + std::string("Array"), {"a", "", "b"}, n3),
      Records("x,y", kS + std::string("Array"), {"x", "y"}, n2),
      // Two dimensions: rows, items per row.
      Items<unsigned char>("1,0;0,1", "ScrivoSetKeyBoolArray2", {1, 0, 0, 2}, n2, n2),
      Items<char>("-1,0,1", "ScrivoSetKeyCharArray2", {-1, 0, 1}, n1, n3),
      Items<unsigned char>("0;128;255", "ScrivoSetKeyUCharArray2", {0, 128, 255}, n3, n1),
      Items<short>("-32768;32767", "ScrivoSetKeyShortArray2", {SHRT_MIN, SHRT_MAX}, n2, n1),
      Items<UShort>("0,65535", "ScrivoSetKeyUShortArray2", {0, USHRT_MAX}, n1, n2),
      Items<int>("1,2,3;4,5,6", "ScrivoSetKeyIntArray2", {1, 2, 3, 4, 5, 6}, n2, n3),
      Items<unsigned>("4294967295", "ScrivoSetKeyUIntArray2", {UINT_MAX}, n1, n1),
      Items<long long>("-9223372036854775808", "ScrivoSetKeyLong64Array2", {LLONG_MIN}, n1, n1),
      Items<U64>("18446744073709551615,0", "ScrivoSetKeyULong64Array2", {ULLONG_MAX, 0}, n1, n2),
      Items<float>("0.50,-0.25", "ScrivoSetKeyFloatArray2", {0.5f, -0.25f}, n1, n2, UShort{2}),
      Items<double>("2.500;-1.750", "ScrivoSetKeyDoubleArray2", {2.5, -1.75}, n2, n1, 3),
      Pointers("a,;b,c", kS + std::string("Array2"), {"a", "", "b", "c"}, n2, n2),
      Pointers(";;", kS + std::string("Array2"), {}, n3, U64{0}),
      Records("x;y", kS + std::string("Array2"), {"x", "y"}, n2, n1),
      // Three dimensions: planes, rows, items per row.
      Items<unsigned char>("1,0|0,1", "ScrivoSetKeyBoolArray3", {1, 0, 0, 3}, n2, n1, n2),
      Items<char>("-128,1,127", "ScrivoSetKeyCharArray3", {-128, 1, 127}, n1, n1, n3),
      Items<unsigned char>("0;1;255", "ScrivoSetKeyUCharArray3", {0, 1, 255}, n1, n3, n1),
      Items<short>("-32768|0|32767", "ScrivoSetKeyShortArray3", {SHRT_MIN, 0, SHRT_MAX}, n3, n1, n1),
      Items<UShort>("65535", "ScrivoSetKeyUShortArray3", {USHRT_MAX}, n1, n1, n1),
      Items<int>("1,2,3;4,5,6|7,8,9;10,11,12", "ScrivoSetKeyIntArray3", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, n2,
                 n2, n3),
      Items<unsigned>("0,4294967295", "ScrivoSetKeyUIntArray3", {0, UINT_MAX}, n1, n1, n2),
      Items<long long>("-9223372036854775808", "ScrivoSetKeyLong64Array3", {LLONG_MIN}, n1, n1, n1),
      Items<U64>("18446744073709551615,0", "ScrivoSetKeyULong64Array3", {ULLONG_MAX, 0}, n1, n1, n2),
      Items<float>("0.100000;-1.500000", "ScrivoSetKeyFloatArray3", {0.1f, -1.5f}, n1, n2, n1, UShort{6}),
      Items<double>("2;-2", "ScrivoSetKeyDoubleArray3", {2.4, -1.6}, n1, n2, n1, 0),
      Pointers("a,;b,c", kS + std::string("Array3"), {"a", "", "b", "c"}, n1, n2, n2),
      Pointers("", kS + std::string("Array3"), {}, U64{0}, n2, n3),
      Pointers(";;|;;", kS + std::string("Array3"), {}, n2, n3, U64{0}),
      Records("a,b|c,d", kS + std::string("Array3"), {"a", "b", "c", "d"}, n2, n1, n2),
  };
}

// The bytes Close writes for an ASCII text: ANSI as it is, or UTF-16LE after FF FE.
std::string FileBytes(const std::wstring& text, int flag) { return flag ? TestSupport::Wide(text) : Narrow(text); }

// The document functions of the DLL.
struct Document {
  void (*open)(const wchar_t*, const wchar_t*, int) = Dll<void (*)(const wchar_t*, const wchar_t*, int)>("ScrivoOpenW");
  void (*close)() = Dll<void (*)()>("ScrivoClose");
  void (*section)(const wchar_t*) = Dll<void (*)(const wchar_t*)>("ScrivoSectionOpenW");
  wchar_t* (*text)() = Dll<wchar_t* (*)()>("ScrivoTextW");
};

const wchar_t* const kFile = L"writers.ini";  // relative: in the terminal's files folder

}  // namespace

TEST(KeyWriters, EveryFormSavesItsLinesInBothEncodingsAndReadsBackTheSame) {
  Document doc;
  ASSERT_TRUE(doc.open && doc.close && doc.section && doc.text);
  const std::wstring path = TestSupport::FilesFolder() + kFile;
  for (const Case& c : Cases()) {
    for (const int flag : {0, 1}) {
      for (const bool wide : {false, true}) {
        SCOPED_TRACE(c.label + (wide ? " W" : " A") + (flag ? ", UTF-16 file" : ", ANSI file"));
        WriteBytes(path, FileBytes(kStart, flag));
        doc.open(kFile, L"[]", flag);
        doc.section(L"S");
        c.write(wide);
        doc.close();
        EXPECT_EQ(ReadBytes(path), FileBytes(c.text, flag));
        doc.open(kFile, L"[]", flag);
        const wchar_t* text = doc.text();
        EXPECT_EQ(text ? std::wstring(text) : std::wstring(), c.text);
        doc.close();
      }
    }
  }
}

TEST(KeyWriters, DoubleWithDecimalsMinusOneWrites65535Decimals) {
  Document doc;
  ASSERT_TRUE(doc.open && doc.close && doc.section);
  const std::wstring path = TestSupport::FilesFolder() + kFile;
  WriteBytes(path, FileBytes(kStart, 1));
  doc.open(kFile, L"[]", 1);
  doc.section(L"S");
  CallW("ScrivoSetKeyDoubleW", -2.5, -1);
  doc.close();
  const std::string bytes = ReadBytes(path);
  ASSERT_EQ(bytes.size() % 2, 0u);
  const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
  const std::wstring head = L"\xFEFF// t\r\n[S]\r\nk=-2.5";
  const std::wstring tail = L"\r\n[End]\r\n";
  ASSERT_TRUE(TestSupport::StartsWith(text, head));
  ASSERT_TRUE(TestSupport::EndsWith(text, tail));
  const std::wstring zeros = text.substr(head.size(), text.size() - head.size() - tail.size());
  EXPECT_EQ(zeros, std::wstring(65534, L'0')) << "\"-2.\" and 65535 decimals";
}

namespace {

// Signature text and report line of every key writer, from the list kept apart from the code.
std::wstring Head(const std::string& name) {
  static const std::map<std::string, std::pair<std::string, int>> rows = {
#define SCRIVO_ROW(NAME, SIGNATURE, LINE) {#NAME, {SIGNATURE, LINE}},
#include "export_rows_writers.inc"
#undef SCRIVO_ROW
  };
  const auto& [signature, line] = rows.at(name);
  return TestSupport::ExportHead(signature, line);
}

// A one-dimensional numeric writer called with three items that end where a no-access page begins,
// and a count: through the DLL, and its worker in this process (which throws what the export
// shows). T is the element as stored (a bool as its byte), P the element type the export takes.
struct CountCall {
  std::string name;
  std::function<void(U64)> dll;
  std::function<std::wstring(U64)> worker;  // the report thrown
  std::wstring three;                       // the value three items give
  std::size_t size;                         // bytes an element
};

template <class T, class P = T, class... D>
void AddCountCalls(std::vector<CountCall>& calls, const std::string& stem, const std::vector<T>& items,
                   const std::string& three, D... decimals) {
  auto values = std::make_shared<TestSupport::BeforeNoAccess<T>>(items);  // held by every call made here
  P* const data = reinterpret_cast<P*>(values->data());
  auto worker = [values, data, decimals...](U64 count) {
    Utils::Tavrin engine;
    return TestSupport::Thrown([&] { MT::Values::SetKeyArray<P>(engine, L"k", data, count, decimals...); });
  };
  calls.push_back({stem + "A", [values, data, stem, decimals...](U64 count) { CallA(stem + "A", data, count, decimals...); },
                   worker, Widen(three), sizeof(T)});
  calls.push_back({stem + "W", [values, data, stem, decimals...](U64 count) { CallW(stem + "W", data, count, decimals...); },
                   worker, Widen(three), sizeof(T)});
}

std::vector<CountCall> CountCalls() {
  std::vector<CountCall> calls;
  AddCountCalls<unsigned char, bool>(calls, "ScrivoSetKeyBoolArray", {1, 0, 2}, "1,0,1");
  AddCountCalls<char>(calls, "ScrivoSetKeyCharArray", {1, -2, 3}, "1,-2,3");
  AddCountCalls<unsigned char>(calls, "ScrivoSetKeyUCharArray", {1, 2, 255}, "1,2,255");
  AddCountCalls<short>(calls, "ScrivoSetKeyShortArray", {1, -2, 3}, "1,-2,3");
  AddCountCalls<UShort>(calls, "ScrivoSetKeyUShortArray", {1, 2, 65535}, "1,2,65535");
  AddCountCalls<int>(calls, "ScrivoSetKeyIntArray", {1, -2, 3}, "1,-2,3");
  AddCountCalls<unsigned>(calls, "ScrivoSetKeyUIntArray", {1, 2, 3}, "1,2,3");
  AddCountCalls<long long>(calls, "ScrivoSetKeyLong64Array", {1, -2, 3}, "1,-2,3");
  AddCountCalls<U64>(calls, "ScrivoSetKeyULong64Array", {1, 2, 3}, "1,2,3");
  AddCountCalls<float>(calls, "ScrivoSetKeyFloatArray", {1.5f, -2, 3}, "1.50,-2.00,3.00", UShort{2});
  AddCountCalls<double>(calls, "ScrivoSetKeyDoubleArray", {1.5, -2, 3}, "1.50,-2.00,3.00", 2);
  return calls;
}

constexpr U64 kWhole = ~0ull;  // the terminal's whole-array count, the first end mark of a size list
constexpr U64 kEnd2 = ~0ull - 1;
const std::wstring kNoSize = L"Измерение 0 не имеет размера!";
const std::wstring kTooMany = L"Произведение размеров измерений превышает 18446744073709551615!";

}  // namespace

// The items end at a no-access page: a writer that read one item past them would end this process.
TEST(KeyWriters, OneDimensionalCountsWithoutAnArrayAreRefusedBeforeAnItemIsRead) {
  Document doc;
  ASSERT_TRUE(doc.open && doc.close && doc.section && doc.text);
  const std::wstring path = TestSupport::FilesFolder() + kFile;
  const std::vector<CountCall> calls = CountCalls();
  ASSERT_EQ(calls.size(), 22u);
  for (const CountCall& c : calls) {
    // The smallest count whose bytes exceed 64 bits; none for an element of one byte.
    std::vector<std::pair<U64, std::wstring>> counts = {{kWhole, kNoSize}, {kEnd2, kNoSize}};
    if (c.size > 1) counts.push_back({kWhole / c.size + 1, kTooMany});
    for (const auto& [count, message] : counts) {
      SCOPED_TRACE(c.name + " with the count " + std::to_string(count));
      WriteBytes(path, FileBytes(kStart, 1));
      doc.open(kFile, L"[]", 1);
      doc.section(L"S");
      TestSupport::DllBoxes boxes;
      c.dll(count);
      const std::wstring report = c.worker(count);
      ASSERT_TRUE(TestSupport::EndsWith(report, L"\n" + message + L"\n")) << TestSupport::Utf8(report);
      ASSERT_EQ(boxes.Count(), 1u);
      EXPECT_EQ(boxes[0].text, Head(c.name) + L"\n" + report + L"\n");
      EXPECT_EQ(boxes[0].type, 0x50010u);
      EXPECT_EQ(boxes[0].timeoutMs, 0u);
      EXPECT_EQ(std::wstring(doc.text()), kStart) << "the document is unchanged";
      doc.close();
      EXPECT_EQ(ReadBytes(path), FileBytes(kStart, 1));
    }
    // The same items with their own count: all three are read, and nothing past them.
    WriteBytes(path, FileBytes(kStart, 1));
    doc.open(kFile, L"[]", 1);
    doc.section(L"S");
    c.dll(3);
    EXPECT_EQ(std::wstring(doc.text()), WithKey(c.three)) << c.name;
    doc.close();
  }
}

int main(int argc, char** argv) { return TestSupport::TerminalMain(argc, argv); }
