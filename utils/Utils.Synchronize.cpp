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
  Keeper() {
    wake.Create(L"", FALSE, FALSE);
    answer.Create(L"", FALSE, FALSE);
  }
  void Leave() {
    if (--users == 0) delete this;
  }

  Event wake;                  // set by the owner: a request waits
  Event answer;                // set by the keeper: the request is done
  Request request = Request::End;
  std::wstring name;           // the mutex a Take request takes
  std::exception_ptr failure;  // what the last request threw
  HMODULE module = nullptr;    // the keeper's reference on the module
  std::atomic<int> users{2};
};

DWORD WINAPI KeptMutex::Keep(void* parameter) {
  Keeper* keeper = static_cast<Keeper*>(parameter);
  const HMODULE module = keeper->module;
  {
    Mutex mutex;
    bool held = false;
    for (;;) {
      WaitForSingleObject(keeper->wake.hHandle, INFINITE);
      const Request request = keeper->request;
      keeper->failure = nullptr;
      try {
        if (held) {
          held = false;
          mutex.Release();
          mutex.Close();
        }
        if (request == Request::Take) {
          mutex.Create(keeper->name);
          SetLastError(0);
          const DWORD wait = WaitForSingleObject(mutex.hHandle, mutex.nWait);
          if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED)
            SCRIVO_THROW(L"", L"Объект синхроизации \"Мьютекс\" с именем \"" + mutex.sName + L"\" не захвачен.", true);
          held = true;
        }
      } catch (...) {
        keeper->failure = std::current_exception();
      }
      if (request == Request::End) break;
      SetEvent(keeper->answer.hHandle);
    }
  }
  keeper->Leave();
  FreeLibraryAndExitThread(module, 0);
}

KeptMutex::~KeptMutex() {
  if (!pKeeper) return;
  pKeeper->request = Request::End;
  SetEvent(pKeeper->wake.hHandle);
  pKeeper->Leave();
}

void KeptMutex::Ask(Request request) {
  pKeeper->request = request;
  SetEvent(pKeeper->wake.hHandle);
  WaitForSingleObject(pKeeper->answer.hHandle, INFINITE);
  if (pKeeper->failure) std::rethrow_exception(pKeeper->failure);
}

void KeptMutex::Take(const std::wstring& name) {
  Release();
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
  pKeeper->name = name;
  Ask(Request::Take);
  bHeld = true;
}

void KeptMutex::Release() {
  if (!bHeld) return;
  bHeld = false;
  Ask(Request::Release);
}

}  // namespace Sync
}  // namespace Utils
