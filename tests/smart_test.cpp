// Counted objects, singleton pointers and the global smart-pointer lock.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/Reports.h"
#include "utils/Utils.Smart.h"

using TestSupport::Thrown;
using Utils::Smart::Base;
using Utils::Smart::Pointer;

namespace {

// Atomic because the sixteen-thread test increments built from constructors that run at the same
// time. Comparing built with destroyed shows whether one object was made and freed, or several.
struct Counters {
  std::atomic<int> built{0};
  std::atomic<int> destroyed{0};
};

// Each test uses its own class, so each has its own process-wide instance.
template <int Tag>
struct Widget : virtual Base {
  // Every Widget<Tag> instantiation has its own static Counters, so a count in one test never
  // mixes with another's.
  static Counters counters;
  Widget() {
    Sleep(Tag == 1 ? 30 : 0);  // widens the window in which racing threads meet
    ++counters.built;
  }
  // Counts only constructions that completed, because a constructor that throws runs no destructor
  // for its class.
  ~Widget() override { ++counters.destroyed; }
};
// Each Tag used below instantiates this definition once, and its atomics start at zero.
template <int Tag>
Counters Widget<Tag>::counters;

// Counted through two bases, one Base part.
struct Left : virtual Base {};
// Both reaches Base through Left and through Right, and the inheritance is virtual, so a Both
// object holds a single Base part and a single nRef.
struct Right : virtual Base {};
struct Both : Left, Right {};

// Instance hands out the process-wide object: a, b and pInstance each hold a reference, which
// gives nRef 3, and only one Widget<0> is built.
TEST(Smart, TwoInstancesShareOneObject) {
  using W = Widget<0>;
  {
    Pointer<W> a = Pointer<W>::Instance();
    Pointer<W> b = Pointer<W>::Instance();
    ASSERT_NE(a.pObject, nullptr);
    EXPECT_EQ(a.pObject, b.pObject);
    EXPECT_EQ(a.pObject->nRef, 3);  // one for pInstance
    EXPECT_EQ(W::counters.built, 1);
  }
  // Once a and b leave the scope, pInstance alone keeps the object alive with one reference.
  EXPECT_EQ(Pointer<W>::pInstance.pObject->nRef, 1);
  // Emptying the instance drops that last reference, so the object is deleted here and destroyed
  // becomes 1.
  Pointer<W>::SetInstance(nullptr);
  EXPECT_EQ(Pointer<W>::pInstance.pObject, nullptr);
  EXPECT_EQ(W::counters.destroyed, 1);
}

// Sixteen threads call Instance at once while Widget<1> sleeps in its constructor. Exactly one
// construction must win, and every thread must receive that object.
TEST(Smart, SixteenThreadsBuildOneObject) {
  using W = Widget<1>;
  // ready and go form a start barrier: the main thread waits until all sixteen threads are
  // spinning, then releases them together.
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  // Each thread writes only its own slot, so the vector needs no lock.
  std::vector<W*> seen(16, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i)
    threads.emplace_back([&, i] {
      ++ready;
      while (!go) std::this_thread::yield();
      Pointer<W> p = Pointer<W>::Instance();
      seen[i] = p.pObject;
    });
  while (ready < 16) std::this_thread::yield();
  go = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(W::counters.built, 1);
  // A set of size 1 shows that all sixteen threads saw the same address.
  EXPECT_EQ(std::set<W*>(seen.begin(), seen.end()).size(), 1u);
  EXPECT_EQ(seen[0], Pointer<W>::pInstance.pObject);
  EXPECT_EQ(Pointer<W>::pInstance.pObject->nRef, 1);
  Pointer<W>::SetInstance(nullptr);
  EXPECT_EQ(W::counters.destroyed, 1);
}

// attempts counts every construction attempt, including the one that throws. destroyed counts only
// destructors of objects that were fully built.
struct Flaky : virtual Base {
  static int attempts;
  static int destroyed;
  Flaky() {
    // The post-increment makes only the first attempt throw; the second and later attempts
    // succeed.
    if (attempts++ == 0) throw std::wstring(L"first construction fails");
  }
  ~Flaky() override { ++destroyed; }
};
int Flaky::attempts = 0;
int Flaky::destroyed = 0;

// A constructor that throws must leave pInstance empty and release the global lock, so a later
// Instance call can build the object again.
TEST(Smart, FailedConstructorLeavesTheInstanceEmptyAndTheNextCallBuilds) {
  EXPECT_THROW(Pointer<Flaky>::Instance(), std::wstring);
  EXPECT_EQ(Pointer<Flaky>::pInstance.pObject, nullptr);
  // The lock was left: another thread can take it.
  std::thread([] {
    // This runs on another thread because a critical section can be re-entered by the thread that
    // owns it. If the failed call had kept the lock, this Lock would block and the join would
    // never return.
    Utils::Sync::Lock<Utils::Sync::CriticalSection> lock(Utils::Smart::GlobalCriticalSection());
  }).join();
  Pointer<Flaky> p = Pointer<Flaky>::Instance();
  ASSERT_NE(p.pObject, nullptr);
  EXPECT_EQ(Flaky::attempts, 2);
  // pInstance holds one reference and p holds the other.
  EXPECT_EQ(p.pObject->nRef, 2);
  Pointer<Flaky>::SetInstance(nullptr);
  // The object is deleted when p goes out of scope at the end of the test.
  EXPECT_EQ(Flaky::destroyed, 0);  // p still holds it
}

// SetInstance with the object already installed must return pInstance itself and leave the count
// unchanged, so the object is not deleted.
TEST(Smart, SetInstanceWithTheSameObjectKeepsItAlive) {
  using W = Widget<2>;
  Pointer<W> p = Pointer<W>::Instance();
  W* object = p.pObject;
  EXPECT_EQ(object->nRef, 2);
  Pointer<W>& instance = Pointer<W>::SetInstance(object);
  EXPECT_EQ(&instance, &Pointer<W>::pInstance);
  EXPECT_EQ(object->nRef, 2);
  EXPECT_EQ(W::counters.destroyed, 0);
  // Emptying the instance while p holds the object does not delete it; dropping p does.
  Pointer<W>::SetInstance(nullptr);
  EXPECT_EQ(W::counters.destroyed, 0);
  EXPECT_EQ(object->nRef, 1);
  // The instance is empty by now, so the temporary is null. Assigning it releases p's reference,
  // the last one, and the object is deleted at this line rather than at the end of the scope.
  p = Pointer<W>();  // an empty pointer: no instance any more
  EXPECT_EQ(p.pObject, nullptr);
  EXPECT_EQ(W::counters.destroyed, 1);
}

// Trace of nRef: a makes 2 (with pInstance), the copy makes 3, the move keeps 3, the
// default-constructed pointer makes 4, copy-assigning keeps 4, and move-assigning drops to 3.
TEST(Smart, CopyAndMoveCountCorrectly) {
  using W = Widget<3>;
  {
    Pointer<W> a = Pointer<W>::Instance();
    W* object = a.pObject;
    Pointer<W> copy(a);
    EXPECT_EQ(object->nRef, 3);
    Pointer<W> moved(std::move(copy));
    EXPECT_EQ(copy.pObject, nullptr);
    EXPECT_EQ(moved.pObject, object);
    EXPECT_EQ(object->nRef, 3);
    Pointer<W> assigned;
    EXPECT_EQ(assigned.pObject, object);  // the default constructor attaches to the instance
    EXPECT_EQ(object->nRef, 4);
    // assigned already points at the object, so copying moved into it leaves the count at 4.
    assigned = moved;
    EXPECT_EQ(object->nRef, 4);
    // assigned gives up its own reference and takes over moved's, so the count falls by one and
    // moved is emptied.
    assigned = std::move(moved);
    EXPECT_EQ(object->nRef, 3);
    EXPECT_EQ(moved.pObject, nullptr);
  }
  EXPECT_EQ(Pointer<W>::pInstance.pObject->nRef, 1);
  Pointer<W>::SetInstance(nullptr);
  EXPECT_EQ(W::counters.destroyed, 1);
}

// A new Both starts with nRef 0. Calling AddRef through either base raises the same counter, and
// the Release that brings it back to 0 deletes the object.
TEST(Smart, OneBasePartForTwoCountedBases) {
  Both* object = new Both();
  static_cast<Left*>(object)->AddRef();
  static_cast<Right*>(object)->AddRef();
  EXPECT_EQ(static_cast<Base*>(object)->nRef, 2);
  static_cast<Left*>(object)->Release();
  static_cast<Right*>(object)->Release();  // deletes
}

// Release on a stack object whose count is 0 drops it to -1 and throws a report. It must not
// delete an object it never owned.
TEST(Smart, ReleaseBelowZeroReportsAndDeletesNothing) {
  using W = Widget<4>;
  W object;
  // Thrown runs the lambda and returns the wide-string text it threw.
  const std::wstring text = Thrown([&] { object.Release(); });
  EXPECT_EQ(object.nRef, -1);
  EXPECT_EQ(W::counters.destroyed, 0);
  const std::wstring head = L"Ошибка в методе \"void __cdecl Utils::Smart::Base::Release(void)\"!\r\nFile: "
                            L"\"utils/Utils.Smart.cpp\"\r\nLine: ";
  EXPECT_TRUE(TestSupport::StartsWith(text, head)) << text;
  const std::wstring tail = L"\r\n\nОтрицательное значение счётчика указателей.\n";
  // The line number between head and tail varies, so only the two ends are compared, and the text
  // must be longer than the tail.
  ASSERT_GT(text.size(), tail.size());
  EXPECT_TRUE(TestSupport::EndsWith(text, tail)) << text;
  // The lock was left as the failure passed.
  std::thread([] {
    Utils::Sync::Lock<Utils::Sync::CriticalSection> lock(Utils::Smart::GlobalCriticalSection());
  }).join();
  // Puts the count back to 0 before the stack object is destroyed at the end of the test.
  object.nRef = 0;
}

// Base's own Equals and Less both throw. The table checks that each report names its method and
// the comparison it stands for.
TEST(Smart, EqualsAndLessFailWithTheirTexts) {
  Widget<5> a, b;
  struct Row {
    bool equals;
    std::wstring name, condition;
  };
  for (const Row& row : {Row{true, L"Equals", L"равно"}, Row{false, L"Less", L"меньше"}}) {
    // Both calls return bool, so the conditional expression compiles. The result is discarded
    // because only the throw is tested.
    const std::wstring text = Thrown([&] { row.equals ? a.Equals(&b) : a.Less(&b); });
    const std::wstring head = L"Ошибка в методе \"bool __cdecl Utils::Smart::Base::" + row.name +
                              L"(const Utils::Smart::Base*) const\"!\r\nFile: \"utils/Utils.Smart.cpp\"\r\nLine: ";
    EXPECT_TRUE(TestSupport::StartsWith(text, head)) << text;
    const std::wstring message =
        L"\nМетод позволяет сравнивать объекты по условию \"" + row.condition +
        L"\" внутри класса умного указателя.\r\nДля использования этого метода необходимо определить его в своём "
        L"коде.\r\nОсновной метод \"Utils::Smart::Base::" +
        row.name + L"()\".\r\nТщательно проверьте этот метод, если он нужен.\n";
    // The line number varies, so only the start and the end of the text are compared.
    ASSERT_GT(text.size(), message.size());
    EXPECT_TRUE(TestSupport::EndsWith(text, message)) << text;
  }
}

// Widget<6> has no instance, so the default constructor has nothing to attach to, and its
// destructor has nothing to release.
TEST(Smart, EmptyPointerReleasesNothing) {
  Pointer<Widget<6>> empty;
  EXPECT_EQ(empty.pObject, nullptr);
}

// Whether another thread could take the global smart-pointer lock at this moment.
bool GlobalLockIsFree() {
  bool free = false;
  std::thread([&free] {
    Utils::Sync::CriticalSection* lock = Utils::Smart::GlobalCriticalSection();
    // The probe takes the section only for a moment, so it never holds the lock the caller is
    // about to use.
    free = TryEnterCriticalSection(&lock->csSection) != FALSE;
    if (free) LeaveCriticalSection(&lock->csSection);
  }).join();
  return free;
}

// Notes, when deleted, whether the global lock was free: a destructor that waits for a thread which
// needs that lock would deadlock if the object were deleted inside it.
struct Watched : virtual Base {
  static int deleted, deletedUnderLock;
  ~Watched() override {
    ++deleted;
    if (!GlobalLockIsFree()) ++deletedUnderLock;
  }
};
int Watched::deleted = 0, Watched::deletedUnderLock = 0;

// Each row drops the last reference in a different way. In every row the deletion must happen
// after the global lock has been left.
TEST(Smart, ObjectsAreDeletedAfterTheGlobalLockIsLeft) {
  using P = Pointer<Watched>;
  struct Row {
    const char* name;
    int deletes;
    std::function<void()> drop;  // takes references and drops the last ones
  };
  const Row rows[] = {
      {"the last Release", 1,
       [] {
         Watched* w = new Watched();
         w->AddRef();
         w->Release();
       }},
      {"SetInstance emptying the instance", 1,
       [] {
         // The temporary returned by Instance is released at the end of the statement, so
         // pInstance is left as the only holder.
         P::Instance();
         P::SetInstance(nullptr);
       }},
      {"SetInstance replacing the instance", 2,
       [] {
         // Replacing the instance deletes the first object, and emptying it deletes the second,
         // which is why this row expects two deletions.
         P::Instance();
         P::SetInstance(new Watched());
         P::SetInstance(nullptr);
       }},
      {"a pointer's destructor", 1,
       [] {
         // Emptying the instance leaves p as the last holder, so the deletion happens in p's
         // destructor when the lambda returns.
         P p = P::Instance();
         P::SetInstance(nullptr);
       }},
      {"an assignment over the last pointer", 1,
       [] {
         P p = P::Instance();
         P::SetInstance(nullptr);
         // The assignment itself must delete the object, which the following line checks before
         // the lambda ends.
         p = P();
         EXPECT_EQ(Watched::deleted, 1);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The counters are reset so that every row is judged on its own deletions.
    Watched::deleted = Watched::deletedUnderLock = 0;
    row.drop();
    EXPECT_EQ(Watched::deleted, row.deletes);
    EXPECT_EQ(Watched::deletedUnderLock, 0);
    // Every row leaves the instance empty, so the next row's Instance call builds a fresh object.
    EXPECT_EQ(P::pInstance.pObject, nullptr);
  }
}

// Every round deletes the global lock, and sixteen threads then ask for it at the same moment.
// They must all get one object, and three rounds show that deletion is followed by a working
// re-creation.
TEST(GlobalLock, ThreadsThatComeFirstGetOneLockAndItIsCreatedAgainAfterDeletion) {
  for (int round = 0; round < 3; ++round) {
    Utils::Smart::DeleteGlobalCriticalSection();
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<Utils::Sync::CriticalSection*> seen(16, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i)
      threads.emplace_back([&, i] {
        ++ready;
        while (!go) std::this_thread::yield();
        seen[i] = Utils::Smart::GlobalCriticalSection();
      });
    while (ready < 16) std::this_thread::yield();
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<Utils::Sync::CriticalSection*>(seen.begin(), seen.end()).size(), 1u);
    // A later call from the main thread returns the same lock the racing threads received.
    EXPECT_EQ(seen[0], Utils::Smart::GlobalCriticalSection());
  }
}

}  // namespace
