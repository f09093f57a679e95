// Threads of one terminal through the DLL, as several programs of a terminal call it at once: Open and
// Close of one file from two threads, a Close on another thread than the Open, concurrent text
// results, the result texts of a thread that ends, a thread ended while its Open waits, and Open's
// boxes. A hung call fails the run through a watchdog rather than a timing assertion.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "exports/Scrivo.h"
#include "mt/MT.Tavrin.h"
#include "support/DllBoxes.h"
#include "support/ExportCalls.h"
#include "support/HostTerminal.h"
#include "support/Reports.h"
#include "support/TempDir.h"
#include "support/Terminal.h"

using TestSupport::Dll;

namespace {

// Long enough for any of these runs on a slow machine; a call that has not returned by then never will.
constexpr DWORD kWatchdogMs = 120000;

#define EXPORT(NAME) Dll<decltype(&NAME)>(#NAME)

// Runs each job on a thread of its own (a plain system thread, as a terminal's) and returns once all
// have ended. A job still running after the watchdog's time fails the run: the process ends, since a
// thread waiting for ever cannot be joined.
void RunThreads(const std::vector<std::function<void()>>& jobs) {
  std::vector<HANDLE> threads;
  for (const std::function<void()>& job : jobs) {
    threads.push_back(CreateThread(
        nullptr, 0, [](void* job) -> DWORD {
          (*static_cast<const std::function<void()>*>(job))();
          return 0;
        },
        const_cast<std::function<void()>*>(&job), 0, nullptr));
    ASSERT_NE(threads.back(), nullptr);
  }
  const DWORD ended = WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, kWatchdogMs);
  if (ended == WAIT_TIMEOUT) {
    std::printf("FAILED: %s: a call has not returned within %lu s\n",
                ::testing::UnitTest::GetInstance()->current_test_info()->name(), kWatchdogMs / 1000);
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 3);
  }
  for (HANDLE thread : threads) CloseHandle(thread);
}

std::wstring Path(const wchar_t* name) { return TestSupport::FilesFolder() + name; }

// Whether the per-file lock of `path` is free for another process: a host opens the file, prints its
// text and closes it. `text` gets what it printed for the text.
bool OtherProcessOpens(const std::wstring& path, std::string* text) {
  TestSupport::Terminal other(L"terminal64.exe", L"MQL5");
  TestSupport::Host host(other.exe, other.dll, {L"OpenW|" + path + L"|[]|1", L"TextW", L"Close"});
  if (!host.Ended(30000)) {
    host.Kill();
    return false;
  }
  *text = host.Output();
  return true;
}

// Two threads, each opening and closing the same file over and over, as two charts' programs would:
// every call returns, and the file is free and whole afterwards. A Close that finds the other thread's
// Close came first reports that no file is open; nothing else is reported.
TEST(Threads, TwoThreadsOpenAndCloseOneFile) {
  const std::wstring path = Path(L"h.ini");
  TestSupport::WriteBytes(path, TestSupport::Wide(L"k=1\r\n"));
  TestSupport::DllBoxes boxes;
  const auto open = EXPORT(ScrivoOpenW);
  const auto close = EXPORT(ScrivoClose);
  const std::function<void()> loop = [&] {
    for (int i = 0; i < 200; ++i) {
      open(L"h.ini", L"[]", 1);
      close();
    }
  };
  RunThreads({loop, loop});
  for (const TestSupport::Box& box : boxes.Boxes())
    EXPECT_TRUE(TestSupport::Has(box.text, L"Отсутствует системный дескриптор файла")) << TestSupport::Utf8(box.text);
  std::string text;
  ASSERT_TRUE(OtherProcessOpens(path, &text)) << "the file is still locked";
  EXPECT_EQ(text, "OpenW\nTextW=\"k=1\\r\\n\"\nClose\n");
}

// Whether a thread of this process that holds nothing gets the per-file lock of `path` at once.
bool LockIsFree(const std::wstring& path) {
  bool got = false;
  const std::wstring name = MT::Tavrin::MutexName(path);
  RunThreads({[&] {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    const DWORD wait = mutex ? WaitForSingleObject(mutex, 0) : WAIT_FAILED;
    got = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    if (got) ReleaseMutex(mutex);
    if (mutex) CloseHandle(mutex);
  }});
  return got;
}

