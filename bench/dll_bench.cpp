// Open, Make and Close through the DLL as a terminal calls them, beside the system's own profile
// parser and plain file transfers of the same bytes, on generated documents of several shapes at
// 1 MB and 10 MB (UTF-16 size of the text), each as an ANSI file (flag 0) and a UTF-16 one (flag 1).
//
//   dll_bench.exe [shape ...]     every shape, or the ones named (short, lf-only, arrays, one-key,
//                                 big-section)
//
// The program runs itself again as terminal64.exe in a temporary terminal folder whose
// MQL5\Libraries holds the built DLL, writes the documents into MQL5\Files and runs each case in a
// fresh process of that terminal, which loads the DLL with LoadLibraryW and calls the exports by
// GetProcAddress. One run of a case, timed call by call (each figure is the best of several runs):
//   ReadFile        CreateFileW, ReadFile of the whole file into fresh memory, CloseHandle
//   Profile         GetPrivateProfileSectionNamesW on the same file (written anew before each run)
//   Open            ScrivoOpenW(name, "[]", flag) + ScrivoSectionsW("")
//   First lookup    right after Open: ScrivoSectionOpenW of the middle section + ScrivoGetKeyStringW
//                   of its first key (the first lookup after Open); then, untimed, ScrivoSetKeyStringW
//                   gives that key a value of the same length (BenchDocuments::SameLengthChange), so
//                   that Close saves a changed document of the file's size
//   Make            ScrivoMake()
//   Close           ScrivoClose()
//   WriteFile       CreateFileW, WriteFile of the bytes Close wrote, CloseHandle (another file)
//   Safe save       the same bytes saved the way Close saves them, by plain system calls: the DACL
//                   of another file written with the document (GetNamedSecurityInfoW), CreateFileW of
//                   a file beside it held unshared, SetKernelObjectSecurity with that DACL, WriteFile,
//                   FlushFileBuffers, SetFileInformationByHandle (FileRenameInfo) of it over that
//                   file through its handle, CloseHandle; before Open in even runs, after Close in
//                   odd ones. Close's check of the path that names its file is its own cost.
// The peak working set is read in the case's process before and after its first Open. After the
// tables, the rows of the 10 MB short lines: Open with its first lookup (best of the runs, the two
// in one run) against Profile, target 0.6, and Open alone against Profile, target 0.5.
#include <windows.h>
#include <aclapi.h>
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchDocuments.h"
#include "TerminalCalls.h"
#include "support/Host.h"
#include "support/TempDir.h"
#include "support/TerminalFolder.h"
#include "utils/Utils.FileHdd.h"

namespace {

using TerminalCalls::Export;

using BenchDocuments::Shape;

// --- One case, in the terminal's process ----------------------------------------------------------

struct Figures {
  double read = 1e30, profile = 1e30, open = 1e30, make = 1e30, close = 1e30, write = 1e30, safe = 1e30;
  double lookup = 1e30, openLookup = 1e30;  // the first lookup, and Open with it in the same run
  double workingSetMB = 0, peakMB = 0;  // before the first Open, and the peak after it
  unsigned long long closedBytes = 0;
  int faults = 0;  // runs whose section count or saved size was not the expected one
};

void Memory(double& workingSetMB, double& peakMB) {
  PROCESS_MEMORY_COUNTERS c = {};
  c.cb = sizeof c;
  GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c);
  workingSetMB = c.WorkingSetSize / 1048576.0;
  peakMB = c.PeakWorkingSetSize / 1048576.0;
}

// Times steps, keeping the best time of each (Time returns the step's own). When the environment variable SCRIVO_BENCH_TIMELINE
// names a file, every step's start and end (QueryPerformanceCounter, in nanoseconds) are appended
// to it as "<case> <step> <start> <end>" lines, so that a profiler's samples can be told apart by step.
class Timeline {
 public:
  explicit Timeline(const std::wstring& label) : label_(label.begin(), label.end()) {
    wchar_t path[MAX_PATH];
    if (GetEnvironmentVariableW(L"SCRIVO_BENCH_TIMELINE", path, MAX_PATH)) file_ = path;
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    frequency_ = static_cast<unsigned long long>(f.QuadPart);
  }
  template <class F>
  double Time(const char* step, double& best, F&& work) {
    const unsigned long long start = Now();
    work();
    const unsigned long long end = Now();
    best = std::min(best, (end - start) / 1e9);
    if (!file_.empty())
      marks_ += label_ + " " + step + " " + std::to_string(start) + " " + std::to_string(end) + "\n";
    return (end - start) / 1e9;
  }
  void Save() const {
    if (file_.empty()) return;
    if (FILE* out = _wfopen(file_.c_str(), L"a")) {
      std::fputs(marks_.c_str(), out);
      std::fclose(out);
    }
  }

