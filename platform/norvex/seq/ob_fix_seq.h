// OBFixSeq<T>: the sequence of fixed-size elements (octets, integers, floats).
//
// Fields, in layout order (host-visible, keep stable): maximum, length,
// release (ownership) flag, data: the four of the standard mapping. The
// elements are data[0] .. data[length - 1]; the buffer holds `maximum`
// elements. When the release flag is set the sequence owns the buffer and
// frees it with freebuf().
//
// Copies are deep: the new buffer has the source's maximum (no buffer when that
// is 0) and the source's length of elements. Growing beyond the buffer moves to
// a new owned buffer; new elements are zero.
#ifndef NORVEX_SEQ_OB_FIX_SEQ_H
#define NORVEX_SEQ_OB_FIX_SEQ_H

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "norvex/base/corba_types.h"
#include "norvex/except/system_exceptions.h"

template <class T>
class OBFixSeq {
  static_assert(std::is_trivially_copyable<T>::value, "OBFixSeq holds fixed-size elements only");

 public:
  OBFixSeq() noexcept : maximum_(0), length_(0), release_(true), data_(nullptr) {}
  explicit OBFixSeq(CORBA_ULong maximum)
      : maximum_(maximum), length_(0), release_(true), data_(allocbuf(maximum)) {}
  // Takes the buffer as given; with `release` set the sequence frees it.
  OBFixSeq(CORBA_ULong maximum, CORBA_ULong length, T* data, bool release = false)
      : maximum_(0), length_(0), release_(true), data_(nullptr) {
    replace(maximum, length, data, release);
  }
  OBFixSeq(const OBFixSeq& other)
      : maximum_(other.maximum_),
        length_(other.length_),
        release_(true),
        data_(uninitialisedBuf(other.maximum_)) {
    copyElements(data_, other.elements(), other.length_);
  }
  OBFixSeq(OBFixSeq&& other) noexcept
      : maximum_(other.maximum_),
        length_(other.length_),
        release_(other.release_),
        data_(other.data_) {
    other.forget();
  }
  ~OBFixSeq() { freeOwned(); }

  OBFixSeq& operator=(const OBFixSeq& other) {
    if (this != &other) {
      T* copy = uninitialisedBuf(other.maximum_);
      copyElements(copy, other.elements(), other.length_);
      freeOwned();
      maximum_ = other.maximum_;
      length_ = other.length_;
      release_ = true;
      data_ = copy;
    }
    return *this;
  }
  OBFixSeq& operator=(OBFixSeq&& other) noexcept {
    if (this != &other) {
      freeOwned();
      maximum_ = other.maximum_;
      length_ = other.length_;
      release_ = other.release_;
      data_ = other.data_;
      other.forget();
    }
    return *this;
  }

  CORBA_ULong maximum() const noexcept { return maximum_; }
  CORBA_ULong length() const noexcept { return length_; }
  bool release() const noexcept { return release_; }
  // The buffer, whose first element is the sequence's first.
  T* data() noexcept { return data_; }
  const T* data() const noexcept { return data_; }

  // Sets the length; new elements are zero.
  void length(CORBA_ULong newLength) {
    if (newLength <= maximum_) {
      if (newLength > length_)
        std::memset(static_cast<void*>(elements() + length_), 0, (newLength - length_) * sizeof(T));
      length_ = newLength;
      return;
    }
    const CORBA_ULong grown = maximum_ > 0x7fffffffu ? 0xffffffffu : maximum_ * 2;
    const CORBA_ULong newMaximum = std::max(newLength, grown);
    T* grownData = uninitialisedBuf(newMaximum);
    copyElements(grownData, elements(), length_);
    std::memset(static_cast<void*>(grownData + length_), 0, (newLength - length_) * sizeof(T));
    freeOwned();
    maximum_ = newMaximum;
    length_ = newLength;
    release_ = true;
    data_ = grownData;
  }

  T& operator[](CORBA_ULong i) noexcept { return data_[i]; }
  const T& operator[](CORBA_ULong i) const noexcept { return data_[i]; }

  // Replaces the buffer. Requires length <= maximum (else BAD_PARAM).
  void replace(CORBA_ULong maximum, CORBA_ULong length, T* data, bool release) {
    if (length > maximum || (data == nullptr && maximum != 0)) {
      throw CORBA_BAD_PARAM("sequence buffer smaller than its length", 0, CORBA_COMPLETED_NO);
    }
    freeOwned();
    maximum_ = maximum;
    length_ = length;
    release_ = release;
    data_ = data;
  }

  // Same length and the same element values.
  bool operator==(const OBFixSeq& other) const noexcept {
    return length_ == other.length_ &&
           (length_ == 0 || std::memcmp(elements(), other.elements(), length_ * sizeof(T)) == 0);
  }
  bool operator!=(const OBFixSeq& other) const noexcept { return !(*this == other); }

  // The buffer form a sequence frees: `n` zero elements, or null for 0.
  static T* allocbuf(CORBA_ULong n) { return n == 0 ? nullptr : new T[n](); }
  static void freebuf(T* buffer) noexcept { delete[] buffer; }

 private:
  T* elements() noexcept { return data_; }
  const T* elements() const noexcept { return data_; }
  // Internal growth and copies write every element up to the length; the
  // spare elements past it are zeroed when length() reaches them.
  static T* uninitialisedBuf(CORBA_ULong n) { return n == 0 ? nullptr : new T[n]; }
  static void copyElements(T* to, const T* from, CORBA_ULong n) noexcept {
    if (n != 0 && to != nullptr && from != nullptr) std::memcpy(static_cast<void*>(to), from, n * sizeof(T));
  }
  void freeOwned() noexcept {
    if (release_) freebuf(data_);
    data_ = nullptr;
  }
  void forget() noexcept {
    maximum_ = length_ = 0;
    release_ = true;
    data_ = nullptr;
  }

  CORBA_ULong maximum_;
  CORBA_ULong length_;
  bool release_;
  T* data_;
};

#endif  // NORVEX_SEQ_OB_FIX_SEQ_H