// Six threads call Open, Close and Delete of two files, writers and readers, side by side as the
// programs of a terminal's charts do: every call returns, no report concerns the file's lock, and after
// a last Close both files are free. Other reports (no file open, a file still open for Delete, changes
// dropped) are what the calls meet in their order.
TEST(Threads, SixThreadsOfAllKindsOfCalls) {
  const auto open = EXPORT(ScrivoOpenW);
  const auto close = EXPORT(ScrivoClose);
  const auto remove = EXPORT(ScrivoDelete);
  const auto setKey = EXPORT(ScrivoSetKeyStringW);
  const auto getKey = EXPORT(ScrivoGetKeyStringW);
  const auto text = EXPORT(ScrivoTextA);
  const std::vector<std::function<void()>> calls = {
      [&] { open(L"a.ini", L"[]", 1); }, [&] { open(L"b.ini", L"[]", 0); }, [&] { close(); },
      [&] { setKey(L"k", L"v"); },       [&] { getKey(L"k"); },             [&] { remove(); },
      [&] { text(); },
  };
  TestSupport::DllBoxes boxes;
  std::vector<std::function<void()>> threads;
  for (size_t t = 0; t < 6; ++t) {
    threads.push_back([&, t] {
      for (size_t i = 0; i < 150; ++i) calls[(i * (t + 1) + t) % calls.size()]();
    });
  }
  RunThreads(threads);
  close();
  for (const TestSupport::Box& box : boxes.Boxes())
    EXPECT_FALSE(TestSupport::Has(box.text, L"Мьютекс")) << TestSupport::Utf8(box.text);
  EXPECT_TRUE(LockIsFree(Path(L"a.ini")));
  EXPECT_TRUE(LockIsFree(Path(L"b.ini")));
}

// A Close on another thread than the Open saves the document and lets the file go at once, with no
// report, while the opening thread still runs.
TEST(Threads, CloseOnAnotherThreadLetsTheFileGo) {
  const std::wstring path = Path(L"x.ini");
  TestSupport::WriteBytes(path, TestSupport::Wide(L"k=1\r\n"));
  TestSupport::DllBoxes boxes;
  HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr), checked = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::string text;
  bool freed = false;
  RunThreads({[&] {
                EXPORT(ScrivoOpenW)(L"x.ini", L"[]", 1);
                EXPORT(ScrivoSetKeyStringW)(L"k", L"2");
                SetEvent(opened);
                WaitForSingleObject(checked, kWatchdogMs);  // still running while the file is checked
              },
              [&] {
                WaitForSingleObject(opened, kWatchdogMs);
                EXPORT(ScrivoClose)();
                freed = OtherProcessOpens(path, &text);
                SetEvent(checked);
              }});
  CloseHandle(opened);
  CloseHandle(checked);
  EXPECT_EQ(boxes.Count(), 0u) << TestSupport::Utf8(boxes.Count() ? boxes[0].text : L"");
  ASSERT_TRUE(freed) << "the file is still locked";
  EXPECT_EQ(text, "OpenW\nTextW=\"k=2\\r\\n\"\nClose\n");
}

