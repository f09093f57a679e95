/*
 * Supplies the lazily created process-wide lock and the reference counting of Base.
 * GlobalCriticalSection publishes a single lock through an atomic pointer, and AddRef and Release
 * change nRef only while holding it. Release deletes the object once the lock is gone. Equals and
 * Less exist only to throw a report.
 */
#include "utils/Utils.Smart.h"

#include <atomic>

#include "utils/Utils.Error.h"

namespace Utils {
namespace Smart {

namespace {
// Constant-initialised, so it exists before any static initialiser runs.
std::atomic<Sync::CriticalSection*> globalLock{nullptr};
}  // namespace

Sync::CriticalSection* GlobalCriticalSection() {
  Sync::CriticalSection* lock = globalLock.load(std::memory_order_acquire);
  if (lock) return lock;
  Sync::CriticalSection* fresh = new Sync::CriticalSection();
  Sync::CriticalSection* expected = nullptr;
  // When two threads race here, both allocate a lock, but the compare-exchange lets only one be
  // stored; the loser deletes its own and returns the winner's, which compare_exchange_strong
  // wrote into expected.
  if (globalLock.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) return fresh;
  delete fresh;  // another thread stored its lock first
  return expected;
}

// exchange clears the pointer before the delete, so the next GlobalCriticalSection call builds a
// fresh lock; deleting null does nothing.
void DeleteGlobalCriticalSection() { delete globalLock.exchange(nullptr, std::memory_order_acq_rel); }

Base::~Base() {}

bool Base::Equals(const Base*) const {
  SCRIVO_THROW(L"",
               L"Метод позволяет сравнивать объекты по условию \"равно\" внутри класса умного указателя.\r\n"
               L"Для использования этого метода необходимо определить его в своём коде.\r\n"
               L"Основной метод \"Utils::Smart::Base::Equals()\".\r\n"
               L"Тщательно проверьте этот метод, если он нужен.",
               false);
}

bool Base::Less(const Base*) const {
  SCRIVO_THROW(L"",
               L"Метод позволяет сравнивать объекты по условию \"меньше\" внутри класса умного указателя.\r\n"
               L"Для использования этого метода необходимо определить его в своём коде.\r\n"
               L"Основной метод \"Utils::Smart::Base::Less()\".\r\n"
               L"Тщательно проверьте этот метод, если он нужен.",
               false);
}

void Base::AddRef() {
  Sync::Lock<Sync::CriticalSection> lock(GlobalCriticalSection());
  ++nRef;
}

void Base::Release() {
  bool last;
  {
    Sync::Lock<Sync::CriticalSection> lock(GlobalCriticalSection());
    --nRef;
    // A negative count throws while inside the lock scope; unwinding releases the lock and nothing
    // is deleted.
    if (nRef < 0) SCRIVO_THROW(L"", L"Отрицательное значение счётчика указателей.", false);
    last = nRef == 0;
  }
  // The delete runs after the Lock has been destroyed, so the destructor never runs under the
  // global lock taken here.
  if (last) delete this;
}

}  // namespace Smart
}  // namespace Utils
