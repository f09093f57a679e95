#include "utils/Utils.Synchronize.h"

#include <atomic>
#include <exception>
#include <memory>

#include "utils/Utils.Error.h"

namespace Utils {
namespace Sync {

CriticalSection::CriticalSection() : csSection() { Init(1); }

CriticalSection::~CriticalSection() { DeleteCriticalSection(&csSection); }

void CriticalSection::Init(DWORD spinCount) {
  SetLastError(0);
  if (!InitializeCriticalSectionAndSpinCount(&csSection, spinCount))
    SCRIVO_THROW(L"", L"Неудачная инициализация критической секции.", true);
}

void CriticalSection::Enter() { EnterCriticalSection(&csSection); }

void CriticalSection::Leave() { LeaveCriticalSection(&csSection); }

Mutex::Mutex() : nWait(INFINITE), hHandle(nullptr) {}

Mutex::~Mutex() {
  try {
    Close();
  } catch (...) {
  }
}

HANDLE Mutex::Create(const std::wstring& name, BOOL initialOwner, DWORD wait) {
  Close();
  nWait = wait;
  hHandle = nullptr;
  sName = name;
  SetLastError(0);
  hHandle = CreateMutexW(nullptr, initialOwner, sName.empty() ? nullptr : sName.c_str());
  if (!hHandle)
    SCRIVO_THROW(L"", L"Объект синхроизации \"Мьютекс\" с именем \"" + sName + L"\" не создан.", true);
  return hHandle;
}

void Mutex::Close() {
  SetLastError(0);
  if (hHandle && !CloseHandle(hHandle) && GetLastError() != ERROR_INVALID_HANDLE)
    SCRIVO_THROW(L"", L"Объект синхроизации \"Мьютекс\" с именем \"" + sName + L"\" не закрыт.", true);
  hHandle = nullptr;
}

void Mutex::Release() const {
  SetLastError(0);
  if (hHandle && !ReleaseMutex(hHandle))
    SCRIVO_THROW(L"", L"Объект синхроизации \"Мьютекс\" с именем \"" + sName + L"\" не освобождён.", true);
}

void Mutex::Enter() {
  SetLastError(0);
  const DWORD wait = WaitForSingleObject(hHandle, nWait);
  if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED)
    SCRIVO_THROW(L"", L"Объект синхроизации \"Мьютекс\" с именем \"" + sName + L"\" не захвачен.", true);
  bAbandoned = wait == WAIT_ABANDONED;
}

Event::Event() : nWait(INFINITE), hHandle(nullptr) {}

Event::~Event() {
  try {
    Close();
  } catch (...) {
  }
}

HANDLE Event::Create(const std::wstring& name, BOOL manualReset, BOOL initialState, DWORD wait) {
  Close();
  nWait = wait;
  hHandle = nullptr;
  sName = name;
  SetLastError(0);
  hHandle = CreateEventW(nullptr, manualReset, initialState, sName.empty() ? nullptr : sName.c_str());
  if (!hHandle)
    SCRIVO_THROW(L"", L"Объект синхроизации \"Событие\" с именем \"" + sName + L"\" не создано.", true);
  return hHandle;
}

void Event::Close() {
  SetLastError(0);
  if (hHandle && !CloseHandle(hHandle))
    SCRIVO_THROW(L"", L"Объект синхроизации \"Событие\" с именем \"" + sName + L"\" не закрыто.", true);
  hHandle = nullptr;
}

namespace {
void WINAPI CloseThreadHandle(void* handle) { CloseHandle(handle); }
// Each thread's own handle, closed when the thread ends.
const FiberSlot threadHandles(&CloseThreadHandle);
}  // namespace

HANDLE ThisThread() {
  if (void* handle = threadHandles.Get()) return handle;
  HANDLE handle = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &handle, SYNCHRONIZE, FALSE, 0))
    return nullptr;
  if (!threadHandles.Set(handle)) {
    CloseHandle(handle);
    return nullptr;
  }
  return handle;
}

// What the owner and its keeper thread share; the last of the two to leave deletes it. A request goes
// through one slot: the caller fills it once the keeper has read the one before (`read` == `asked`),
// numbers it in `asked` and wakes the keeper; the keeper answers it under its number in `answered`.
struct KeptMutex::Keeper {
  Keeper() {
    wake.Create(L"", FALSE, FALSE);
    answer.Create(L"", FALSE, FALSE);
  }
  void Leave() {
    if (--users == 0) delete this;
  }

  Event wake;    // set by the owner: a request waits, or the owner ends
  Event answer;  // set by the keeper: request `answered` is done
  Request request = Request::Release;
  std::wstring name;        // the mutex a Take request takes
  HANDLE caller = nullptr;  // the thread that asked a Take (its ThisThread handle)
  std::atomic<unsigned> asked{0}, read{0}, answered{0};
  std::exception_ptr failure;  // what request `answered` threw
  std::atomic<bool> ending{false};
  HMODULE module = nullptr;  // the keeper's reference on the module
  std::atomic<int> users{2};
};

