/*
 * Holds the exception roots' out-of-line members; each _narrow uses dynamic_cast, so a null
 * pointer or an exception of the other branch gives null.
 */
#include "norvex/except/corba_exception.h"

CORBA_Exception::~CORBA_Exception() = default;

const char* CORBA_Exception::_type_id() const { return _rep_id(); }

CORBA_SystemException* CORBA_SystemException::_narrow(CORBA_Exception* e) {
  return dynamic_cast<CORBA_SystemException*>(e);
}

CORBA_UserException* CORBA_UserException::_narrow(CORBA_Exception* e) {
  return dynamic_cast<CORBA_UserException*>(e);
}
