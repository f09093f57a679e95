// Document engine benchmark: Init+Check throughput and the time to look up every key, on
// generated documents of about 1 MB and 10 MB (UTF-16 bytes), with CR LF and with LF-only line ends.
// Each figure is the best of several runs (Init+Check from an empty engine, as after Close; the
// lookups open every section and read each of its keys).
//
//   engine_bench.exe
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "utils/Utils.Scrivo.h"

namespace {

using Clock = std::chrono::steady_clock;

// The generated text and, for each section in text order, its name and the keys written into it.
// `keys` is the total over every entry, including the entry for keys outside sections.
struct Document {
  std::wstring text;
  std::vector<std::pair<std::wstring, std::vector<std::wstring>>> sections;  // "" = outside
  size_t keys = 0;
};

// Sections of 10 to 60 keys (scalars, words, arrays), line and block comments, keys outside.
Document Generate(size_t bytes, bool lfOnly) {
  // A fixed seed gives the CRLF and LF-only documents the same random draws, so their content
  // matches and only line ends differ. LF-only lines are shorter, so that document holds more
  // sections before it reaches the size.
  std::mt19937 rng(20240611);
  Document doc;
  const wchar_t* eol = lfOnly ? L"\n" : L"\r\n";
  std::wstring& t = doc.text;
  // Each wchar_t is two bytes, so a 1 MB target reserves 524288 + 4096 characters; the slack
  // covers the last section running past the target.
  t.reserve(bytes / 2 + 4096);
  t += L"// generated document";
  t += eol;
  doc.sections.push_back({L"", {}});
  size_t s = 0;
  // t.size() * 2 is the UTF-16 byte count. The size is tested only before each section, so the
  // text overshoots the target by at most one section and its outside key.
  while (t.size() * 2 < bytes) {
    // Sections 0, 9, 18 and so on are each preceded by one outside key, which goes into the first
    // entry of doc.sections.
    if (s % 9 == 0) {  // keys outside every section
      const std::wstring key = L"global_" + std::to_wstring(s);
      t += key + L" = " + std::to_wstring(rng() % 100000) + eol;
      doc.sections.front().second.push_back(key);
    }
    const std::wstring name = L"Section_" + std::to_wstring(s++);
    t += L"[" + name + L"]" + eol;
    doc.sections.push_back({name, {}});
    // rng() % 51 is 0 to 50, so a section holds 10 to 60 keys.
    const size_t n = 10 + rng() % 51;
    for (size_t k = 0; k < n; ++k) {
      const std::wstring key = L"key_" + std::to_wstring(k);
      std::wstring value;
      // Cases 4 and 5 both fall to the default, so about a third of the values are lists.
      switch (rng() % 6) {
        case 0: value = std::to_wstring(static_cast<int>(rng() % 2000000) - 1000000); break;
        case 1: value = std::to_wstring(rng() % 100000) + L"." + std::to_wstring(rng() % 100000); break;
        case 2: value = L"0x" + std::to_wstring(rng() % 0xFFFF); break;
        // Cyrillic words put characters beyond ASCII into the text.
        case 3: value = L"Значение номер " + std::to_wstring(rng() % 1000); break;
        default: {
          // m is 5 to 44 items, joined by commas, with a semicolon before items 10, 20, 30 and 40.
          const size_t m = 5 + rng() % 40;
          for (size_t i = 0; i < m; ++i) {
            if (i) value += (i % 10 == 0) ? L";" : L",";
            value += std::to_wstring(rng() % 1000) + L"." + std::to_wstring(rng() % 100);
          }
        }
      }
      t += key + L"=" + value + eol;
      doc.sections.back().second.push_back(key);
      // About one key in 25 gets a line comment after it.
      if (rng() % 25 == 0) t += L"// note on " + key + eol;
    }
    if (rng() % 6 == 0) t += L"/* block comment" + std::wstring(eol) + L"   second line */" + eol;
    t += L"[End]";
    t += eol;
  }
  for (const auto& sec : doc.sections) doc.keys += sec.second.size();
  return doc;
}

// Converts a steady_clock interval to seconds as a double.
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Result {
  double mb;
  double initSeconds;
  double lookupSeconds;
  size_t keys;
};

Result Run(const wchar_t* label, size_t bytes, bool lfOnly) {
  const Document doc = Generate(bytes, lfOnly);
  // mb is the UTF-16 byte size in MB. initSeconds starts at 1e9 so the first run's time replaces
  // it.
  Result r{doc.text.size() * 2 / 1048576.0, 1e9, 0, doc.keys};
  Utils::Tavrin engine;
  unsigned long long accepted = 0;
  // 4u << 20 is 4 MB, so the 1 MB documents get 25 runs and the 10 MB ones 12.
  const int repeats = bytes < (4u << 20) ? 25 : 12;  // best of several runs: the machine may be busy
  for (int i = 0; i < repeats; ++i) {
    engine.Reset();  // as Close leaves it: the next Open starts from an empty engine
    const Clock::time_point a = Clock::now();
    engine.Init(doc.text, L"[]");
    const Clock::time_point b = Clock::now();
    r.initSeconds = std::min(r.initSeconds, Seconds(a, b));
    // Compared after the loop with the generated key count.
    accepted = engine.Keys(L"");
  }
  if (accepted != doc.keys) std::printf("  warning: %llu keys accepted of %zu\n", accepted, doc.keys);

  size_t found = 0;
  r.lookupSeconds = 1e9;
  for (int i = 0; i < 5; ++i) {
    found = 0;
    const Clock::time_point a = Clock::now();
    for (const auto& sec : doc.sections) {
      // The entry for outside keys comes first, so every pass begins with SectionClose. That also
      // closes the section left open by the previous pass.
      if (sec.first.empty())
        engine.SectionClose();
      else
        engine.SectionOpen(sec.first, L"DEFAULT");
      // Every generated value is non-empty, so an empty result counts as a missed key.
      for (const auto& key : sec.second) found += engine.GetKeyString(key).empty() ? 0 : 1;
    }
    engine.SectionClose();
    const Clock::time_point b = Clock::now();
    r.lookupSeconds = std::min(r.lookupSeconds, Seconds(a, b));
  }
  if (found != doc.keys) std::printf("  warning: %zu keys read of %zu\n", found, doc.keys);

  std::printf("%-14ls %6.2f MB  %8zu keys  Init+Check %8.1f ms  %7.1f MB/s  lookup all %8.1f ms  (%.2f us/key)\n",
              label, r.mb, r.keys, r.initSeconds * 1e3, r.mb / r.initSeconds, r.lookupSeconds * 1e3,
              r.lookupSeconds * 1e6 / static_cast<double>(r.keys));
  return r;
}

}  // namespace

