// izq_ptr<T>: one counted reference to a component interface, released when
// the holder lets go of it.
#ifndef MEVRIN_IZQ_PTR_H
#define MEVRIN_IZQ_PTR_H

#include <utility>

#include "mevrin/izq_unknown.h"
#include "mevrin/zq_exception.h"

template <class T>
class izq_ptr {
 public:
  izq_ptr() = default;
  izq_ptr(const izq_ptr& other) : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  izq_ptr(izq_ptr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  izq_ptr& operator=(izq_ptr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~izq_ptr() { reset(); }

  // Takes over a reference the caller owns (as a creation or a query gives it).
  static izq_ptr adopt(T* owned) {
    izq_ptr holder;
    holder.p_ = owned;
    return holder;
  }

  // Asks `object` for the interface `iid`. Throws ZQException with
  // IZQ_E_NULL_OBJECT when `object` is null, else with the query's own
  // negative code when the object does not answer it.
  static izq_ptr query(IZqUnknown* object, const char* iid) {
    if (object == nullptr)
      throw ZQException(IZQ_E_NULL_OBJECT, std::string("no object to ask for ") + (iid ? iid : ""));
    void* found = nullptr;
    const int32_t code = object->QueryInterface(iid, &found);
    if (code < 0 || found == nullptr) {
      throw ZQException(code < 0 ? code : IZQ_E_NO_INTERFACE,
                        std::string("interface ") + (iid ? iid : "") + " not found");
    }
    return adopt(static_cast<T*>(found));
  }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  void reset() noexcept {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  // Gives the reference away without releasing it.
  T* detach() noexcept { return std::exchange(p_, nullptr); }

 private:
  T* p_ = nullptr;
};

#endif  // MEVRIN_IZQ_PTR_H
