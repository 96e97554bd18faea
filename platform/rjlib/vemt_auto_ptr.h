// vemt_auto_ptr<T>: the 32-bit line's owning holder. Assigning into it (from
// another holder or a new object) deletes the object it held before.
#ifndef RJLIB_VEMT_AUTO_PTR_H
#define RJLIB_VEMT_AUTO_PTR_H

#include <memory>

template <class T>
class vemt_auto_ptr {
 public:
  vemt_auto_ptr() = default;
  explicit vemt_auto_ptr(T* owned) : p_(owned) {}
  vemt_auto_ptr(vemt_auto_ptr&&) noexcept = default;
  vemt_auto_ptr& operator=(vemt_auto_ptr&&) noexcept = default;

  T* get() const noexcept { return p_.get(); }
  T* operator->() const noexcept { return p_.get(); }
  T& operator*() const { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  void reset(T* owned = nullptr) { p_.reset(owned); }
  T* release() noexcept { return p_.release(); }

 private:
  std::unique_ptr<T> p_;
};

#endif  // RJLIB_VEMT_AUTO_PTR_H
