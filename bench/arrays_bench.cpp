// Throughput of the two- and three-dimensional array workers and of string records:
// a 1000 x 1000 double array, a 100 x 100 x 100 int array and 100,000 strings through
// terminal records, each written to a key of a document in memory and read back.
// Reports MB/s of value text each way (1 MB = 10^6 characters of value text).
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "mt/MT.Arrays.h"
#include "mt/MT.MqlString.h"
#include "mt/MT.StringArrays.h"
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

}  // namespace

int main() {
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
  return 0;
}
