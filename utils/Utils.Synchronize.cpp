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

// What the owner and its keeper thread share; the last of the two to leave deletes it.
struct KeptMutex::Keeper {
  explicit Keeper(const std::wstring& mutexName) : name(mutexName) {
    answer.Create(L"", FALSE, FALSE);
    release.Create(L"", TRUE, FALSE);
  }
  void Leave() {
    if (--users == 0) delete this;
  }

  const std::wstring name;
  Event answer;                // set once the mutex is taken (or cannot be), and again once it is released
  Event release;               // set by the owner: let the mutex go
  std::exception_ptr failure;  // what the step before the last answer threw
  HMODULE module = nullptr;    // the keeper's reference on the module
  std::atomic<int> users{2};
};

DWORD WINAPI KeptMutex::Keep(void* parameter) {
  Keeper* keeper = static_cast<Keeper*>(parameter);
  const HMODULE module = keeper->module;
  {
    Mutex mutex;
    bool held = false;
    try {
      mutex.Create(keeper->name);
      SetLastError(0);
      const DWORD wait = WaitForSingleObject(mutex.hHandle, mutex.nWait);
      if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED)
        SCRIVO_THROW(L"", L"Объект синхроизации \"Мьютекс\" с именем \"" + mutex.sName + L"\" не захвачен.", true);
      held = true;
    } catch (...) {
      keeper->failure = std::current_exception();
    }
    SetEvent(keeper->answer.hHandle);
    if (held) {
      WaitForSingleObject(keeper->release.hHandle, INFINITE);
      try {
        mutex.Release();
      } catch (...) {
        keeper->failure = std::current_exception();
      }
      SetEvent(keeper->answer.hHandle);
    }
  }
  keeper->Leave();
  FreeLibraryAndExitThread(module, 0);
}

KeptMutex::~KeptMutex() {
  if (!pKeeper) return;
  SetEvent(pKeeper->release.hHandle);
  pKeeper->Leave();
}

void KeptMutex::Take(const std::wstring& name) {
  Release();
  std::unique_ptr<Keeper> keeper(new Keeper(name));
  const std::wstring failed = L"Поток, удерживающий мьютекс \"" + name + L"\", не создан.";
  SetLastError(0);
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&KeptMutex::Keep)), &keeper->module))
    SCRIVO_THROW(L"", failed, true);
  SetLastError(0);
  HANDLE thread = CreateThread(nullptr, 64 * 1024, &KeptMutex::Keep, keeper.get(), STACK_SIZE_PARAM_IS_A_RESERVATION,
                               nullptr);
  if (!thread) {
    const DWORD error = GetLastError();
    FreeLibrary(keeper->module);
    SetLastError(error);
    SCRIVO_THROW(L"", failed, true);
  }
  CloseHandle(thread);
  Keeper* started = keeper.release();
  WaitForSingleObject(started->answer.hHandle, INFINITE);
  const std::exception_ptr failure = started->failure;
  if (failure) {
    started->Leave();
    std::rethrow_exception(failure);
  }
  pKeeper = started;
}

void KeptMutex::Release() {
  Keeper* keeper = pKeeper;
  if (!keeper) return;
  pKeeper = nullptr;
  SetEvent(keeper->release.hHandle);
  WaitForSingleObject(keeper->answer.hHandle, INFINITE);
  const std::exception_ptr failure = keeper->failure;
  keeper->Leave();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace Sync
}  // namespace Utils