int main() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  std::printf("engine_bench: %lu logical processors; sizes are UTF-16 bytes of the text\n",
              static_cast<unsigned long>(info.dwNumberOfProcessors));
  const Result small = Run(L"1 MB CRLF", 1 << 20, false);
  const Result large = Run(L"10 MB CRLF", 10 << 20, false);
  const Result smallLf = Run(L"1 MB LF-only", 1 << 20, true);
  const Result largeLf = Run(L"10 MB LF-only", 10 << 20, true);
  // Per-MB cost of the big run divided by that of the small run, times 10. This corrects for
  // documents that overshoot their target. For example, 100 ms on 10.0 MB against 10 ms on 1.0 MB
  // gives (10 / 10) * 10 = 10x, which means cost grows in proportion to size.
  auto ratio = [](const Result& big, const Result& little, double Result::*field) {
    return (big.*field / big.mb) / (little.*field / little.mb) * 10.0;
  };
  std::printf("10 MB / 1 MB cost: Init+Check %.1fx (CRLF), %.1fx (LF-only); lookup all %.1fx (CRLF), %.1fx (LF-only)\n",
              ratio(large, small, &Result::initSeconds), ratio(largeLf, smallLf, &Result::initSeconds),
              ratio(large, small, &Result::lookupSeconds), ratio(largeLf, smallLf, &Result::lookupSeconds));
  return 0;
}
