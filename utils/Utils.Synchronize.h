#pragma once
// Critical sections, scoped locks, named kernel mutexes and events, and a named mutex kept for its owner.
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

  // As a scoped lock (Lock<Mutex>): Enter waits nWait for the mutex and throws a report when it is
  // not taken. A thread that ended holding it leaves it to the next: bAbandoned tells that taker so.
  void Enter();
  void Leave() noexcept { ReleaseMutex(hHandle); }
  bool bAbandoned = false;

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

// A fiber-local slot: each thread's own pointer, handed to `free` when the thread ends and, for every
// thread that set one, when the slot is freed with its owner. (A C++ thread_local is no fit: with
// mingw-w64 its destructor may run after its storage has been freed.)
class FiberSlot {
 public:
  explicit FiberSlot(PFLS_CALLBACK_FUNCTION free) : index_(FlsAlloc(free)) {}
  ~FiberSlot() {
    if (index_ != FLS_OUT_OF_INDEXES) FlsFree(index_);
  }
  FiberSlot(const FiberSlot&) = delete;
  FiberSlot& operator=(const FiberSlot&) = delete;

  void* Get() const { return index_ != FLS_OUT_OF_INDEXES ? FlsGetValue(index_) : nullptr; }
  bool Set(void* value) const { return index_ != FLS_OUT_OF_INDEXES && FlsSetValue(index_, value); }

 private:
  const DWORD index_;
};

// The calling thread's own handle, made at its first call and closed when the thread ends. A thread
// ended from outside leaves it open: whoever waits on it sees the thread's end.
HANDLE ThisThread();

// A named mutex that a thread of the library takes and keeps on the owner's behalf, so that any thread
// may let it go; one caller at a time. The keeper thread starts at the first Take and serves every
// later one; it holds a reference on the module whose code it runs, so the module stays loaded while
// the keeper lives, and it ends through FreeLibraryAndExitThread once the owner is destroyed.
// A caller may be ended in any call: each answer belongs to the request it answers, and a Take whose
// caller has ended takes nothing, or lets go what it took.
class KeptMutex {
 public:
  KeptMutex() = default;
  ~KeptMutex();  // asks the keeper to let go and end, without waiting for it: fit for the loader lock
  KeptMutex(const KeptMutex&) = delete;
  KeptMutex& operator=(const KeptMutex&) = delete;

  // Opens or creates the mutex `name` and waits for it as Mutex does; returns once it is held. Throws
  // Mutex's reports, and then holds nothing. A mutex held before is released first.
  void Take(const std::wstring& name);
  // Returns once the held mutex, if any, is released (its handle is kept for the next Take of that
  // name, and closed by a Take of another or by the end).
  void Release();
  // Whether a Take was asked and not let go since: the keeper may hold the mutex.
  bool Held() const { return bHeld; }

 private:
  struct Keeper;
  enum class Request { Take, Release };
  static DWORD WINAPI Keep(void* keeper);  // the keeper thread
  // Hands the request to the keeper and returns once it is done; rethrows what it threw.
  void Ask(Request request, const std::wstring& name);

  Keeper* pKeeper = nullptr;
  bool bHeld = false;
};

}  // namespace Sync
}  // namespace Utils
