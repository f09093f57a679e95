#pragma once
// Counted objects and process-wide singleton pointers.
//
// A counted class derives virtually from Utils::Smart::Base. Process-wide objects are reached with
//   Utils::Smart::Pointer<T> doc = Utils::Smart::Pointer<T>::Instance();
//   doc.pObject->Operation();
// Every count and every pInstance is guarded by one re-entrant global lock.
#include <cstdint>

#include "utils/Utils.Synchronize.h"

namespace Utils {
namespace Smart {

// The global smart-pointer lock, created on first use (race-free) and again after
// DeleteGlobalCriticalSection.
Sync::CriticalSection* GlobalCriticalSection();
// Process detach: deletes the global lock and clears it.
void DeleteGlobalCriticalSection();

class Base {
 public:
  Base() : nRef(0) {}
  Base(const Base&) : nRef(0) {}
  Base& operator=(const Base&) { return *this; }
  virtual ~Base();

  // Not defined by any class: both fail with an explanatory report.
  virtual bool Equals(const Base* other) const;
  virtual bool Less(const Base* other) const;

  void AddRef();
  // Drops one reference; the last one deletes the object after the lock has been left.
  // A count below zero throws a report and deletes nothing.
  void Release();

  std::int32_t nRef;
};

template <typename T>
class Pointer {
 public:
  // Attaches to the process-wide object, if there is one.
  Pointer() : pObject(nullptr) {
    Sync::Lock<Sync::CriticalSection> lock(GlobalCriticalSection());
    if (pInstance.pObject) {
      static_cast<Base*>(pInstance.pObject)->AddRef();
      pObject = pInstance.pObject;
    }
  }
  Pointer(const Pointer& other) : pObject(nullptr) {
    Sync::Lock<Sync::CriticalSection> lock(GlobalCriticalSection());
    if (other.pObject) {
      static_cast<Base*>(other.pObject)->AddRef();
      pObject = other.pObject;
    }
  }
  Pointer(Pointer&& other) noexcept : pObject(other.pObject) { other.pObject = nullptr; }
  Pointer& operator=(Pointer other) {
    T* old;
    {
      Sync::Lock<Sync::CriticalSection> lock(GlobalCriticalSection());
      old = pObject;
      pObject = other.pObject;
      other.pObject = old;
    }
    return *this;  // `other` releases the old object
  }
  // Drops the held reference; a failing release is dropped (destructors never throw).
  virtual ~Pointer() {
    try {
      T* held;
      {
        Sync::Lock<Sync::CriticalSection> lock(GlobalCriticalSection());
        held = pObject;
        pObject = nullptr;
      }
      if (held) static_cast<Base*>(held)->Release();
    } catch (...) {
    }
  }

  // The process-wide object, created on first use. Never empty.
  static Pointer Instance() {
    Sync::Lock<Sync::CriticalSection> lock(GlobalCriticalSection());
    if (!pInstance.pObject) SetInstance(new T());
    return Pointer();
  }

  // Makes `object` the process-wide object (null empties it) and releases the former one.
  static Pointer& SetInstance(T* object) {
    T* old;
    {
      Sync::Lock<Sync::CriticalSection> lock(GlobalCriticalSection());
      old = pInstance.pObject;
      pInstance.pObject = nullptr;
      if (object) {
        static_cast<Base*>(object)->AddRef();
        pInstance.pObject = object;
      }
    }
    if (old) static_cast<Base*>(old)->Release();
    return pInstance;
  }

  T* pObject;
  static Pointer pInstance;
};

template <typename T>
Pointer<T> Pointer<T>::pInstance;

}  // namespace Smart
}  // namespace Utils
