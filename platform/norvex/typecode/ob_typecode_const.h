// OBTypeCodeConst: a static type-code constant of generated code.
//
// It holds the hex text of the type code's encapsulation, its own lock, and the
// type code built from the text on first conversion (under that lock, so
// concurrent first uses build it once). The constructor is constexpr, so a
// namespace-scope constant is set up before any dynamic initialisation runs and
// the order of static initialisation never matters. Unloading (the destructor)
// releases the type code; the lock goes with the constant.
#ifndef NORVEX_TYPECODE_OB_TYPECODE_CONST_H
#define NORVEX_TYPECODE_OB_TYPECODE_CONST_H

#include <atomic>
#include <mutex>

#include "norvex/typecode/corba_typecode.h"

class OBTypeCodeConst {
 public:
  constexpr explicit OBTypeCodeConst(const char* text) noexcept : text_(text), tc_(nullptr) {}
  ~OBTypeCodeConst();
  OBTypeCodeConst(const OBTypeCodeConst&) = delete;
  OBTypeCodeConst& operator=(const OBTypeCodeConst&) = delete;

  // The type code, kept by the constant (the caller does not release it).
  // A text that is no type code raises CORBA_BAD_PARAM or CORBA_MARSHAL, on
  // every use.
  operator CORBA_TypeCode_ptr() const;  // NOLINT: mapping form
  const char* text() const noexcept { return text_; }

 private:
  const char* text_;
  mutable std::mutex mutex_;
  mutable std::atomic<CORBA_TypeCode*> tc_;
};

#endif  // NORVEX_TYPECODE_OB_TYPECODE_CONST_H
