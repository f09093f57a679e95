// Key readers through the DLL, called as a terminal calls them: the program runs itself again as
// terminal64.exe in a temporary terminal folder whose MQL5\Libraries holds the built DLL, and
// writes its documents into MQL5\Files.
//
// 1. Int keys: documents of 1,000 to 100,000 int keys (100 keys a section, then 100 sections),
//    read key by key through the exports (one ScrivoOpenW, ScrivoSectionOpenW per section,
//    ScrivoGetKeyIntW per key); the same files read with the system's GetPrivateProfileIntW.
// 2. Arrays: 1,000,000 doubles (6 decimals) and 1,000,000 ints in one key each, read through the
//    array exports of one and two dimensions. MB/s counts 10^6 characters of value text.
// 3. Text results: a short value (6 characters) read as text through ScrivoGetKeyStringW, its
//    ANSI form and the string-array readers (buffers and records), each against ScrivoGetKeyIntW
//    of the same key; target: at most 2 x the int read. Per call: the median of seven runs.
//
// Every figure is the best of several runs; every run checks what it read.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "TerminalCalls.h"
#include "mt/MT.MqlString.h"
#include "support/TempDir.h"
#include "support/TerminalFolder.h"

namespace {

using TerminalCalls::Clock;
using TerminalCalls::Seconds;
using U64 = unsigned long long;

// Calls `run` `runs` times and returns the shortest time. Seconds(t) is the time elapsed since t.
template <class F>
double Best(int runs, F&& run) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const Clock::time_point t = Clock::now();
    run();
    best = std::min(best, Seconds(t));
  }
  return best;
}

// Set in main by TerminalCalls::Load before any part runs; every Export call below reads it.
HMODULE dll = nullptr;

// F is the function pointer type the caller expects the named export to have.
template <class F>
F Export(const char* name) {
  return TerminalCalls::Export<F>(dll, name);
}

// A document file in the files folder, written as UTF-16LE with its byte-order mark.
void WriteDocument(const std::wstring& name, const std::wstring& text) {
  // FF FE is the UTF-16LE byte-order mark. The text follows as its raw two-byte wchar_t units.
  std::string bytes = "\xFF\xFE";
  bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
  TestSupport::WriteBytes(TestSupport::FilesFolder() + name, bytes);
}

wchar_t Digit(unsigned n) { return static_cast<wchar_t>(L'0' + n); }

// Writes n as exactly six digits, zero-padded, from the last digit back, so Name(L"Key", 42) is
// "Key000042". Digits above the sixth are dropped. Only six of the eight slots are used, and no
// terminator is needed because append takes a count.
std::wstring Name(const wchar_t* prefix, unsigned n) {
  std::wstring s = prefix;
  wchar_t digits[8];
  for (int i = 5; i >= 0; --i, n /= 10) digits[i] = Digit(n % 10);
  return s.append(digits, 6);
}

// sections[s] and keys[s] describe the same section.
struct KeyDocument {
  std::wstring text;
  std::vector<std::wstring> sections;
  std::vector<std::vector<std::wstring>> keys;
  long long sum = 0;  // of every value, for the checks
};

// Key numbers run across sections, so every key name is unique in the document. With 100 keys a
// section, section 2 starts at Key000200.
KeyDocument IntKeys(unsigned sections, unsigned perSection) {
  std::mt19937 random(7);
  KeyDocument doc;
  for (unsigned s = 0; s < sections; ++s) {
    doc.sections.push_back(Name(L"Section", s));
    doc.keys.emplace_back();
    doc.text += L"[" + doc.sections.back() + L"]\r\n";
    for (unsigned k = 0; k < perSection; ++k) {
      // Values range from -1000000 to 1000000, which is 2000001 possible values.
      const int value = static_cast<int>(random() % 2000001) - 1000000;
      doc.keys.back().push_back(Name(L"Key", s * perSection + k));
      doc.text += doc.keys.back().back() + L"=" + std::to_wstring(value) + L"\r\n";
      doc.sum += value;
    }
    doc.text += L"[End]\r\n";
  }
  return doc;
}

void Check(long long got, long long expected, const char* what) {
  if (got != expected) std::printf("  CHECK FAILED (%s): sum %lld, expected %lld\n", what, got, expected);
}

struct KeyFigures {
  double open, read;
};

