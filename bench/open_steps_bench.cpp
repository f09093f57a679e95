// The steps of Open, Make and Close inside the library, timed one by one on the documents of
// dll_bench (10 MB as UTF-16, each shape as a UTF-16 file and an ANSI one), with the number of
// allocations (operator new) each step makes. Each figure is the best of several runs.
//
//   open_steps_bench.exe [shape ...]     every shape, or the ones named
//
// Open is MT::Tavrin::Open on an absolute path, followed by Sections(""); its parts are the same
// members called in turn: the file read (FileHdd::ReadStringW or ReadStringA, which converts the
// ANSI text), Init (a copy of the text, then Check(false)), the hash of a copy of the text that
// Open keeps to tell a changed document. Make is Check(false) on the open document; Check(true) is
// its line loop alone, with the key checks and the names; ClearNames empties what a check built
// (Make pays it first, Close through Reset). Close is MT::Tavrin::Close after a key's value of the
// same length (BenchDocuments::SameLengthChange) and a Make, which Close saves: for an ANSI
// file the check that the text is ASCII alone (AsciiLength; such a text is narrowed as it is
// written) or else its conversion that also checks that the code page holds it (ToAnsiExact), the
// save through a new file beside (written, flushed, renamed over the file), Reset.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "BenchDocuments.h"
#include "mt/MT.Tavrin.h"
#include "utils/Utils.CodingStr.h"
#include "utils/Utils.FileHdd.h"
#include "utils/Utils.FileScan.h"