// Four threads read a long and a short text through every text export, each result copied at once
// and compared whole: each thread's result stays its own until its next one.
TEST(Threads, TextResultsOfConcurrentReadersAreWhole) {
  const std::wstring tail = L"x.67fbc6";
  const std::wstring longValue = std::wstring(236 - tail.size(), L'x') + tail;
  const std::wstring longSection = L"Section" + std::wstring(200, L'L');
  const std::wstring text = L"[" + longSection + L"]\r\ns0=" + longValue + L"\r\ns1=v\r\n[End]\r\n[S]\r\n[End]\r\n";
  TestSupport::WriteBytes(Path(L"readers.ini"), TestSupport::Wide(text));
  EXPORT(ScrivoOpenW)(L"readers.ini", L"[]", 1);
  EXPORT(ScrivoSectionOpenW)(longSection.c_str());
  const std::wstring whole = EXPORT(ScrivoTextW)();
  ASSERT_EQ(whole.substr(0, 10), text.substr(0, 10));
  const auto keyW = EXPORT(ScrivoGetKeyStringW);
  const auto keyA = EXPORT(ScrivoGetKeyStringA);
  const auto textW = EXPORT(ScrivoTextW);
  const auto textA = EXPORT(ScrivoTextA);
  const auto sectionW = EXPORT(ScrivoSectionByIndexW);
  const auto sectionA = EXPORT(ScrivoSectionByIndexA);
  // One read: the result of an export, copied at once.
  struct Read {
    std::function<std::wstring()> call;
    std::wstring expected;
  };
  const auto narrow = [](const char* p) { return std::wstring(p, p + std::strlen(p)); };
  const std::vector<Read> reads = {
      {[&] { return std::wstring(keyW(L"s0")); }, longValue},
      {[&] { return std::wstring(keyW(L"s1")); }, L"v"},
      {[&] { return narrow(keyA("s0")); }, longValue},
      {[&] { return narrow(keyA("s1")); }, L"v"},
      {[&] { return std::wstring(textW()); }, whole},
      {[&] { return narrow(textA()); }, whole},
      {[&] { return std::wstring(sectionW(0)); }, L"S"},  // in the order of their names
      {[&] { return std::wstring(sectionW(1)); }, longSection},
      {[&] { return narrow(sectionA(0)); }, L"S"},
      {[&] { return narrow(sectionA(1)); }, longSection},
  };
  std::atomic<long> torn{0};
  std::wstring firstTorn;
  std::vector<std::function<void()>> readers;
  for (size_t t = 0; t < 4; ++t) {
    readers.push_back([&, t] {
      for (size_t i = 0; i < 20000; ++i) {
        const Read& read = reads[(i + t * 3) % reads.size()];
        const std::wstring got = read.call();
        if (got != read.expected && torn++ == 0) firstTorn = got;
      }
    });
  }
  TestSupport::DllBoxes boxes;
  RunThreads(readers);
  EXPORT(ScrivoClose)();
  EXPECT_EQ(torn.load(), 0) << "first: " << TestSupport::Utf8(firstTorn);
  EXPECT_EQ(boxes.Count(), 0u);
}

// The result texts of a thread are given back when it ends: the memory of a long result (a block of
// its own, taken from the system and given back to it when freed) is free once the thread is gone.
TEST(Threads, ResultTextsAreFreedWhenTheThreadEnds) {
  const std::wstring value(8 << 20, L'v');
  TestSupport::WriteBytes(Path(L"long.ini"), TestSupport::Wide(L"k=" + value + L"\r\n"));
  EXPORT(ScrivoOpenW)(L"long.ini", L"[]", 1);
  const void* results[2] = {};
  RunThreads({[&] {
    results[0] = EXPORT(ScrivoGetKeyStringW)(L"k");
    results[1] = EXPORT(ScrivoGetKeyStringA)("k");
  }});
  EXPORT(ScrivoClose)();
  for (const void* result : results) {
    ASSERT_NE(result, nullptr);
    MEMORY_BASIC_INFORMATION memory;
    ASSERT_NE(VirtualQuery(result, &memory, sizeof(memory)), 0u);
    EXPECT_EQ(memory.State, static_cast<DWORD>(MEM_FREE)) << "a result text of the ended thread is still held";
  }
}

// Another terminal's program that holds a file open through the DLL until it is let go.
class Holder {
 public:
  explicit Holder(const std::wstring& path)
      : opened_(TestSupport::UniqueName(L"opened")),
        release_(TestSupport::UniqueName(L"release")),
        openedEvent_(CreateEventW(nullptr, TRUE, FALSE, opened_.c_str())),
        releaseEvent_(CreateEventW(nullptr, TRUE, FALSE, release_.c_str())),
        terminal_(L"terminal64.exe", L"MQL5"),
        host_(terminal_.exe, terminal_.dll,
              {L"OpenW|" + path + L"|[]|1", L"Signal|" + opened_, L"Wait|" + release_, L"Close"}) {}
  ~Holder() {
    LetGo();
    CloseHandle(openedEvent_);
    CloseHandle(releaseEvent_);
  }
  bool Holds() { return WaitForSingleObject(openedEvent_, 60000) == WAIT_OBJECT_0; }
  void LetGo() {
    SetEvent(releaseEvent_);
    if (!host_.Ended(60000)) host_.Kill();
  }

 private:
  std::wstring opened_, release_;
  HANDLE openedEvent_, releaseEvent_;
  TestSupport::Terminal terminal_;
  TestSupport::Host host_;
};

