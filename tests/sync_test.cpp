// Critical sections, scoped locks, named mutexes and events.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <thread>

#include "support/Host.h"
#include "support/Reports.h"
#include "utils/Utils.Synchronize.h"

using Utils::Sync::CriticalSection;
using Utils::Sync::Event;
using Utils::Sync::KeptMutex;
using Utils::Sync::Lock;
using Utils::Sync::Mutex;

namespace {

// Appends the process id so that named objects of test runs in other processes never share a name;
// for example, stem "mutex" in process 1234 gives "scrivo-test-mutex-1234".
std::wstring UniqueName(const wchar_t* stem) {
  return std::wstring(L"scrivo-test-") + stem + L"-" + std::to_wstring(GetCurrentProcessId());
}

// Probes from a separate thread because a critical section is reentrant: a TryEnter on the owning
// thread would succeed even while the section is held. A successful probe leaves at once, so it
// never keeps the section.
bool OtherThreadCanEnter(CriticalSection& section) {
  bool entered = false;
  std::thread([&] {
    entered = TryEnterCriticalSection(&section.csSection) != FALSE;
    if (entered) LeaveCriticalSection(&section.csSection);
  }).join();
  return entered;
}

using TestSupport::Thrown;

TEST(CriticalSection, ReentrantScopedLocksNest) {
  CriticalSection section;
  // The mask keeps the low 24 bits, where the spin count is stored, and drops the flag bits the
  // system may set in the high byte; the section is expected to spin once.
  EXPECT_EQ(section.csSection.SpinCount & 0xFFFFFF, 1u);
  {
    // Lock is built from a pointer here and from a reference below; both enter the same section on
    // this thread.
    Lock<CriticalSection> outer(&section);
    {
      Lock<CriticalSection> inner(section);
      // The inner lock enters again on the owning thread, so the count is two, while other threads
      // are still kept out.
      EXPECT_EQ(section.csSection.RecursionCount, 2);
      EXPECT_FALSE(OtherThreadCanEnter(section));
    }
    // The inner lock's end leaves one level; the outer lock still holds the section until its own
    // scope ends.
    EXPECT_EQ(section.csSection.RecursionCount, 1);
    EXPECT_FALSE(OtherThreadCanEnter(section));
  }
  EXPECT_TRUE(OtherThreadCanEnter(section));
}

TEST(CriticalSection, LockWithoutSectionLeavesNothing) {
  CriticalSection section;
  Lock<CriticalSection> outer(&section);
  {
    Lock<CriticalSection> inner(&section);
    // The inner lock leaves by hand and clears pSync, so at its end it has nothing to leave; the
    // count of 1 that follows belongs to the outer lock alone.
    inner.pSync->Leave();
    inner.pSync = nullptr;
  }
  EXPECT_EQ(section.csSection.RecursionCount, 1);
  EXPECT_FALSE(OtherThreadCanEnter(section));
}

TEST(Mutex, OwnershipAcrossThreadsOfOneNamedMutex) {
  const std::wstring name = UniqueName(L"mutex");
  Mutex first, second;
  // The second Create on the same name opens the kernel object the first made, and it records that
  // name in sName.
  ASSERT_NE(first.Create(name), nullptr);
  ASSERT_NE(second.Create(name), nullptr);  // opens the same mutex
  EXPECT_EQ(second.sName, name);
  // The wait uses the object's own nWait and makes this thread the owner.
  ASSERT_EQ(WaitForSingleObject(first.hHandle, first.nWait), WAIT_OBJECT_0);
  DWORD otherWait = 0;
  // A zero wait from another thread times out: ownership belongs to the thread, not to the handle
  // used.
  std::thread([&] { otherWait = WaitForSingleObject(second.hHandle, 0); }).join();
  EXPECT_EQ(otherWait, static_cast<DWORD>(WAIT_TIMEOUT));

  // Another thread cannot release it.
  std::wstring text;
  // Release on a thread that is not the owner throws a report text, which Thrown catches; it holds
  // the method, ERROR_NOT_OWNER as the last error, and the mutex name.
  std::thread([&] { text = Thrown([&] { second.Release(); }); }).join();
  EXPECT_TRUE(TestSupport::Has(text, L"Ошибка в методе \"void __cdecl Utils::Sync::Mutex::Release(void) const\"!"))
      << text;
  EXPECT_TRUE(TestSupport::Has(text, L"\nLast Error: " + std::to_wstring(ERROR_NOT_OWNER) + L".\n")) << text;
  EXPECT_TRUE(TestSupport::Has(text, L"Объект синхроизации \"Мьютекс\" с именем \"" + name + L"\" не освобождён.\n"));

  // Once the owner lets go, another thread takes the mutex through the second handle and releases
  // it itself, so neither object is left owned.
  first.Release();
  std::thread([&] {
    otherWait = WaitForSingleObject(second.hHandle, 0);
    if (otherWait == WAIT_OBJECT_0) second.Release();
  }).join();
  EXPECT_EQ(otherWait, WAIT_OBJECT_0);
}

// The per-file lock works between processes: a mutex another process holds is opened, not
// refused, and the handle waits for that holder.
TEST(Mutex, CreateOpensTheMutexThatAnotherProcessHolds) {
  const std::wstring name = UniqueName(L"held");
  const std::wstring readyName = name + L"-ready", doneName = name + L"-done";
  // Manual-reset named events: the host signals `ready` once it holds the mutex and waits on
  // `done` before it lets go.
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, doneName.c_str());
  ASSERT_NE(ready, nullptr);
  ASSERT_NE(done, nullptr);
  int hostExit = -1;
  std::thread host([&] {
    // RunHost runs on its own thread so the test can act while the host holds the mutex; its
    // result is kept as the host's exit code.
    hostExit = TestSupport::RunHost(L"mutex_host", L"\"" + name + L"\" \"" + readyName + L"\" \"" + doneName + L"\"");
  });
  // If the host never reports within 30 s, Create is skipped, but `done` is still set and the
  // thread joined before any assertion.
  const bool held = WaitForSingleObject(ready, 30000) == WAIT_OBJECT_0;
  Mutex mutex;
  HANDLE handle = nullptr;
  DWORD created = 0, whileHeld = 0;
  if (held) {
    handle = mutex.Create(name);
    // Read straight after Create: ERROR_ALREADY_EXISTS shows that the host's mutex was opened
    // rather than a new one made.
    created = GetLastError();
    whileHeld = WaitForSingleObject(handle, 0);
  }
  // Signals and joins before the ASSERTs, since an ASSERT returns early and a std::thread still
  // joinable at its end calls std::terminate.
  SetEvent(done);
  host.join();
  CloseHandle(ready);
  CloseHandle(done);
  ASSERT_TRUE(held) << "host exit " << hostExit;
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(created, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(whileHeld, static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(hostExit, 0);
  // The holder released it: this handle now gets the same mutex.
  EXPECT_EQ(WaitForSingleObject(handle, 10000), WAIT_OBJECT_0);
  // The wait above made this thread the owner, so this Release has a mutex to let go.
  EXPECT_NO_THROW(mutex.Release());
}

TEST(Mutex, CreateTwiceClosesTheFirstHandle) {
  const std::wstring firstName = UniqueName(L"first");
  Mutex mutex;
  ASSERT_NE(mutex.Create(firstName), nullptr);
  // Opens a second handle only to show the named mutex exists, then closes it at once, so the
  // Mutex object's handle is the only one left.
  HANDLE probe = OpenMutexW(SYNCHRONIZE, FALSE, firstName.c_str());
  ASSERT_NE(probe, nullptr);
  CloseHandle(probe);
  // A changed nWait shows that Create sets it back to INFINITE.
  mutex.nWait = 5;
  // An empty name makes an unnamed mutex, and the second Create closes the first handle.
  ASSERT_NE(mutex.Create(L""), nullptr);  // unnamed
  EXPECT_EQ(mutex.sName, L"");
  EXPECT_EQ(mutex.nWait, INFINITE);
  // The first mutex had no other handle: it is gone.
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, firstName.c_str()), nullptr);
}

