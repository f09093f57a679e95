#include "utils/Utils.Synchronize.h"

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

}  // namespace Sync
}  // namespace Utils
