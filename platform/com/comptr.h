// CComPtr<T>: owns one reference to a COM object.
//
// Copying adds a reference, moving hands it over, destruction (or Release())
// drops it. `&ptr` gives the T** an out parameter writes: it first drops what
// the pointer held, so filling a non-empty pointer cannot leak. Attach takes a
// reference over without adding one; Detach hands it to the caller.
// CComQIPtr<T> additionally asks any interface pointer for T.
#ifndef COM_COMPTR_H
#define COM_COMPTR_H

#include <cstddef>
#include <memory>
#include <type_traits>

#include "com/class_registry.h"
#include "com/hresult.h"
#include "com/unknown.h"

template <class T>
class CComPtr {
 public:
  CComPtr() noexcept = default;
  CComPtr(std::nullptr_t) noexcept {}  // NOLINT: implicit like a raw pointer
  CComPtr(T* raw) noexcept : p(raw) {  // NOLINT: implicit like a raw pointer
    if (p != nullptr) p->AddRef();
  }
  CComPtr(const CComPtr& other) noexcept : CComPtr(other.p) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  CComPtr(const CComPtr<U>& other) noexcept : CComPtr(static_cast<T*>(other.p)) {}  // NOLINT
  CComPtr(CComPtr&& other) noexcept : p(other.p) { other.p = nullptr; }
  ~CComPtr() { Release(); }

  CComPtr& operator=(T* raw) noexcept {
    if (raw != nullptr) raw->AddRef();
    Attach(raw);
    return *this;
  }
  CComPtr& operator=(std::nullptr_t) noexcept {
    Release();
    return *this;
  }
  CComPtr& operator=(const CComPtr& other) noexcept { return *this = other.p; }
  CComPtr& operator=(CComPtr&& other) noexcept {
    if (this != std::addressof(other)) Attach(other.Detach());
    return *this;
  }

  operator T*() const noexcept { return p; }  // NOLINT: implicit like the platform's
  T& operator*() const noexcept { return *p; }
  T* operator->() const noexcept { return p; }
  T** operator&() noexcept {  // NOLINT: out-parameter form
    Release();
    return &p;
  }

  // Drops the reference held (if any); the pointer becomes null.
  void Release() noexcept {
    T* old = p;
    p = nullptr;
    if (old != nullptr) old->Release();
  }
  // Takes `raw`'s reference over (no AddRef), dropping the old one.
  void Attach(T* raw) noexcept {
    T* old = p;
    p = raw;
    if (old != nullptr) old->Release();
  }
  // Hands the reference to the caller; the pointer becomes null.
  T* Detach() noexcept {
    T* held = p;
    p = nullptr;
    return held;
  }
  // *out := a new reference to the object (null when empty).
  HRESULT CopyTo(T** out) const noexcept {
    if (out == nullptr) return E_POINTER;
    *out = p;
    if (p != nullptr) p->AddRef();
    return S_OK;
  }
  // Asks the object for Q (E_POINTER when empty); `out` gets one reference.
  template <class Q>
  HRESULT QueryInterface(Q** out) const noexcept {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (p == nullptr) return E_POINTER;
    return p->QueryInterface(Q::iid, reinterpret_cast<void**>(out));
  }
  // Creates an instance of a registered class (CoCreateInstance) into this pointer.
  HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) noexcept {
    return ::CoCreateInstance(clsid, outer, context, T::iid, reinterpret_cast<void**>(&*this));
  }

  T* p = nullptr;
};

template <class T>
class CComQIPtr : public CComPtr<T> {
 public:
  CComQIPtr() noexcept = default;
  CComQIPtr(std::nullptr_t) noexcept {}  // NOLINT
  // From a T (or derived) pointer: adds a reference. From any other interface:
  // QueryInterface for T, null when the object does not have it.
  template <class U>
  CComQIPtr(U* other) noexcept {  // NOLINT: implicit like the platform's
    Assign(other);
  }
  template <class U>
  CComQIPtr(const CComPtr<U>& other) noexcept {  // NOLINT
    Assign(other.p);
  }
  CComQIPtr(const CComQIPtr& other) noexcept : CComPtr<T>(other) {}
  CComQIPtr(CComQIPtr&& other) noexcept : CComPtr<T>(static_cast<CComPtr<T>&&>(other)) {}
  CComQIPtr& operator=(const CComQIPtr& other) noexcept {
    CComPtr<T>::operator=(other);
    return *this;
  }
  CComQIPtr& operator=(CComQIPtr&& other) noexcept {
    CComPtr<T>::operator=(static_cast<CComPtr<T>&&>(other));
    return *this;
  }
  template <class U>
  CComQIPtr& operator=(U* other) noexcept {
    Assign(other);
    return *this;
  }

 private:
  template <class U>
  void Assign(U* other) noexcept {
    if constexpr (std::is_convertible_v<U*, T*>) {
      CComPtr<T>::operator=(static_cast<T*>(other));
    } else {
      T* found = nullptr;
      if (other != nullptr) other->QueryInterface(T::iid, reinterpret_cast<void**>(&found));
      this->Attach(found);
    }
  }
};

#endif  // COM_COMPTR_H