// With no handle, neither call throws.
TEST(Mutex, CloseAndReleaseWithoutHandleDoNothing) {
  Mutex mutex;
  EXPECT_NO_THROW(mutex.Close());
  EXPECT_NO_THROW(mutex.Release());
  Event event;
  EXPECT_NO_THROW(event.Close());
}

TEST(Mutex, StaleHandleClosesSilently) {
  Mutex mutex;
  ASSERT_NE(mutex.Create(UniqueName(L"stale-mutex")), nullptr);
  // Closing the handle outside the object leaves hHandle stale; Mutex::Close does not throw on it
  // and still clears it.
  ASSERT_TRUE(CloseHandle(mutex.hHandle));
  EXPECT_NO_THROW(mutex.Close());
  EXPECT_EQ(mutex.hHandle, nullptr);
}

TEST(Event, StaleHandleReportsAndKeepsTheHandle) {
  const std::wstring name = UniqueName(L"stale-event");
  Event event;
  HANDLE handle = event.Create(name);
  ASSERT_NE(handle, nullptr);
  // The event starts signalled and resets itself, so the first zero wait takes the signal and the
  // second times out.
  EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_OBJECT_0);  // initially signalled
  EXPECT_EQ(WaitForSingleObject(handle, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // auto-reset
  ASSERT_TRUE(CloseHandle(handle));
  // Unlike Mutex, Event::Close reports a stale handle, with ERROR_INVALID_HANDLE, and keeps
  // hHandle.
  const std::wstring text = Thrown([&] { event.Close(); });
  EXPECT_TRUE(TestSupport::StartsWith(text,
                                      L"Ошибка в методе \"void __cdecl Utils::Sync::Event::Close(void)\"!\r\nFile: "
                                      L"\"utils/Utils.Synchronize.cpp\"\r\nLine: "))
      << text;
  EXPECT_TRUE(TestSupport::Has(text, L"\nLast Error: " + std::to_wstring(ERROR_INVALID_HANDLE) + L".\n")) << text;
  const std::wstring tail = L"Объект синхроизации \"Событие\" с именем \"" + name + L"\" не закрыто.\n";
  EXPECT_TRUE(TestSupport::EndsWith(text, tail)) << text;
  EXPECT_EQ(event.hHandle, handle);
  // The stale handle is dropped from the object before it leaves scope.
  event.hHandle = nullptr;
}

TEST(Event, CreateFailureKeepsTheNameAndNoHandle) {
  const std::wstring name = UniqueName(L"taken");
  Mutex mutex;
  ASSERT_NE(mutex.Create(name), nullptr);
  Event event;
  // A name held by a mutex cannot be made into an event: Create throws, keeps sName and leaves
  // hHandle null.
  const std::wstring text = Thrown([&] { event.Create(name); });  // the name belongs to a mutex
  EXPECT_EQ(event.hHandle, nullptr);
  EXPECT_EQ(event.sName, name);
  // CreateEvent on a name that belongs to another kind of object fails with ERROR_INVALID_HANDLE.
  EXPECT_TRUE(TestSupport::Has(text, L"\nLast Error: " + std::to_wstring(ERROR_INVALID_HANDLE) + L".\n")) << text;
  EXPECT_TRUE(TestSupport::Has(text, L"Объект синхроизации \"Событие\" с именем \"" + name + L"\" не создано.\n"));

  Mutex other;
  Event sameName;
  ASSERT_NE(sameName.Create(name + L"-event"), nullptr);
  // The reverse case: a mutex on a name already held by an event is refused with its own report.
  const std::wstring mutexText = Thrown([&] { other.Create(name + L"-event"); });
  EXPECT_TRUE(
      TestSupport::Has(mutexText, L"Объект синхроизации \"Мьютекс\" с именем \"" + name + L"-event\" не создан.\n"))
      << mutexText;
}

// A thread that the test can end from outside, running `job`.
HANDLE StartThread(std::function<void()>* job) {
  // CreateThread is used instead of std::thread so the test gets a raw handle it can pass to
  // TerminateThread; `job` must outlive the thread.
  return CreateThread(
      nullptr, 0,
      [](void* run) -> DWORD {
        (*static_cast<std::function<void()>*>(run))();
        return 0;
      },
      job, 0, nullptr);
}

// Whether a thread that holds nothing gets the mutex `name` within `ms`.
bool OtherThreadGets(const std::wstring& name, DWORD ms) {
  bool got = false;
  std::thread([&] {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    const DWORD wait = WaitForSingleObject(mutex, ms);
    // WAIT_ABANDONED also grants ownership, so it counts as getting the mutex; the release that
    // follows leaves it free for later checks.
    got = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    if (got) ReleaseMutex(mutex);
    CloseHandle(mutex);
  }).join();
  return got;
}

// A thread ended while it holds the lock leaves it to the next taker, which is told so once.
TEST(Mutex, AThreadEndedHoldingTheLockLeavesItToTheNext) {
  Mutex lock;
  ASSERT_NE(lock.Create(L""), nullptr);
  HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::function<void()> job = [&] {
    lock.Enter();
    SetEvent(entered);
    // The owner thread sleeps holding the lock until it is ended from outside.
    Sleep(INFINITE);
  };
  HANDLE owner = StartThread(&job);
  ASSERT_EQ(WaitForSingleObject(entered, 10000), WAIT_OBJECT_0);
  TerminateThread(owner, 1);
  // Waiting for the ended thread makes sure the system has marked the mutex abandoned before this
  // thread takes it.
  WaitForSingleObject(owner, INFINITE);
  CloseHandle(owner);
  CloseHandle(entered);
  {
    Lock<Mutex> taken(&lock);
    // The taker is told the previous holder ended without releasing.
    EXPECT_TRUE(lock.bAbandoned);
  }
  Lock<Mutex> again(&lock);
  // The flag shows only on the take straight after the abandonment; the next take, after `taken`
  // released, sees it cleared.
  EXPECT_FALSE(lock.bAbandoned);
}

// A Take whose caller is ended while it waits for a mutex another thread holds takes nothing: the
// mutex is free once its holder lets go, with no call after the end or with one; and the next Take
// returns on its own answer, holding its own mutex, while the first is still held.
TEST(KeptMutex, ATakeWhoseCallerIsEndedTakesNothing) {
  for (const bool nextTake : {false, true}) {
    SCOPED_TRACE(nextTake ? "a Take follows" : "no call follows");
    // Each pass has its own names, so objects from the first pass do not affect the second.
    const std::wstring held = UniqueName(nextTake ? L"kept-held-1" : L"kept-held-0"), free = held + L"-free";
    HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr), letGo = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
      // The holder creates the mutex already owned, so it is held before `taken` is set.
      HANDLE mutex = CreateMutexW(nullptr, TRUE, held.c_str());
      SetEvent(taken);
      WaitForSingleObject(letGo, INFINITE);
      ReleaseMutex(mutex);
      CloseHandle(mutex);
    });
    ASSERT_EQ(WaitForSingleObject(taken, 10000), WAIT_OBJECT_0);
    KeptMutex kept;
    std::function<void()> job = [&] { kept.Take(held); };
    HANDLE caller = StartThread(&job);
    // The caller must still be running after 300 ms, proving Take blocks on the held mutex before
    // it is ended.
    EXPECT_EQ(WaitForSingleObject(caller, 300), static_cast<DWORD>(WAIT_TIMEOUT)) << "Take did not wait";
    TerminateThread(caller, 1);
    WaitForSingleObject(caller, INFINITE);
    CloseHandle(caller);
    if (nextTake) {
      kept.Take(free);
      // Zero wait from a fresh thread: failing to get `free` shows this Take returned owning it.
      EXPECT_FALSE(OtherThreadGets(free, 0)) << "Take returned without its mutex";
    }
    SetEvent(letGo);
    holder.join();
    // Once the holder lets go, `held` is free within 5 s, so the ended Take kept nothing of it.
    EXPECT_TRUE(OtherThreadGets(held, 5000));
    kept.Release();
    // After Release, `free` can be taken at once in both passes.
    EXPECT_TRUE(OtherThreadGets(free, 0));
    CloseHandle(taken);
    CloseHandle(letGo);
  }
}

}  // namespace