// A terminal ends a program that does not stop in time by ending its thread, and the program least
// likely to stop in time is one whose Open waits for a file another terminal holds. Ended there, it
// leaves nothing behind: other threads' Open and Close return (the Open holds its own file), and once
// the holder lets go the file is free for others, whether or not a call came in between.
TEST(Threads, AnOpenEndedInItsWaitLeavesNothingBehind) {
  const auto open = EXPORT(ScrivoOpenW);
  const auto close = EXPORT(ScrivoClose);
  for (const bool callsFirst : {true, false}) {
    SCOPED_TRACE(callsFirst ? "other calls before the holder lets go" : "the holder lets go first");
    const std::wstring waited = Path(L"kw.ini"), other = Path(L"kw2.ini");
    TestSupport::WriteBytes(waited, TestSupport::Wide(L"k=1\r\n"));
    TestSupport::WriteBytes(other, TestSupport::Wide(L"k=2\r\n"));
    TestSupport::DllBoxes boxes;
    Holder holder(waited);
    ASSERT_TRUE(holder.Holds());
    // A plain system thread, which the test can end.
    HANDLE waiting = CreateThread(
        nullptr, 0,
        [](void* call) -> DWORD {
          reinterpret_cast<decltype(&ScrivoOpenW)>(call)(L"kw.ini", L"[]", 1);
          return 0;
        },
        reinterpret_cast<void*>(open), 0, nullptr);
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(WaitForSingleObject(waiting, 1000), static_cast<DWORD>(WAIT_TIMEOUT)) << "the Open did not wait";
    TerminateThread(waiting, 1);
    WaitForSingleObject(waiting, INFINITE);
    CloseHandle(waiting);
    const auto otherCalls = [&] {
      bool held = false;
      RunThreads({[&] {
        open(L"kw2.ini", L"[]", 1);
        held = !LockIsFree(other);
      }});
      EXPECT_TRUE(held) << "the Open returned without its file's lock";
      RunThreads({[&] { close(); }});
      EXPECT_TRUE(LockIsFree(other));
    };
    if (callsFirst) otherCalls();
    holder.LetGo();
    std::string text;
    EXPECT_TRUE(OtherProcessOpens(waited, &text)) << "the file is still locked";
    EXPECT_EQ(text, "OpenW\nTextW=\"k=1\\r\\n\"\nClose\n");
    if (!callsFirst) otherCalls();
    EXPECT_EQ(boxes.Count(), 0u) << TestSupport::Utf8(boxes.Count() ? boxes[0].text : L"");
  }
}

// A box of Open (the warning for a changed document it drops, a check's warning for a line it refuses)
// waits for the user without holding up the other threads: a third thread's Open of another file
// returns while the box is still up.
TEST(Threads, ABoxOfOpenHoldsUpNoOtherOpen) {
  struct Row {
    const char* what;
    bool change;            // the first document is changed
    const wchar_t* second;  // the file the second thread opens
    const wchar_t* box;     // what its box says
  };
  const Row rows[] = {
      {"a changed document dropped", true, L"b.ini", L"Изменения документа не сохранены в файл:"},
      {"a refused line", false, L"twice.ini", L"повторное использование имени ключа"},
  };
  TestSupport::WriteBytes(Path(L"a.ini"), TestSupport::Wide(L"k=1\r\n"));
  TestSupport::WriteBytes(Path(L"b.ini"), TestSupport::Wide(L"k=1\r\n"));
  TestSupport::WriteBytes(Path(L"twice.ini"), TestSupport::Wide(L"[S]\r\nk=1\r\nk=2\r\n[End]\r\n"));
  const auto open = EXPORT(ScrivoOpenW);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TestSupport::DllBoxes boxes(5000);
    open(L"a.ini", L"[]", 1);
    if (row.change) EXPORT(ScrivoSetKeyStringW)(L"k", L"2");
    std::atomic<bool> secondReturned{false};
    bool thirdFirst = false;
    RunThreads({[&] {
                  open(row.second, L"[]", 1);
                  secondReturned = true;
                },
                [&] {
                  while (boxes.Count() == 0 && !secondReturned) Sleep(1);
                  open(L"c.ini", L"[]", 1);
                  thirdFirst = !secondReturned;
                }});
    EXPORT(ScrivoClose)();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_TRUE(TestSupport::Has(boxes[0].text, row.box)) << TestSupport::Utf8(boxes[0].text);
    EXPECT_TRUE(thirdFirst) << "the third Open waited for the box";
  }
}

}  // namespace

int main(int argc, char** argv) { return TestSupport::TerminalMain(argc, argv); }
