#pragma once
// Critical sections, scoped locks and named kernel mutexes and events.
#include <windows.h>

#include <string>

namespace Utils {
namespace Sync {

// Re-entrant in-process lock, spin count 1.
class CriticalSection {
 public:
  CriticalSection();  // Init(1); throws a report when the system refuses
  virtual ~CriticalSection();
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void Init(DWORD spinCount);
  void Enter();
  void Leave();

  CRITICAL_SECTION csSection;
};

// Scoped lock: enters in the constructor, leaves in the destructor unless pSync was cleared.
template <typename T>
class Lock {
 public:
  explicit Lock(T* sync) : pSync(sync) { pSync->Enter(); }
  explicit Lock(T& sync) : Lock(&sync) {}
  virtual ~Lock() {
    if (pSync) {
      pSync->Leave();
      pSync = nullptr;
    }
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  T* pSync;
};

// Named system mutex. The name goes to the system unchanged; empty means unnamed.
class Mutex {
 public:
  Mutex();
  virtual ~Mutex();  // Close; a failure is dropped
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  HANDLE Create(const std::wstring& name, BOOL initialOwner = FALSE, DWORD wait = INFINITE);
  void Close();          // a handle the system no longer knows is dropped silently
  void Release() const;  // gives up the calling thread's ownership

  DWORD nWait;
  HANDLE hHandle;
  std::wstring sName;
};

// Named system event (auto-reset, initially signalled by every caller).
class Event {
 public:
  Event();
  virtual ~Event();  // Close; a failure is dropped
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  HANDLE Create(const std::wstring& name, BOOL manualReset = FALSE, BOOL initialState = TRUE,
                DWORD wait = INFINITE);
  void Close();  // every failure to close is reported

  DWORD nWait;
  HANDLE hHandle;
  std::wstring sName;
};

}  // namespace Sync
}  // namespace Utils
