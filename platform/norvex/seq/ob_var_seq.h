// OBVarSeq<T>: the sequence of variable-size elements (records, nested
// sequences, string and reference holders).
//
// Fields, in layout order (host-visible, keep stable): maximum, length, release
// flag, data. The buffer holds `maximum` default-constructed elements; the first
// `length` are the sequence's. Copies are deep (element by element) into a new
// buffer of the source's maximum; growing the length default-constructs the new
// elements, also when the buffer already has room for them.
#ifndef NORVEX_SEQ_OB_VAR_SEQ_H
#define NORVEX_SEQ_OB_VAR_SEQ_H

#include <algorithm>
#include <memory>
#include <utility>

#include "norvex/base/corba_types.h"
#include "norvex/except/system_exceptions.h"

template <class T>
class OBVarSeq {
 public:
  OBVarSeq() noexcept : maximum_(0), length_(0), release_(true), data_(nullptr) {}
  explicit OBVarSeq(CORBA_ULong maximum)
      : maximum_(maximum), length_(0), release_(true), data_(allocbuf(maximum)) {}
  // Takes the buffer as given (from allocbuf); with `release` set the sequence frees it.
  OBVarSeq(CORBA_ULong maximum, CORBA_ULong length, T* data, bool release = false)
      : maximum_(0), length_(0), release_(true), data_(nullptr) {
    replace(maximum, length, data, release);
  }
  OBVarSeq(const OBVarSeq& other) : maximum_(0), length_(0), release_(true), data_(nullptr) {
    std::unique_ptr<T[]> copy(copyOf(other));
    maximum_ = other.maximum_;
    length_ = other.length_;
    data_ = copy.release();
  }
  OBVarSeq(OBVarSeq&& other) noexcept
      : maximum_(other.maximum_), length_(other.length_), release_(other.release_), data_(other.data_) {
    other.forget();
  }
  ~OBVarSeq() { freeOwned(); }

  OBVarSeq& operator=(const OBVarSeq& other) {
    if (this != &other) {
      std::unique_ptr<T[]> copy(copyOf(other));
      freeOwned();
      maximum_ = other.maximum_;
      length_ = other.length_;
      release_ = true;
      data_ = copy.release();
    }
    return *this;
  }
  OBVarSeq& operator=(OBVarSeq&& other) noexcept {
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
  T* data() noexcept { return data_; }
  const T* data() const noexcept { return data_; }

  // Sets the length; new elements are default-constructed.
  void length(CORBA_ULong newLength) {
    if (newLength <= maximum_) {
      for (CORBA_ULong i = length_; i < newLength; ++i) data_[i] = T();
      length_ = newLength;
      return;
    }
    const CORBA_ULong grown = maximum_ > 0x7fffffffu ? 0xffffffffu : maximum_ * 2;
    const CORBA_ULong newMaximum = std::max(newLength, grown);
    std::unique_ptr<T[]> grownData(new T[newMaximum]);
    for (CORBA_ULong i = 0; i < length_; ++i) {
      if (release_) {
        grownData[i] = std::move(data_[i]);
      } else {
        grownData[i] = data_[i];  // not ours: leave the caller's elements intact
      }
    }
    freeOwned();
    maximum_ = newMaximum;
    length_ = newLength;
    release_ = true;
    data_ = grownData.release();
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

  // `n` default-constructed elements, or null for 0.
  static T* allocbuf(CORBA_ULong n) { return n == 0 ? nullptr : new T[n]; }
  static void freebuf(T* buffer) noexcept { delete[] buffer; }

 private:
  static T* copyOf(const OBVarSeq& other) {
    std::unique_ptr<T[]> copy(allocbuf(other.maximum_));
    for (CORBA_ULong i = 0; i < other.length_; ++i) copy[i] = other.data_[i];
    return copy.release();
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

#endif  // NORVEX_SEQ_OB_VAR_SEQ_H