DWORD WINAPI KeptMutex::Keep(void* parameter) {
  Keeper* keeper = static_cast<Keeper*>(parameter);
  const HMODULE module = keeper->module;
  {
    Mutex mutex;
    bool held = false;
    // The handle stays open after a release: the next Take of the same name, the usual one, needs
    // no new one.
    const auto letGo = [&] {
      if (!held) return;
      held = false;
      mutex.Release();
    };
    WaitForSingleObject(keeper->wake.hHandle, INFINITE);
    while (!keeper->ending) {
      const unsigned number = keeper->asked.load(std::memory_order_acquire);
      if (number == keeper->read.load(std::memory_order_relaxed)) {  // woken with nothing new
        WaitForSingleObject(keeper->wake.hHandle, INFINITE);
        continue;
      }
      const Request request = keeper->request;
      const std::wstring name = keeper->name;
      const HANDLE caller = keeper->caller;
      keeper->read.store(number, std::memory_order_release);
      bool woken = false;  // the wait below took the wake of a later request (or of the end)
      keeper->failure = nullptr;
      try {
        letGo();
        if (request == Request::Take) {
          if (!mutex.hHandle || mutex.sName != name) mutex.Create(name);
          // Beside the mutex, and before it where both come at once: a later request (only a caller
          // that ended leaves its Take to another) and the caller's end. Either way this Take takes
          // nothing. (A caller ended once the mutex is taken leaves it to the next request.)
          const HANDLE waits[] = {keeper->wake.hHandle, caller ? caller : mutex.hHandle, mutex.hHandle};
          const DWORD count = caller ? 3 : 2, taken = count - 1;
          for (;;) {
            SetLastError(0);
            const DWORD wait = WaitForMultipleObjects(count, waits, FALSE, mutex.nWait);
            if (wait == WAIT_OBJECT_0 + taken || wait == WAIT_ABANDONED_0 + taken) {
              held = true;
            } else if (wait == WAIT_OBJECT_0) {
              if (!keeper->ending && keeper->asked.load(std::memory_order_acquire) == number) continue;
              woken = true;
              mutex.Close();
            } else if (wait == WAIT_OBJECT_0 + 1) {
              mutex.Close();
            } else {
              SCRIVO_THROW(L"", L"Объект синхроизации \"Мьютекс\" с именем \"" + mutex.sName + L"\" не захвачен.",
                           true);
            }
            break;
          }
        }
      } catch (...) {
        keeper->failure = std::current_exception();
      }
      keeper->answered.store(number, std::memory_order_release);
      if (woken)
        SetEvent(keeper->answer.hHandle);
      else
        SignalObjectAndWait(keeper->answer.hHandle, keeper->wake.hHandle, INFINITE, FALSE);
    }
    try {
      letGo();
    } catch (...) {
    }
  }
  keeper->Leave();
  FreeLibraryAndExitThread(module, 0);
}

KeptMutex::~KeptMutex() {
  if (!pKeeper) return;
  pKeeper->ending = true;
  SetEvent(pKeeper->wake.hHandle);
  pKeeper->Leave();
}

void KeptMutex::Ask(Request request, const std::wstring& name) {
  Keeper& keeper = *pKeeper;
  // A caller ended between numbering its request and the keeper's reading it: the keeper reads it
  // first (woken again, should that caller have ended before waking it).
  while (keeper.read.load(std::memory_order_acquire) != keeper.asked.load(std::memory_order_relaxed)) {
    SetEvent(keeper.wake.hHandle);
    Sleep(1);
  }
  keeper.request = request;
  keeper.name = name;
  keeper.caller = request == Request::Take ? ThisThread() : nullptr;
  const unsigned number = keeper.asked.load(std::memory_order_relaxed) + 1;
  keeper.asked.store(number, std::memory_order_release);
  SignalObjectAndWait(keeper.wake.hHandle, keeper.answer.hHandle, INFINITE, FALSE);
  while (keeper.answered.load(std::memory_order_acquire) != number)
    WaitForSingleObject(keeper.answer.hHandle, INFINITE);
  if (keeper.failure) std::rethrow_exception(keeper.failure);
}

void KeptMutex::Take(const std::wstring& name) {
  if (!pKeeper) {
    std::unique_ptr<Keeper> keeper(new Keeper);
    const std::wstring failed = L"Поток, удерживающий мьютекс \"" + name + L"\", не создан.";
    SetLastError(0);
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&KeptMutex::Keep)), &keeper->module))
      SCRIVO_THROW(L"", failed, true);
    SetLastError(0);
    HANDLE thread = CreateThread(nullptr, 0, &KeptMutex::Keep, keeper.get(), 0, nullptr);
    if (!thread) {
      const DWORD error = GetLastError();
      FreeLibrary(keeper->module);
      SetLastError(error);
      SCRIVO_THROW(L"", failed, true);
    }
    CloseHandle(thread);
    pKeeper = keeper.release();
  }
  // Held from the ask on: should this caller be ended in the wait, the next Release lets go what the
  // keeper may have taken. A mutex held before is let go by the keeper first.
  bHeld = true;
  try {
    Ask(Request::Take, name);
  } catch (...) {
    bHeld = false;
    throw;
  }
}

void KeptMutex::Release() {
  if (!bHeld) return;
  bHeld = false;
  Ask(Request::Release, L"");
}

}  // namespace Sync
}  // namespace Utils
