// Typed array key benchmark: 1,000,000 doubles (6 decimals) and 1,000,000 ints written to one key
// of a document as one array and read back, through the key workers and the document engine.
// Reports the value text's size, MB/s each way (1 MB = 10^6 characters of value text, the size
// it has in an ANSI file; twice that in memory as UTF-16), the process's peak working set after
// the round trip, and the conversions alone (join and split+convert, no engine).
//
//   values_bench.exe            both cases, each in a fresh child process (honest peak memory)
//   values_bench.exe double     one case in this process
//   values_bench.exe int
#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "mt/MT.Values.h"
#include "utils/Utils.Scrivo.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

double PeakMB() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return double(counters.PeakWorkingSetSize) / 1e6;
}

template <typename T> int Run(const char* name) {
  constexpr size_t kCount = 1000000;
  const unsigned short digits = 6;
  std::mt19937_64 random(1);
  std::vector<T> values(kCount);
  for (T& v : values) {
    if constexpr (std::is_floating_point_v<T>)
      v = double(static_cast<long long>(random() % 2000000001) - 1000000000) / 1000.0;
    else
      v = static_cast<T>(random());
  }
  Utils::Tavrin doc;
  doc.Init(L"[Data]\r\nBefore=1\r\n[End]\r\n", L"[]");
  doc.SectionOpen(L"Data", L"DEFAULT");
  const double baseMB = PeakMB();

  Clock::time_point t = Clock::now();
  if constexpr (std::is_floating_point_v<T>)
    MT::Values::SetKeyArray<T>(doc, L"Values", values.data(), kCount, digits);
  else
    MT::Values::SetKeyArray<T>(doc, L"Values", values.data(), kCount);
  const double write = Seconds(t);
  const double chars = double(doc.GetKeyString(L"Values").size());

  std::vector<T> back(kCount);
  t = Clock::now();
  const unsigned long long n = MT::Values::GetKeyArray<T>(doc, L"Values", back.data(), kCount);
  const double read = Seconds(t);
  const double peakMB = PeakMB();

  // The conversions alone, without the document engine's key writer and reader.
  std::wstring text;
  t = Clock::now();
  if constexpr (std::is_floating_point_v<T>)
    text = Utils::String::ArrayToString<T>(values.data(), kCount, digits, L",");
  else
    text = Utils::String::ArrayToString<T>(values.data(), kCount, L",");
  const double join = Seconds(t);
  t = Clock::now();
  Utils::String::StringToArray<T>(text, back.data(), kCount, L",");
  const double split = Seconds(t);

  size_t wrong = n == kCount ? 0 : kCount;
  for (size_t i = 0; i < kCount && !wrong; ++i)
    if (back[i] != values[i]) ++wrong;  // the values have at most 3 decimals: exact with 6

  printf("%-6s %zu elements, value text %.1f M characters\n", name, kCount, chars / 1e6);
  printf("       key   write %.3f s %4.0f MB/s   read %.3f s %4.0f MB/s   peak memory %.0f MB (%.0f MB before)%s\n",
         write, chars / 1e6 / write, read, chars / 1e6 / read, peakMB, baseMB, wrong ? "   MISMATCH" : "");
  printf("       text  join  %.3f s %4.0f MB/s   split %.3f s %4.0f MB/s   (conversions alone)\n", join,
         chars / 1e6 / join, split, chars / 1e6 / split);
  return wrong ? 1 : 0;
}

int Child(const char* self, const char* which) {
  std::string command = std::string("\"") + self + "\" " + which;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    printf("cannot start %s\n", command.c_str());
    return 1;
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return int(code);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc > 1 && strcmp(argv[1], "double") == 0) return Run<double>("double");
    if (argc > 1 && strcmp(argv[1], "int") == 0) return Run<int>("int");
    fflush(stdout);
    const int a = Child(argv[0], "double");
    const int b = Child(argv[0], "int");
    return a || b;
  } catch (const std::wstring& report) {
    fwprintf(stderr, L"%ls\n", report.c_str());
    return 2;
  }
}