 private:
  unsigned long long Now() const {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    const unsigned long long t = static_cast<unsigned long long>(c.QuadPart);
    return t / frequency_ * 1000000000ull + t % frequency_ * 1000000000ull / frequency_;
  }
  std::string label_;
  std::wstring file_;
  std::string marks_;
  unsigned long long frequency_ = 1;
};

// The files of the running case in the files folder: case.ini (opened), case.src (its bytes, put
// back before each run), case.want (the bytes Close must write after the change), case.copy (written
// by the WriteFile baseline), case.safe (replaced by the safe save through case.safe.tmp).
const wchar_t* const kCase = L"case";

unsigned long long WriteTime(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
  return (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// Renames the file open on `handle` (with DELETE access) to `to`, over a file found there.
bool RenameOver(HANDLE handle, const std::wstring& to) {
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t), 0);  // with a closing NUL
  FILE_RENAME_INFO* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
  std::copy(to.begin(), to.end(), info->FileName);
  return SetFileInformationByHandle(handle, FileRenameInfo, info, static_cast<DWORD>(buffer.size()));
}

// Saves `bytes` over the existing file `path` as Close does: into a new file beside it, held
// unshared, that gets the file's DACL, flushed to disk and renamed over it through its own handle.
bool SaveSafely(const std::wstring& path, const std::string& bytes) {
  const std::wstring temp = path + L".tmp";
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                            &sd) != ERROR_SUCCESS)
    return false;
  const SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION | Utils::FileHdd::DaclProtection(sd);
  HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE | WRITE_DAC | READ_CONTROL, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    LocalFree(sd);
    return false;
  }
  DWORD written = 0;
  const bool ok = (!dacl || SetKernelObjectSecurity(h, what, sd)) &&
                  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size() && FlushFileBuffers(h) && RenameOver(h, path);
  CloseHandle(h);
  LocalFree(sd);
  if (!ok) DeleteFileW(temp.c_str());
  return ok;
}

