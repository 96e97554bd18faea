// com::ComObject<Interfaces...>: the base for objects implemented here (the
// error object, the enterprise SDK stand-in, test doubles).
//
// It provides AddRef/Release over a thread-safe atomic count (the object
// deletes itself at zero) and QueryInterface over the listed interfaces:
// IUnknown, each listed interface, and IDispatch when a listed interface
// derives from it. An object that answers for further identifiers (for
// example a base interface of a listed one) overrides FindInterface.
//
// Objects are made with com::MakeComObject<T>(args...), which returns a
// CComPtr<T> holding the first reference. Each live ComObject is counted in
// com_test::LiveObjectCount().
#ifndef COM_OBJECT_H
#define COM_OBJECT_H

#include <atomic>
#include <type_traits>
#include <utility>

#include "com/comptr.h"
#include "com/hresult.h"
#include "com/unknown.h"

namespace com {

namespace detail {
void CountObjectCreated() noexcept;
void CountObjectDestroyed() noexcept;
}  // namespace detail

template <class First, class... Rest>
class ComObject : public First, public Rest... {
 public:
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    void* found = Find(riid);
    if (found == nullptr) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    *out = found;
    return S_OK;
  }
  ULONG AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release() override {
    const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() noexcept { detail::CountObjectCreated(); }
  virtual ~ComObject() { detail::CountObjectDestroyed(); }

  // Further interfaces this object answers for; null when none.
  virtual void* FindInterface(REFIID /*riid*/) { return nullptr; }

  IUnknown* UnknownOf() noexcept { return static_cast<IUnknown*>(static_cast<First*>(this)); }

 private:
  template <class I>
  void* Match(REFIID riid) noexcept {
    if (riid == I::iid) return static_cast<I*>(this);
    if constexpr (std::is_base_of_v<IDispatch, I>) {
      if (riid == IDispatch::iid) return static_cast<IDispatch*>(static_cast<I*>(this));
    }
    return nullptr;
  }
  void* Find(REFIID riid) {
    if (riid == IUnknown::iid) return UnknownOf();
    void* found = Match<First>(riid);
    ((found = found != nullptr ? found : Match<Rest>(riid)), ...);
    return found != nullptr ? found : FindInterface(riid);
  }

  std::atomic<ULONG> refs_{0};
};

// Makes a T (a ComObject) and returns the pointer holding its first reference.
template <class T, class... Args>
CComPtr<T> MakeComObject(Args&&... args) {
  return CComPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace com

#endif  // COM_OBJECT_H