// Only the ScrivoOpenW call is timed as `open`. The section and key loop is timed as `read`, and
// ScrivoClose and the sum check fall outside both timings.
KeyFigures ReadKeysThroughTheDll(const KeyDocument& doc, const std::wstring& file, int runs) {
  const auto open = Export<void (*)(const wchar_t*, const wchar_t*, const int)>("ScrivoOpenW");
  const auto close = Export<void (*)()>("ScrivoClose");
  const auto section = Export<void (*)(const wchar_t*)>("ScrivoSectionOpenW");
  const auto getInt = Export<int (*)(const wchar_t*)>("ScrivoGetKeyIntW");
  KeyFigures f{1e30, 1e30};
  for (int r = 0; r < runs; ++r) {
    Clock::time_point t = Clock::now();
    open(file.c_str(), L"[]", 1);
    f.open = std::min(f.open, Seconds(t));
    long long sum = 0;
    t = Clock::now();
    for (size_t s = 0; s < doc.sections.size(); ++s) {
      section(doc.sections[s].c_str());
      for (const std::wstring& key : doc.keys[s]) sum += getInt(key.c_str());
    }
    f.read = std::min(f.read, Seconds(t));
    // Closing every run makes the next run pay a full open again.
    close();
    Check(sum, doc.sum, "ScrivoGetKeyIntW");
  }
  return f;
}

// The system reader needs the absolute path, whereas the DLL takes the bare file name. A missing
// key would read as the default 0 and change the sum.
double ReadKeysThroughTheSystem(const KeyDocument& doc, const std::wstring& file, int runs) {
  const std::wstring path = TestSupport::FilesFolder() + file;
  return Best(runs, [&] {
    long long sum = 0;
    for (size_t s = 0; s < doc.sections.size(); ++s)
      for (const std::wstring& key : doc.keys[s])
        sum += static_cast<int>(GetPrivateProfileIntW(doc.sections[s].c_str(), key.c_str(), 0, path.c_str()));
    Check(sum, doc.sum, "GetPrivateProfileIntW");
  });
}

void IntKeyFigures() {
  std::printf("Int keys, read one by one (times: best of the runs)\n");
  std::printf("%8s %9s %9s %11s %11s %10s %14s %10s\n", "keys", "sections", "per sect", "Open ms", "read ms",
              "us/key", "system ms", "system x");
  struct Shape {
    unsigned sections, perSection;
    bool system;
  };
  // Keys per shape: 1,000, 10,000, 100,000, 1,000 and 100,000. The system reader is skipped for
  // both 100,000-key shapes.
  const Shape shapes[] = {{10, 100, true},    {100, 100, true}, {1000, 100, false},
                          {100, 10, true},    {100, 1000, false}};
  unsigned n = 0;
  for (const Shape& shape : shapes) {
    const KeyDocument doc = IntKeys(shape.sections, shape.perSection);
    // Each shape gets its own file, keys1.ini to keys5.ini.
    const std::wstring file = L"keys" + std::to_wstring(++n) + L".ini";
    WriteDocument(file, doc.text);
    const unsigned keys = shape.sections * shape.perSection;
    const KeyFigures f = ReadKeysThroughTheDll(doc, file, 5);
    std::printf("%8u %9u %9u %11.2f %11.2f %10.3f", keys, shape.sections, shape.perSection, f.open * 1e3,
                f.read * 1e3, f.read * 1e6 / keys);
    if (shape.system) {
      const double system = ReadKeysThroughTheSystem(doc, file, 3);
      // System time divided by the DLL read time, with the open excluded. For example, 300 ms
      // against 3 ms prints 100x.
      std::printf(" %14.1f %9.0fx", system * 1e3, system / f.read);
    }
    std::printf("\n");
  }
}

// Builds the comma-separated value text and fills `values` with the numbers written. Seed 11 gives
// every call of the same type the same values.
template <class T>
std::wstring ArrayText(size_t count, std::vector<T>& values) {
  std::mt19937_64 random(11);
  std::wstring text;
  values.clear();
  for (size_t i = 0; i < count; ++i) {
    if (i) text += L',';
    if constexpr (std::is_floating_point_v<T>) {  // six decimals
      // micro is -1e9 to 1e9 millionths. Whole and fraction come from its absolute value, so the
      // sign is written once: -1234567 gives "-1.234567", and 5 gives "0.000005" after padding "5"
      // to six digits.
      const long long micro = static_cast<long long>(random() % 2000000001) - 1000000000;
      const long long whole = (micro < 0 ? -micro : micro) / 1000000, part = (micro < 0 ? -micro : micro) % 1000000;
      const std::wstring decimals = std::to_wstring(part);
      text += (micro < 0 ? L"-" : L"") + std::to_wstring(whole) + L"." + std::wstring(6 - decimals.size(), L'0') +
              decimals;
      values.push_back(static_cast<T>(static_cast<double>(micro) / 1e6));
    } else {
      // The text is written from the converted value itself, so the text and the expected value
      // agree whatever the conversion to T yields.
      const T v = static_cast<T>(random());
      text += std::to_wstring(v);
      values.push_back(v);
    }
  }
  return text;
}