// dll_bench.exe --case <label> <flag> <runs> <sections> <section> <key>: prints the figures; <key>
// of <section> is the one changed before Make.
int RunCase(wchar_t** argv) {
  const std::wstring files = TestSupport::FilesFolder();
  const std::wstring label = argv[2];
  const int flag = _wtoi(argv[3]), runs = _wtoi(argv[4]);
  const int sections = _wtoi(argv[5]);
  const std::wstring section = argv[6], key = argv[7];
  const std::wstring name = std::wstring(kCase) + L".ini";
  const std::wstring ini = files + name;

  HMODULE dll = LoadLibraryW(TestSupport::LibraryPath().c_str());
  if (!dll) {
    std::printf("cannot load Scrivo.dll, error %lu\n", GetLastError());
    return 1;
  }
  const auto open = Export<void (*)(const wchar_t*, const wchar_t*, const int)>(dll, "ScrivoOpenW");
  const auto count = Export<int (*)(const wchar_t*)>(dll, "ScrivoSectionsW");
  const auto make = Export<void (*)()>(dll, "ScrivoMake");
  const auto sectionOpen = Export<void (*)(const wchar_t*)>(dll, "ScrivoSectionOpenW");
  const auto keyString = Export<const wchar_t* (*)(const wchar_t*)>(dll, "ScrivoGetKeyStringW");
  const auto setString = Export<void (*)(const wchar_t*, const wchar_t*)>(dll, "ScrivoSetKeyStringW");
  const auto close = Export<void (*)()>(dll, "ScrivoClose");

  Figures f;
  double peakBefore = 0, workingSetAfter = 0;
  Memory(f.workingSetMB, peakBefore);
  open(name.c_str(), L"[]", flag);
  Memory(workingSetAfter, f.peakMB);
  close();
  if (peakBefore > f.workingSetMB) f.workingSetMB = peakBefore;  // growth counted from the earlier peak

  const std::string source = TestSupport::ReadBytes(files + kCase + L".src");
  const std::string closed = TestSupport::ReadBytes(files + kCase + L".want");  // Close's bytes after the change
  std::vector<wchar_t> names(source.size() + 1024);
  Timeline timeline(label);
  // The safe save replaces a file written with the document's, and runs before Open in one run and
  // after Close in the next: a flush that comes first pays for what the disk still had to write.
  auto safeSave = [&] {
    bool safe = true;
    timeline.Time("safe", f.safe, [&] { safe = SaveSafely(files + kCase + L".safe", closed); });
    if (!safe) ++f.faults;
  };
  for (int r = 0; r < runs; ++r) {
    TestSupport::WriteBytes(ini, source);  // a new write time: the profile functions read it anew
    TestSupport::WriteBytes(files + kCase + L".safe", source);
    if (r % 2 == 0) safeSave();
    timeline.Time("read", f.read, [&] {
      HANDLE h = CreateFileW(ini.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
      LARGE_INTEGER size{};
      GetFileSizeEx(h, &size);
      char* buffer = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(size.QuadPart)));
      DWORD read = 0;
      ReadFile(h, buffer, static_cast<DWORD>(size.QuadPart), &read, nullptr);
      CloseHandle(h);
      HeapFree(GetProcessHeap(), 0, buffer);
    });
    timeline.Time("profile", f.profile, [&] {
      GetPrivateProfileSectionNamesW(names.data(), static_cast<DWORD>(names.size()), ini.c_str());
    });
    int n = 0;
    const double opened = timeline.Time("open", f.open, [&] {
      open(name.c_str(), L"[]", flag);
      n = count(L"");
    });
    const wchar_t* value = nullptr;
    const double looked = timeline.Time("lookup", f.lookup, [&] {
      sectionOpen(section.c_str());
      value = keyString(key.c_str());
    });
    f.openLookup = std::min(f.openLookup, opened + looked);
    if (!value || !*value) ++f.faults;
    setString(key.c_str(), BenchDocuments::SameLengthChange(value ? value : L"").c_str());
    timeline.Time("make", f.make, [&] { make(); });
    const unsigned long long restored = WriteTime(ini);
    timeline.Time("close", f.close, [&] { close(); });
    const std::string written = TestSupport::ReadBytes(ini);
    f.closedBytes = written.size();
    // The changed document is saved: the file is written anew with its bytes.
    if (n != sections || written != closed || WriteTime(ini) == restored) ++f.faults;
    timeline.Time("write", f.write, [&] { BenchDocuments::WriteNewFile(files + kCase + L".copy", written); });
    if (r % 2 == 1) safeSave();
  }
  timeline.Save();
  std::printf("figures %.9f %.9f %.9f %.9f %.9f %.9f %.9f %.9f %.9f %.3f %.3f %llu %d\n", f.read, f.profile, f.open,
              f.lookup, f.openLookup, f.make, f.close, f.write, f.safe, f.workingSetMB, f.peakMB, f.closedBytes,
              f.faults);
  return 0;
}

// --- The cases, from the terminal's first process ---------------------------------------------------

const int kRunsSmall = 15, kRunsLarge = 6;  // runs of a 1 MB and of a 10 MB case

struct Case {
  Shape shape;
  size_t bytes;  // UTF-16 size of the text
  int flag;      // 0 ANSI, 1 UTF-16
  double mb = 0;
  size_t lines = 0;
  Figures f;
  bool done = false;
};

bool Large(const Case& c) { return c.bytes >= (10u << 20); }

std::string Label(const Case& c) {
  return std::string(BenchDocuments::Name(c.shape)) + (c.flag ? " UTF-16 " : " ANSI   ") + (Large(c) ? "10 MB" : " 1 MB");
}

