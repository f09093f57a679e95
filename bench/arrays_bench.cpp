// Throughput of the two- and three-dimensional array workers and of string records:
// a 1000 x 1000 double array, a 100 x 100 x 100 int array and 100,000 strings through
// terminal records, each written to a key of a document in memory and read back.
// Reports MB/s of value text each way (1 MB = 10^6 characters of value text).
//
// Then the numeric array writers through the DLL, as a terminal calls them (the program runs itself
// again as terminal64.exe in a temporary terminal folder whose MQL5\Libraries holds the built DLL):
// 1,000,000 doubles with 2 decimals written as one, two (1000 x 1000) and three (100 x 100 x 100)
// dimensions, beside the same values formatted alone with std::to_chars into one buffer (kept from
// run to run), the library's own number texts alone into such a buffer (its code linked into this
// program), and the first touch of fresh memory for a UTF-16 text of the value's length (what a
// writer's own value text costs before a character is formatted).
#include <windows.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "mt/MT.Arrays.h"
#include "mt/MT.MqlString.h"
#include "mt/MT.StringArrays.h"
#include "support/TempDir.h"
#include "support/TerminalFolder.h"
#include "utils/Utils.Scrivo.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Line(const char* what, size_t chars, double write, double read) {
  const double mb = chars / 1e6;
  std::printf("%-34s %8.1f MB text   write %7.3f s %8.1f MB/s   read %7.3f s %8.1f MB/s\n", what, mb,
              write, mb / write, read, mb / read);
}

template <class F>
double Best(int runs, F&& f) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    auto t = std::chrono::steady_clock::now();
    f();
    double s = Seconds(t);
    if (s < best) best = s;
  }
  return best;
}

template <class F>
F Export(HMODULE dll, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

// The numeric writers through the DLL. Each figure is the best of `runs`; the texts of the three
// shapes are checked against each other (the same items, other separators).
int WritersThroughTheDll(int runs) {
  const HMODULE dll = LoadLibraryW(TestSupport::LibraryPath().c_str());
  if (!dll) {
    std::printf("the library did not load: %lu\n", GetLastError());
    return 1;
  }
  using U64 = unsigned long long;
  const auto open = Export<void (*)(const wchar_t*, const wchar_t*, const int)>(dll, "ScrivoOpenW");
  const auto close = Export<void (*)()>(dll, "ScrivoClose");
  const auto section = Export<void (*)(const wchar_t*)>(dll, "ScrivoSectionOpenW");
  const auto text = Export<const wchar_t* (*)(const wchar_t*)>(dll, "ScrivoGetKeyStringW");
  const auto write1 = Export<void (*)(const wchar_t*, double*, const U64, const int)>(dll, "ScrivoSetKeyDoubleArrayW");
  const auto write2 =
      Export<void (*)(const wchar_t*, double*, const U64, const U64, const int)>(dll, "ScrivoSetKeyDoubleArray2W");
  const auto write3 = Export<void (*)(const wchar_t*, double*, const U64, const U64, const U64, const int)>(
      dll, "ScrivoSetKeyDoubleArray3W");

  constexpr size_t kCount = 1000000;
  const int digits = 2;
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> spread(-1e6, 1e6);
  std::vector<double> values(kCount);
  for (double& v : values) v = spread(random);

  const std::wstring start = L"[Data]\r\n[End]\r\n";
  TestSupport::WriteBytes(TestSupport::FilesFolder() + L"write.ini",
                          "\xFF\xFE" + std::string(reinterpret_cast<const char*>(start.data()), start.size() * 2));
  open(L"write.ini", L"[]", 1);
  section(L"Data");
  std::vector<char> buffer(kCount * 32);
  size_t formatted = 0;
  const double alone = Best(runs, [&] {
    char* at = buffer.data();
    char* const end = at + buffer.size();
    for (size_t i = 0; i < kCount; ++i) {
      if (i) *at++ = ',';
      at = std::to_chars(at, end, values[i], std::chars_format::fixed, digits).ptr;
    }
    formatted = static_cast<size_t>(at - buffer.data());
  });
  std::vector<wchar_t> wide(kCount * 32);
  size_t written = 0;
  const double own = Best(runs, [&] {
    wchar_t* at = wide.data();
    for (size_t i = 0; i < kCount; ++i) {
      if (i) *at++ = L',';
      at += Utils::String::WriteNumberW<double>(at, values[i], digits);
    }
    written = static_cast<size_t>(at - wide.data());
  });
  const double one = Best(runs, [&] { write1(L"d1", values.data(), kCount, digits); });
  const double two = Best(runs, [&] { write2(L"d2", values.data(), 1000, 1000, digits); });
  const double three = Best(runs, [&] { write3(L"d3", values.data(), 100, 100, 100, digits); });
  const std::wstring text1 = text(L"d1");
  std::wstring text2 = text(L"d2"), text3 = text(L"d3");
  close();
  const double fresh = Best(runs, [&] {
    const std::wstring touched(text1.size(), L'0');
    if (touched[touched.size() / 2] != L'0') std::printf("?");
  });
  std::replace(text2.begin(), text2.end(), L';', L',');
  std::replace(text3.begin(), text3.end(), L';', L',');
  std::replace(text3.begin(), text3.end(), L'|', L',');
  const bool same = text1.size() == formatted && text1 == text2 && text1 == text3 &&
                    std::equal(text1.begin(), text1.end(), buffer.begin()) && written == formatted &&
                    std::equal(text1.begin(), text1.end(), wide.begin());
  std::printf("1,000,000 doubles, 2 decimals, %.1f M chars, written through the DLL (best of %d)%s\n",
              text1.size() / 1e6, runs, same ? "" : "   CHECK FAILED: the texts differ");
  std::printf("  std::to_chars alone                  %7.1f ms\n", alone * 1e3);
  std::printf("  the library's number texts alone     %7.1f ms  %5.2f x to_chars\n", own * 1e3, own / alone);
  std::printf("  a fresh text of the value's length   %7.1f ms\n", fresh * 1e3);
  std::printf("  ScrivoSetKeyDoubleArrayW  1,000,000  %7.1f ms  %5.2f x to_chars\n", one * 1e3, one / alone);
  std::printf("  ScrivoSetKeyDoubleArray2W 1000^2     %7.1f ms  %5.2f x the 1-D write\n", two * 1e3, two / one);
  std::printf("  ScrivoSetKeyDoubleArray3W 100^3      %7.1f ms  %5.2f x the 1-D write\n", three * 1e3, three / one);
  return same ? 0 : 1;
}

}  // namespace

