// What every generated user exception class shares: the virtual functions of
// CORBA_Exception (raise a copy, clone, repository id), the static id and
// the narrowing from CORBA_Exception.
#ifndef TESSARAN_IDL_BINDING_OB_EXCEPTION_SUPPORT_H
#define TESSARAN_IDL_BINDING_OB_EXCEPTION_SUPPORT_H

#include "norvex/norvex.h"

// Inside the class E (public).
#define TESSARAN_IDL_EXCEPTION_MEMBERS(E)      \
  void _raise() const override;                \
  CORBA_Exception* _OB_clone() const override; \
  const char* _rep_id() const override;        \
  static const char* _OB_id();                 \
  static E* _narrow(CORBA_Exception* e);

// In the source file; ID is the repository id.
#define TESSARAN_IDL_DEFINE_EXCEPTION_MEMBERS(E, ID)             \
  void E::_raise() const { throw E(*this); }                     \
  CORBA_Exception* E::_OB_clone() const { return new E(*this); } \
  const char* E::_rep_id() const { return _OB_id(); }            \
  const char* E::_OB_id() { return ID; }                         \
  E* E::_narrow(CORBA_Exception* e) { return dynamic_cast<E*>(e); }

#endif  // TESSARAN_IDL_BINDING_OB_EXCEPTION_SUPPORT_H