template <class T>
void ArrayFigures(const char* what, const char* one, const char* two) {
  constexpr size_t kCount = 1000000;
  std::vector<T> expected;
  const std::wstring value = ArrayText<T>(kCount, expected);
  // All million values sit on one line under one key.
  WriteDocument(L"array.ini", L"[Data]\r\nValues=" + value + L"\r\n[End]\r\n");
  Export<void (*)(const wchar_t*, const wchar_t*, const int)>("ScrivoOpenW")(L"array.ini", L"[]", 1);
  Export<void (*)(const wchar_t*)>("ScrivoSectionOpenW")(L"Data");
  const auto read1 = Export<U64 (*)(const wchar_t*, T*, const U64)>(one);
  // The two-dimension reader is given 1000 and 1000, whose product equals kCount.
  const auto read2 = Export<U64 (*)(const wchar_t*, T*, const U64, const U64)>(two);
  std::vector<T> back(kCount);
  // A run passes when the reader returns kCount and the sampled elements lie within 1e-6 of the
  // expected values. For ints the difference must be zero. Every 997th index is sampled, about
  // 1,004 elements.
  auto check = [&](U64 count) {
    bool same = count == kCount;
    for (size_t i = 0; same && i < kCount; i += 997) {
      const double d = static_cast<double>(back[i]) - static_cast<double>(expected[i]);
      same = d < 1e-6 && d > -1e-6;
    }
    if (!same) std::printf("  CHECK FAILED (%s): count %llu\n", what, count);
  };
  const double s1 = Best(3, [&] {
    // Zeroing first keeps values left by the previous run from passing the check.
    std::fill(back.begin(), back.end(), T(0));
    check(read1(L"Values", back.data(), kCount));
  });
  const double s2 = Best(3, [&] {
    std::fill(back.begin(), back.end(), T(0));
    check(read2(L"Values", back.data(), 1000, 1000));
  });
  Export<void (*)()>("ScrivoClose")();
  // Millions of characters of value text, not bytes.
  const double mb = value.size() / 1e6;
  std::printf("%-20s %6.1f M chars   %-26s %6.3f s %7.1f MB/s   %-27s %6.3f s %7.1f MB/s\n", what, mb, one, s1,
              mb / s1, two, s2, mb / s2);
}

// Seconds a call of `call` takes: the median of seven runs of `calls` calls each.
template <class F>
double PerCall(int calls, F&& call) {
  // Each of the seven runs records the average time of one call.
  std::vector<double> runs;
  for (int r = 0; r < 7; ++r) {
    const Clock::time_point t = Clock::now();
    for (int i = 0; i < calls; ++i) call();
    runs.push_back(Seconds(t) / calls);
  }
  std::sort(runs.begin(), runs.end());
  // After sorting, runs[3] is the median, so single slow runs do not move the figure.
  return runs[runs.size() / 2];
}

void TextRow(const char* work, double intRead, double textRead) {
  // A text read must cost at most twice the int read of the same key to print "ok".
  const double ratio = textRead / intRead;
  std::printf("| %s | %.3f us | %.3f us | %.2f | <= 2 | %s |\n", work, intRead * 1e6, textRead * 1e6, ratio,
              ratio <= 2 ? "ok" : "MISSED");
}

