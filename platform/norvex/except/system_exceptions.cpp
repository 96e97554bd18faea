/*
 * Defines every standard exception's _raise, _OB_clone and _rep_id by applying one macro over the
 * NORVEX_SYSTEM_EXCEPTIONS list. OBThrowSystemException maps a repository id back to its class by
 * comparing it with each id built the same way.
 */
#include "norvex/except/system_exceptions.h"

#include <cstring>
#include <string>

#define NORVEX_DEFINE_SYSTEM_EXCEPTION(NAME)                                           \
  void CORBA_##NAME::_raise() const { throw *this; }                                   \
  CORBA_Exception* CORBA_##NAME::_OB_clone() const { return new CORBA_##NAME(*this); } \
  const char* CORBA_##NAME::_rep_id() const { return "IDL:omg.org/CORBA/" #NAME ":1.0"; }
NORVEX_SYSTEM_EXCEPTIONS(NORVEX_DEFINE_SYSTEM_EXCEPTION)
#undef NORVEX_DEFINE_SYSTEM_EXCEPTION

void OBThrowSystemException(const char* repId, CORBA_ULong minor, CORBA_CompletionStatus completed,
                            const char* reason) {
  // A null id matches no name, so it ends in CORBA_UNKNOWN.
  const char* id = repId != nullptr ? repId : "";
#define NORVEX_THROW_IF_MATCHES(NAME) \
  if (std::strcmp(id, "IDL:omg.org/CORBA/" #NAME ":1.0") == 0) throw CORBA_##NAME(reason, minor, completed);
  NORVEX_SYSTEM_EXCEPTIONS(NORVEX_THROW_IF_MATCHES)
#undef NORVEX_THROW_IF_MATCHES
  throw CORBA_UNKNOWN("unknown system exception in reply", minor, completed);
}
