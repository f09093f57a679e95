// Critical sections, scoped locks, named mutexes and events.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

#include "utils/Utils.Synchronize.h"

using Utils::Sync::CriticalSection;
using Utils::Sync::Event;
using Utils::Sync::Lock;
using Utils::Sync::Mutex;

namespace {

std::wstring UniqueName(const wchar_t* stem) {
  return std::wstring(L"scrivo-test-") + stem + L"-" + std::to_wstring(GetCurrentProcessId());
}

bool OtherThreadCanEnter(CriticalSection& section) {
  bool entered = false;
  std::thread([&] {
    entered = TryEnterCriticalSection(&section.csSection) != FALSE;
    if (entered) LeaveCriticalSection(&section.csSection);
  }).join();
  return entered;
}

template <typename F>
std::wstring Thrown(F body) {
  try {
    body();
  } catch (const std::wstring& text) {
    return text;
  }
  return L"<nothing thrown>";
}

TEST(CriticalSection, ReentrantScopedLocksNest) {
  CriticalSection section;
  EXPECT_EQ(section.csSection.SpinCount & 0xFFFFFF, 1u);
  {
    Lock<CriticalSection> outer(&section);
    {
      Lock<CriticalSection> inner(section);
      EXPECT_EQ(section.csSection.RecursionCount, 2);
      EXPECT_FALSE(OtherThreadCanEnter(section));
    }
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
    inner.pSync->Leave();
    inner.pSync = nullptr;
  }
  EXPECT_EQ(section.csSection.RecursionCount, 1);
  EXPECT_FALSE(OtherThreadCanEnter(section));
}

TEST(Mutex, OwnershipAcrossThreadsOfOneNamedMutex) {
  const std::wstring name = UniqueName(L"mutex");
  Mutex first, second;
  ASSERT_NE(first.Create(name), nullptr);
  ASSERT_NE(second.Create(name), nullptr);  // opens the same mutex
  EXPECT_EQ(second.sName, name);
  ASSERT_EQ(WaitForSingleObject(first.hHandle, first.nWait), WAIT_OBJECT_0);
  DWORD otherWait = 0;
  std::thread([&] { otherWait = WaitForSingleObject(second.hHandle, 0); }).join();
  EXPECT_EQ(otherWait, static_cast<DWORD>(WAIT_TIMEOUT));

  // Another thread cannot release it.
  std::wstring text;
  std::thread([&] { text = Thrown([&] { second.Release(); }); }).join();
  EXPECT_NE(text.find(L"Ошибка в методе \"void __cdecl Utils::Sync::Mutex::Release(void) const\"!"), std::wstring::npos)
      << text;
  EXPECT_NE(text.find(L"\nLast Error: " + std::to_wstring(ERROR_NOT_OWNER) + L".\n"), std::wstring::npos) << text;
  EXPECT_NE(text.find(L"Объект синхроизации \"Мьютекс\" с именем \"" + name + L"\" не освобождён.\n"),
            std::wstring::npos);

  first.Release();
  std::thread([&] {
    otherWait = WaitForSingleObject(second.hHandle, 0);
    if (otherWait == WAIT_OBJECT_0) second.Release();
  }).join();
  EXPECT_EQ(otherWait, WAIT_OBJECT_0);
}

TEST(Mutex, CreateTwiceClosesTheFirstHandle) {
  const std::wstring firstName = UniqueName(L"first");
  Mutex mutex;
  ASSERT_NE(mutex.Create(firstName), nullptr);
  HANDLE probe = OpenMutexW(SYNCHRONIZE, FALSE, firstName.c_str());
  ASSERT_NE(probe, nullptr);
  CloseHandle(probe);
  mutex.nWait = 5;
  ASSERT_NE(mutex.Create(L""), nullptr);  // unnamed
  EXPECT_EQ(mutex.sName, L"");
  EXPECT_EQ(mutex.nWait, INFINITE);
  // The first mutex had no other handle: it is gone.
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, firstName.c_str()), nullptr);
}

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
  ASSERT_TRUE(CloseHandle(mutex.hHandle));
  EXPECT_NO_THROW(mutex.Close());
  EXPECT_EQ(mutex.hHandle, nullptr);
}

TEST(Event, StaleHandleReportsAndKeepsTheHandle) {
  const std::wstring name = UniqueName(L"stale-event");
  Event event;
  HANDLE handle = event.Create(name);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_OBJECT_0);  // initially signalled
  EXPECT_EQ(WaitForSingleObject(handle, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // auto-reset
  ASSERT_TRUE(CloseHandle(handle));
  const std::wstring text = Thrown([&] { event.Close(); });
  EXPECT_EQ(text.rfind(L"Ошибка в методе \"void __cdecl Utils::Sync::Event::Close(void)\"!\r\nFile: "
                       L"\"utils/Utils.Synchronize.cpp\"\r\nLine: ",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find(L"\nLast Error: " + std::to_wstring(ERROR_INVALID_HANDLE) + L".\n"), std::wstring::npos) << text;
  const std::wstring tail = L"Объект синхроизации \"Событие\" с именем \"" + name + L"\" не закрыто.\n";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_EQ(event.hHandle, handle);
  event.hHandle = nullptr;
}

TEST(Event, CreateFailureKeepsTheNameAndNoHandle) {
  const std::wstring name = UniqueName(L"taken");
  Mutex mutex;
  ASSERT_NE(mutex.Create(name), nullptr);
  Event event;
  const std::wstring text = Thrown([&] { event.Create(name); });  // the name belongs to a mutex
  EXPECT_EQ(event.hHandle, nullptr);
  EXPECT_EQ(event.sName, name);
  EXPECT_NE(text.find(L"\nLast Error: " + std::to_wstring(ERROR_INVALID_HANDLE) + L".\n"), std::wstring::npos) << text;
  EXPECT_NE(text.find(L"Объект синхроизации \"Событие\" с именем \"" + name + L"\" не создано.\n"), std::wstring::npos);

  Mutex other;
  Event sameName;
  ASSERT_NE(sameName.Create(name + L"-event"), nullptr);
  const std::wstring mutexText = Thrown([&] { other.Create(name + L"-event"); });
  EXPECT_NE(mutexText.find(L"Объект синхроизации \"Мьютекс\" с именем \"" + name + L"-event\" не создан.\n"),
            std::wstring::npos)
      << mutexText;
}

}  // namespace