void TextFigures() {
  // One key whose six-character value is read by every reader below.
  WriteDocument(L"text.ini", L"[Quotes]\r\nPrice=123456\r\n[End]\r\n");
  Export<void (*)(const wchar_t*, const wchar_t*, const int)>("ScrivoOpenW")(L"text.ini", L"[]", 1);
  Export<void (*)(const wchar_t*)>("ScrivoSectionOpenW")(L"Quotes");
  const auto intW = Export<int (*)(const wchar_t*)>("ScrivoGetKeyIntW");
  const auto intA = Export<int (*)(const char*)>("ScrivoGetKeyIntA");
  const auto textW = Export<const wchar_t* (*)(const wchar_t*)>("ScrivoGetKeyStringW");
  const auto textA = Export<const char* (*)(const char*)>("ScrivoGetKeyStringA");
  const auto buffersW = Export<U64 (*)(const wchar_t*, wchar_t**, U64, U64)>("ScrivoGetKeyStringArrayW");
  const auto recordsW = Export<U64 (*)(const wchar_t*, MT::_MQLSTRW*, U64)>("ScrivoGetKeyStringArrayMW");
  // One 16-character buffer backs both the buffer-list reader (items) and the record reader
  // (record).
  wchar_t item[16] = {};
  wchar_t* items[1] = {item};
  MT::_MQLSTRW record{16, item};
  // Every reader must return the value once before any timing starts.
  bool same = intW(L"Price") == 123456 && intA("Price") == 123456 && std::wstring(textW(L"Price")) == L"123456" &&
              std::string(textA("Price")) == "123456" && buffersW(L"Price", items, 1, 16) == 1 &&
              std::wstring(item) == L"123456";
  // Clearing the buffer makes the next comparison see only what the record reader wrote.
  item[0] = 0;
  same = same && recordsW(L"Price", &record, 1) == 1 && std::wstring(item) == L"123456";
  if (!same) std::printf("  CHECK FAILED (text results)\n");

  constexpr int kCalls = 20000;
  // Each timed call adds its result to a volatile sink, so the calls cannot be dropped as unused.
  volatile long long sink = 0;
  const double baseW = PerCall(kCalls, [&] { sink = sink + intW(L"Price"); });
  const double baseA = PerCall(kCalls, [&] { sink = sink + intA("Price"); });
  // The first character of the returned text is read so the returned pointer is used.
  const double w = PerCall(kCalls, [&] { sink = sink + textW(L"Price")[0]; });
  const double a = PerCall(kCalls, [&] { sink = sink + textA("Price")[0]; });
  const double buffers = PerCall(kCalls, [&] { sink = sink + static_cast<long long>(buffersW(L"Price", items, 1, 16)); });
  const double records = PerCall(kCalls, [&] { sink = sink + static_cast<long long>(recordsW(L"Price", &record, 1)); });
  Export<void (*)()>("ScrivoClose")();
  std::printf("| work | int read | text read | ratio | target | |\n|---|---|---|---|---|---|\n");
  TextRow("string read of a short value vs int read of the same key: ScrivoGetKeyStringW / ScrivoGetKeyIntW", baseW, w);
  TextRow("ANSI form: ScrivoGetKeyStringA / ScrivoGetKeyIntA", baseA, a);
  TextRow("array text result, 1 item into buffers: ScrivoGetKeyStringArrayW / ScrivoGetKeyIntW", baseW, buffers);
  TextRow("array text result, 1 item into records: ScrivoGetKeyStringArrayMW / ScrivoGetKeyIntW", baseW, records);
}

}  // namespace

// Arguments: the parts to run (keys, text, arrays); none: all three.
int main(int argc, char** argv) {
  // Outside a terminal folder, the program starts itself again as a terminal and returns that
  // run's result.
  if (!TestSupport::RunsAsTerminal()) return TestSupport::RunInTerminalFolder();
  // With no arguments, every part runs.
  auto part = [&](const char* name) {
    if (argc < 2) return true;
    for (int i = 1; i < argc; ++i)
      if (std::string(argv[i]) == name) return true;
    return false;
  };
  // Must come before any part, since every Export goes through `dll`.
  dll = TerminalCalls::Load();
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  std::printf("readers_bench: %lu logical processors, through %ls\n", static_cast<unsigned long>(info.dwNumberOfProcessors),
              TestSupport::LibraryPath().c_str());
  if (part("keys")) IntKeyFigures();
  if (part("text")) {
    std::printf("Text results of a short value (Price=123456), per call (median of 7 runs of 20,000 calls)\n");
    TextFigures();
  }
  if (part("arrays")) {
    std::printf("Arrays of 1,000,000 values read through the exports (best of 3)\n");
    ArrayFigures<double>("1,000,000 doubles", "ScrivoGetKeyDoubleArrayW", "ScrivoGetKeyDoubleArray2W");
    ArrayFigures<int>("1,000,000 ints", "ScrivoGetKeyIntArrayW", "ScrivoGetKeyIntArray2W");
  }
  return 0;
}
