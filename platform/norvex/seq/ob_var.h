// OBVar<T>: the mapping's owning holder (`_var`) of a record or sequence on the
// heap. Copies are deep; assigning a raw pointer takes it over and deletes the
// previous value.
#ifndef NORVEX_SEQ_OB_VAR_H
#define NORVEX_SEQ_OB_VAR_H

template <class T>
class OBVar {
 public:
  OBVar() noexcept : ptr_(nullptr) {}
  OBVar(T* adopted) noexcept : ptr_(adopted) {}  // NOLINT: mapping form
  OBVar(const OBVar& other) : ptr_(other.ptr_ != nullptr ? new T(*other.ptr_) : nullptr) {}
  OBVar(OBVar&& other) noexcept : ptr_(other.ptr_) { other.ptr_ = nullptr; }
  ~OBVar() { delete ptr_; }

  OBVar& operator=(T* adopted) {
    if (adopted != ptr_) {
      delete ptr_;
      ptr_ = adopted;
    }
    return *this;
  }
  OBVar& operator=(const OBVar& other) {
    if (this != &other) {
      T* copy = other.ptr_ != nullptr ? new T(*other.ptr_) : nullptr;
      delete ptr_;
      ptr_ = copy;
    }
    return *this;
  }
  OBVar& operator=(OBVar&& other) noexcept {
    if (this != &other) {
      delete ptr_;
      ptr_ = other.ptr_;
      other.ptr_ = nullptr;
    }
    return *this;
  }

  T* operator->() const noexcept { return ptr_; }
  T& operator*() const noexcept { return *ptr_; }
  const T& in() const noexcept { return *ptr_; }
  T& inout() noexcept { return *ptr_; }
  // Deletes the held value and hands out the slot for a callee to fill.
  T*& out() noexcept {
    delete ptr_;
    ptr_ = nullptr;
    return ptr_;
  }
  // Gives up the value: the caller deletes it.
  T* _retn() noexcept {
    T* p = ptr_;
    ptr_ = nullptr;
    return p;
  }
  T* ptr() const noexcept { return ptr_; }

 private:
  T* ptr_;
};

#endif  // NORVEX_SEQ_OB_VAR_H