// Writes the case's file, runs the case in a process of its own and reads its figures.
bool Run(Case& c) {
  const BenchDocuments::Document doc = BenchDocuments::Generate(c.shape, c.bytes);
  c.mb = doc.text.size() * 2 / 1048576.0;
  c.lines = doc.lines;
  std::string bytes = BenchDocuments::FileBytes(doc.text, c.flag);
  const std::wstring files = TestSupport::FilesFolder();
  TestSupport::WriteBytes(files + kCase + L".ini", bytes);
  TestSupport::WriteBytes(files + kCase + L".src", bytes);
  TestSupport::WriteBytes(files + kCase + L".want",
                          BenchDocuments::FileBytes(BenchDocuments::ChangedText(doc), c.flag));
  bytes = std::string();

  const std::string label =
      std::string(BenchDocuments::Name(c.shape)) + (c.flag ? "-utf16-" : "-ansi-") + (Large(c) ? "10mb" : "1mb");
  wchar_t self[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  TestSupport::HostProcess child(std::wstring(self, n),
                                 L"--case " + std::wstring(label.begin(), label.end()) + L" " +
                                     std::to_wstring(c.flag) + L" " +
                                     std::to_wstring(Large(c) ? kRunsLarge : kRunsSmall) + L" " +
                                     std::to_wstring(doc.sections) + L" " + BenchDocuments::ChangedSection(doc) +
                                     L" " + BenchDocuments::ChangedKey(c.shape));
  const std::string out = child.ReadAll();
  const bool ended = child.Wait(600000) == 0;
  Figures& f = c.f;
  const size_t at = out.find("figures ");
  c.done = ended && at != std::string::npos &&
           std::sscanf(out.c_str() + at, "figures %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %llu %d", &f.read,
                       &f.profile, &f.open, &f.lookup, &f.openLookup, &f.make, &f.close, &f.write, &f.safe,
                       &f.workingSetMB, &f.peakMB, &f.closedBytes, &f.faults) == 13;
  if (!c.done) std::printf("%s", out.c_str());
  for (const wchar_t* ext : {L".ini", L".src", L".want", L".copy", L".safe"})
    DeleteFileW((files + kCase + ext).c_str());
  return c.done;
}

void PrintCase(const Case& c) {
  const Figures& f = c.f;
  auto op = [&](double s) {
    std::printf(" %7.1f %6.1f %5.2f |", s * 1e3, c.mb / s, c.lines / s / 1e6);
  };
  std::printf("%-24s %6.2f %8zu |", Label(c).c_str(), c.mb, c.lines);
  op(f.open);
  op(f.make);
  op(f.close);
  std::printf(" %7.1f %6.1f %6.1f %6.1f | %5.2f %5.2f %5.2f %6.1f | %6.1f MB %4.1fx%s\n", f.profile * 1e3,
              f.read * 1e3, f.write * 1e3, f.safe * 1e3, f.open / f.profile, f.make / f.profile, f.close / f.safe,
              f.close / f.write, f.peakMB - f.workingSetMB, (f.peakMB - f.workingSetMB) / c.mb,
              f.faults ? "  (a run went wrong: sections, the key, saved bytes, Close wrote nothing or the safe save failed)" : "");
  std::fflush(stdout);
}

int RunAll(int argc, wchar_t** argv) {
  std::vector<Shape> shapes;
  for (int i = 1; i < argc; ++i)
    for (Shape s : BenchDocuments::kShapes) {
      const std::string name = BenchDocuments::Name(s);
      if (std::wstring(argv[i]) == std::wstring(name.begin(), name.end())) shapes.push_back(s);
    }
  if (shapes.empty()) shapes.assign(std::begin(BenchDocuments::kShapes), std::end(BenchDocuments::kShapes));

  SYSTEM_INFO info;
  GetSystemInfo(&info);
  std::printf("dll_bench: Scrivo.dll through its exports, in a terminal folder; %lu logical processors\n",
              static_cast<unsigned long>(info.dwNumberOfProcessors));
  std::printf("best of %d runs (1 MB) and %d runs (10 MB); MB: MiB of the text as UTF-16 (an ANSI file holds half);\n"
              "Ml/s: million lines a second; Profile: GetPrivateProfileSectionNamesW on the same file;\n"
              "Read, Write: ReadFile of the file, WriteFile of the bytes Close wrote (with CreateFileW, CloseHandle);\n"
              "Safe: those bytes saved as Close saves them (a file beside with the file's DACL, WriteFile,\n"
              "FlushFileBuffers, the rename over the file through its handle);\n"
              "peak: growth of the peak working set during the first Open, and that over the text's MB\n\n",
              kRunsSmall, kRunsLarge);
  std::printf("%-24s %6s %8s | %-21s | %-21s | %-21s | %7s %6s %6s %6s | %5s %5s %5s %6s | %s\n", "case", "MB",
              "lines", "Open+Sections", "Make", "Close", "Profile", "Read", "Write", "Safe", "Open/", "Make/", "Close/",
              "Close/", "peak");
  std::printf("%-24s %6s %8s | %7s %6s %5s | %7s %6s %5s | %7s %6s %5s | %7s %6s %6s %6s | %5s %5s %5s %6s |\n", "",
              "", "", "ms", "MB/s", "Ml/s", "ms", "MB/s", "Ml/s", "ms", "MB/s", "Ml/s", "ms", "ms", "ms", "ms", "Prof",
              "Prof", "Safe", "Write");

  std::vector<Case> cases;
  for (Shape s : shapes)
    for (int flag : {1, 0})
      for (size_t bytes : {size_t(1) << 20, size_t(10) << 20}) cases.push_back({s, bytes, flag, 0, 0, {}, false});
  for (Case& c : cases) {
    if (Run(c))
      PrintCase(c);
    else
      std::printf("%-24s failed\n", Label(c).c_str());
  }

  // The targets' ratios: 10 MB against 1 MB, ANSI against UTF-16, and the worst of each.
  auto find = [&](Shape s, int flag, size_t bytes) -> const Case* {
    for (const Case& c : cases)
      if (c.shape == s && c.flag == flag && c.bytes == bytes && c.done) return &c;
    return nullptr;
  };
  const double Figures::*ops[] = {&Figures::open, &Figures::make, &Figures::close};
  double worstScale = 0, worstAnsi = 0;
  std::printf("\n%-24s %-22s   %-22s\n", "", "10 MB / 1 MB (per MB)", "ANSI / UTF-16 (10 MB)");
  std::printf("%-24s %6s %6s %6s    %6s %6s %6s\n", "case", "Open", "Make", "Close", "Open", "Make", "Close");
  for (Shape s : shapes)
    for (int flag : {1, 0}) {
      const Case* small = find(s, flag, size_t(1) << 20);
      const Case* large = find(s, flag, size_t(10) << 20);
      const Case* wide = find(s, 1, size_t(10) << 20);
      if (!small || !large) continue;
      std::printf("%-24s", (std::string(BenchDocuments::Name(s)) + (flag ? " UTF-16" : " ANSI")).c_str());
      for (auto op : ops) {
        const double r = (large->f.*op / large->mb) / (small->f.*op / small->mb) * 10.0;
        worstScale = std::max(worstScale, r);
        std::printf(" %6.1f", r);
      }
      if (!flag && wide) {
        std::printf("   ");
        for (auto op : ops) {
          const double r = large->f.*op / wide->f.*op;
          worstAnsi = std::max(worstAnsi, r);
          std::printf(" %6.2f", r);
        }
      }
      std::printf("\n");
    }
  double worstOpen = 0, worstMake = 0, worstClose = 0, worstCloseWrite = 0, worstPeak = 0;
  for (const Case& c : cases) {
    if (!c.done) continue;
    worstOpen = std::max(worstOpen, c.f.open / c.f.profile);
    worstMake = std::max(worstMake, c.f.make / c.f.profile);
    worstClose = std::max(worstClose, c.f.close / c.f.safe);
    if (c.flag) worstCloseWrite = std::max(worstCloseWrite, c.f.close / c.f.write);
    worstPeak = std::max(worstPeak, (c.f.peakMB - c.f.workingSetMB) / c.mb);
  }
  std::printf("\nworst case (target):  Open/Profile %.2f (0.5)   Make/Profile %.2f (0.5)   Close/Safe %.2f (2)\n"
              "                      10 MB/1 MB %.1f (11)   ANSI/UTF-16 %.2f (1.3)   peak/text %.1f (4)\n"
              "for information:      Close/Write UTF-16 %.1f\n",
              worstOpen, worstMake, worstClose, worstScale, worstAnsi, worstPeak, worstCloseWrite);

  // What a user meets first on a big document: Open and its first lookup, best of the runs together.
  auto verdict = [](double r, double target) { return r <= target ? "ok" : "MISSED"; };
  for (int flag : {1, 0}) {
    const Case* c = find(Shape::Short, flag, size_t(10) << 20);
    if (!c) continue;
    const Figures& f = c->f;
    std::printf("\nOpen + first lookup of the 10 MiB short-line document vs the profile parser (%s): "
                "%.1f ms (Open %.1f + first lookup %.1f) / %.1f ms = %.2f (0.6) %s\n"
                "Open alone of that document vs the profile parser (%s): %.2f (0.5) %s\n",
                flag ? "UTF-16" : "ANSI", f.openLookup * 1e3, f.open * 1e3, f.lookup * 1e3, f.profile * 1e3,
                f.openLookup / f.profile, verdict(f.openLookup / f.profile, 0.6), flag ? "UTF-16" : "ANSI",
                f.open / f.profile, verdict(f.open / f.profile, 0.5));
  }
  return 0;
}

}  // namespace

int main() {
  if (!TestSupport::RunsAsTerminal()) return TestSupport::RunInTerminalFolder();
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc >= 8 && std::wstring(argv[1]) == L"--case") return RunCase(argv);
  return RunAll(argc, argv);
}