// Every allocation of the process goes through these: they count calls and bytes.
namespace {
unsigned long long allocations = 0, allocatedBytes = 0;
}
void* operator new(std::size_t n) {
  ++allocations;
  allocatedBytes += n;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using BenchDocuments::Shape;
using Clock = std::chrono::steady_clock;
using CsLock = Utils::Sync::Lock<Utils::Sync::CriticalSection>;

struct Step {
  double seconds = 1e30;
  unsigned long long allocations = 0, bytes = 0;  // of the last run
};

// Runs `prepare` (untimed) and `work` (timed) `runs` times.
template <class P, class F>
Step Measure(int runs, P&& prepare, F&& work) {
  Step s;
  for (int r = 0; r < runs; ++r) {
    prepare();
    const unsigned long long a = allocations, b = allocatedBytes;
    const Clock::time_point t = Clock::now();
    work();
    s.seconds = std::min(s.seconds, std::chrono::duration<double>(Clock::now() - t).count());
    s.allocations = allocations - a;
    s.bytes = allocatedBytes - b;
  }
  return s;
}

// The bytes of a file; empty when it cannot be read.
std::string FileBytes(const std::wstring& path) {
  std::string bytes;
  if (FILE* in = _wfopen(path.c_str(), L"rb")) {
    char block[1 << 16];
    for (size_t n; (n = std::fread(block, 1, sizeof(block), in)) > 0;) bytes.append(block, n);
    std::fclose(in);
  }
  return bytes;
}

void Print(const char* what, const Step& s, double mb, size_t lines) {
  std::printf("  %-40s %8.1f ms %7.0f ns/line %6.2f ns/byte %9llu allocations %7.1f MB\n", what, s.seconds * 1e3,
              s.seconds * 1e9 / lines, s.seconds * 1e9 / (mb * 1048576.0), s.allocations, s.bytes / 1048576.0);
}

void RunCase(Shape shape, int flag, const std::wstring& folder) {
  const BenchDocuments::Document doc = BenchDocuments::Generate(shape, 10u << 20);
  const double mb = doc.text.size() * 2 / 1048576.0;
  const std::wstring path = folder + L"\\steps.ini";
  const std::string bytes = BenchDocuments::FileBytes(doc.text, flag);
  const int runs = 4;
  auto restore = [&] { BenchDocuments::WriteNewFile(path, bytes); };

  MT::Tavrin tav;
  unsigned long long keys = 0, sections = 0;
  bool opened = false;
  const Step open = Measure(runs, [&] {
    if (opened) tav.Close();
    restore();
  }, [&] {
    tav.Open(path, L"[]", flag);
    sections = tav.Sections(L"");
    opened = true;
  });
  keys = tav.Keys(L"");
  const Step make = Measure(runs, [&] { tav.Close(); tav.Open(path, L"[]", flag); }, [&] {
    CsLock lock(tav.cs);
    tav.Check(false);
  });
  const Step checkTrue = Measure(runs, [] {}, [&] {
    CsLock lock(tav.cs);
    tav.Check(true);
  });
  const Step clearNames = Measure(runs, [&] {
    CsLock lock(tav.cs);
    tav.Check(true);
  }, [&] {
    CsLock lock(tav.cs);
    tav.ClearNames();
  });
  const Step close = Measure(runs, [&] {
    restore();
    tav.Open(path, L"[]", flag);
    tav.SectionOpen(BenchDocuments::ChangedSection(doc), L"DEFAULT");
    const wchar_t* key = BenchDocuments::ChangedKey(shape);
    tav.SetKeyString(key, BenchDocuments::SameLengthChange(tav.GetKeyString(key)));
    CsLock lock(tav.cs);
    tav.Check(false);  // as Make
  }, [&] { tav.Close(); });
  const bool saved = FileBytes(path) == BenchDocuments::FileBytes(BenchDocuments::ChangedText(doc), flag);

  // The parts of Open, by the same members.
  std::wstring text;
  const Step read = Measure(runs, restore, [&] {
    Utils::FileHdd file;
    file.Open(path);
    const unsigned __int64 size = file._Size64(file.hFile);
    if (flag) {
      file.ReadBOM();
      file._SetPointer(file.hFile, FILE_BEGIN, 2);
      text = file.ReadStringW(size / 2 - 1);
    } else {
      text = file.ReadStringA(size);
    }
  });
  const Step rawRead = Measure(runs, [] {}, [&] {
    std::string raw(bytes.size(), '\0');
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD n = 0;
    ReadFile(h, &raw[0], static_cast<DWORD>(raw.size()), &n, nullptr);
    CloseHandle(h);
  });
  const Step convert = flag ? Step() : Measure(runs, [] {}, [&] { text = Utils::CodingStr::AnsiToUnicode(bytes, CP_ACP); });
  // The system conversions alone: one call each way into a buffer of the final size.
  std::wstring wide(text.size(), L'\0');
  std::string narrow(text.size(), '\0');
  const Step toWide = flag ? Step() : Measure(runs, [] {}, [&] {
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &wide[0], static_cast<int>(wide.size()));
  });
  BOOL usedDefault = FALSE;  // as the library asks: no best-fit characters, and was a default used
  const Step toNarrow = flag ? Step() : Measure(runs, [] {}, [&] {
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), &narrow[0],
                        static_cast<int>(narrow.size()), nullptr, &usedDefault);
  });
  Utils::Tavrin engine;
  const Step init = Measure(runs, [&] { engine.Reset(); }, [&] { engine.Init(text, L"[]"); });
  std::wstring copy;
  const Step textCopy = Measure(runs, [&] { std::wstring().swap(copy); }, [&] { copy = text; });
  const Step textHash = Measure(runs, [] {}, [&] { std::hash<std::wstring>{}(engine.Text()); });
  const Step asciiCheck = flag ? Step() : Measure(runs, [] {}, [&] {
    Utils::FileScan::AsciiLength(text.data(), text.size());
  });
  std::string ansi;
  const Step toAnsi = flag ? Step() : Measure(runs, [&] { std::string().swap(ansi); }, [&] {
    Utils::CodingStr::ToAnsiExact(text, ansi);
  });
  const Step reset = Measure(runs, [&] { engine.Init(text, L"[]"); }, [&] { engine.Reset(); });

  std::printf("%s %s 10 MB: %.2f MB as UTF-16, %zu lines, %llu keys, %llu sections%s%s\n",
              BenchDocuments::Name(shape), flag ? "UTF-16" : "ANSI", mb, doc.lines, keys, sections,
              sections == doc.sections ? "" : "  (unexpected section count)",
              saved ? "" : "  (Close did not save the changed document)");
  Print("Open + Sections", open, mb, doc.lines);
  Print(flag ? "  file read (ReadStringW)" : "  file read + conversion (ReadStringA)", read, mb, doc.lines);
  Print("    ReadFile alone, into a string", rawRead, mb, doc.lines);
  if (!flag) Print("    CodingStr::AnsiToUnicode alone", convert, mb, doc.lines);
  if (!flag) Print("      MultiByteToWideChar alone, one call", toWide, mb, doc.lines);
  Print("  Init (copy of the text + Check(false))", init, mb, doc.lines);
  Print("    copy of the text", textCopy, mb, doc.lines);
  Print("  hash of a copy of the text", textHash, mb, doc.lines);
  Print("Make = Check(false), the open document", make, mb, doc.lines);
  Print("  Check(true): the line loop alone", checkTrue, mb, doc.lines);
  Print("  ClearNames: freeing the names", clearNames, mb, doc.lines);
  Print("Close", close, mb, doc.lines);
  if (!flag) Print("  AsciiLength (is the text ASCII alone)", asciiCheck, mb, doc.lines);
  if (!flag) Print("  ToAnsiExact (for a text beyond ASCII)", toAnsi, mb, doc.lines);
  if (!flag) Print("    WideCharToMultiByte alone, one call", toNarrow, mb, doc.lines);
  Print("  Reset (engine alone)", reset, mb, doc.lines);
  std::fflush(stdout);
  DeleteFileW(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Shape> shapes;
  for (int i = 1; i < argc; ++i)
    for (Shape s : BenchDocuments::kShapes)
      if (std::string(argv[i]) == BenchDocuments::Name(s)) shapes.push_back(s);
  if (shapes.empty()) shapes.assign(std::begin(BenchDocuments::kShapes), std::end(BenchDocuments::kShapes));
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"scrivo-steps-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  std::printf("open_steps_bench: steps of Open, Make and Close in the library, best of 4 runs; "
              "allocations: operator new calls of one run\n");
  try {
    for (Shape s : shapes)
      for (int flag : {1, 0}) RunCase(s, flag, folder);
  } catch (const std::wstring& report) {
    std::fwprintf(stderr, L"%ls\n", report.c_str());
    RemoveDirectoryW(folder.c_str());
    return 1;
  }
  RemoveDirectoryW(folder.c_str());
  return 0;
}
