// OBObjVar<T>: the owning holder of one counted reference (an object reference
// or a type code).
//
// Destroying or clearing it releases the reference. Assigning a raw pointer
// takes it over without counting and releases the old one. Assigning another
// holder does nothing when both hold the same object, otherwise it releases the
// old reference and adds one count to the new. Counting goes through the free
// functions OBDuplicate(T*) and OBRelease(T*), both null-safe.
#ifndef NORVEX_SEQ_OB_OBJ_VAR_H
#define NORVEX_SEQ_OB_OBJ_VAR_H

template <class T>
class OBObjVar {
 public:
  OBObjVar() noexcept : ptr_(nullptr) {}
  OBObjVar(T* adopted) noexcept : ptr_(adopted) {}  // NOLINT: mapping form
  OBObjVar(const OBObjVar& other) : ptr_(other.ptr_) { OBDuplicate(ptr_); }
  OBObjVar(OBObjVar&& other) noexcept : ptr_(other.ptr_) { other.ptr_ = nullptr; }
  ~OBObjVar() { OBRelease(ptr_); }

  OBObjVar& operator=(T* adopted) {
    T* old = ptr_;
    ptr_ = adopted;
    OBRelease(old);
    return *this;
  }
  OBObjVar& operator=(const OBObjVar& other) {
    if (ptr_ != other.ptr_) {
      OBDuplicate(other.ptr_);
      T* old = ptr_;
      ptr_ = other.ptr_;
      OBRelease(old);
    }
    return *this;
  }
  OBObjVar& operator=(OBObjVar&& other) noexcept {
    if (this != &other) {
      T* old = ptr_;
      ptr_ = other.ptr_;
      other.ptr_ = nullptr;
      OBRelease(old);
    }
    return *this;
  }

  T* operator->() const noexcept { return ptr_; }
  T* in() const noexcept { return ptr_; }
  T*& inout() noexcept { return ptr_; }
  // Releases the held reference and hands out the slot for a callee to fill.
  T*& out() {
    OBRelease(ptr_);
    ptr_ = nullptr;
    return ptr_;
  }
  // Gives up the reference without releasing it: the caller owns that count.
  T* _retn() noexcept {
    T* p = ptr_;
    ptr_ = nullptr;
    return p;
  }
  bool is_nil() const noexcept { return ptr_ == nullptr; }

 private:
  T* ptr_;
};

#endif  // NORVEX_SEQ_OB_OBJ_VAR_H