int main() {
  if (!TestSupport::RunsAsTerminal()) return TestSupport::RunInTerminalFolder();
  const int runs = 3;
  Utils::Tavrin doc;
  doc.Init(L"[Bench]\r\nk=0\r\n[End]\r\n", L"[]");
  doc.SectionOpen(L"Bench", L"DEFAULT");

  {
    const unsigned __int64 d1 = 1000, d2 = 1000;
    std::vector<double> a(d1 * d2), b(d1 * d2);
    for (size_t i = 0; i < a.size(); ++i) a[i] = (static_cast<double>(i % 100003) - 50000) / 7.0;
    double w = Best(runs, [&] { MT::Values::SetKeyArray2<double>(doc, L"d", a.data(), d1, d2, 6); });
    size_t chars = doc.GetKeyString(L"d").size();
    unsigned __int64 n = 0;
    double r = Best(runs, [&] { n = MT::Values::GetKeyArray2<double>(doc, L"d", b.data(), d1, d2); });
    if (n != a.size()) return 1;
    Line("double 1000 x 1000, 6 decimals", chars, w, r);
  }
  {
    const unsigned __int64 d1 = 100, d2 = 100, d3 = 100;
    std::vector<int> a(d1 * d2 * d3), b(a.size());
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<int>(i * 2654435761u);
    double w = Best(runs, [&] { MT::Values::SetKeyArray3<int>(doc, L"i", a.data(), d1, d2, d3); });
    size_t chars = doc.GetKeyString(L"i").size();
    unsigned __int64 n = 0;
    double r = Best(runs, [&] { n = MT::Values::GetKeyArray3<int>(doc, L"i", b.data(), d1, d2, d3); });
    if (n != a.size() || a != b) return 1;
    Line("int 100 x 100 x 100", chars, w, r);
  }
  {
    const unsigned __int64 n = 100000;
    std::vector<std::wstring> texts(n);
    for (size_t i = 0; i < n; ++i) texts[i] = L"item-" + std::to_wstring(i * 7919);
    std::vector<MT::_MQLSTRW> in(n), out(n);
    std::vector<wchar_t> store(n * 32);
    for (size_t i = 0; i < n; ++i) {
      in[i].nSize = static_cast<int>(texts[i].size() + 1);
      in[i].pBuffer = &texts[i][0];
      out[i].nSize = 32;
      out[i].pBuffer = &store[i * 32];
    }
    double w = Best(runs, [&] { MT::Values::SetKeyStringArrayMW(doc, L"s", in.data(), n); });
    size_t chars = doc.GetKeyString(L"s").size();
    unsigned __int64 got = 0;
    double r = Best(runs, [&] { got = MT::Values::GetKeyStringArrayMW(doc, L"s", out.data(), n); });
    if (got != n || std::wstring(out[n - 1].pBuffer) != texts[n - 1]) return 1;
    Line("100,000 strings, records (W)", chars, w, r);

    std::vector<std::string> atexts(n);
    std::vector<MT::_MQLSTRA> ain(n), aout(n);
    std::vector<char> astore(n * 32);
    for (size_t i = 0; i < n; ++i) {
      atexts[i] = "item-" + std::to_string(i * 7919);
      ain[i].nSize = static_cast<int>(atexts[i].size() + 1);
      ain[i].pBuffer = &atexts[i][0];
      aout[i].nSize = 32;
      aout[i].pBuffer = &astore[i * 32];
    }
    w = Best(runs, [&] { MT::Values::SetKeyStringArray2MA(doc, L"sa", ain.data(), 1000, 100); });
    chars = doc.GetKeyString(L"sa").size();
    r = Best(runs, [&] {
      MT::Strings2 rows;
      MT::Values::GetKeyVector2(doc, L"sa", rows);
      got = MT::Vector2ToMQLArrayA(aout.data(), 1000, 100, rows);
    });
    if (got != n || std::string(aout[n - 1].pBuffer) != atexts[n - 1]) return 1;
    Line("100,000 strings, records (A), 2-D", chars, w, r);
  }
  return WritersThroughTheDll(5);
}
