// The standard system exceptions, each its own class CORBA_<NAME> under
// CORBA_SystemException, constructed as (reason, minor, completion) and thrown
// by value. OBThrowSystemException turns a SYSTEM_EXCEPTION reply's repository
// id into the matching class.
#ifndef NORVEX_EXCEPT_SYSTEM_EXCEPTIONS_H
#define NORVEX_EXCEPT_SYSTEM_EXCEPTIONS_H

#include "norvex/except/corba_exception.h"

// Every standard system exception, in the order of the CORBA specification.
// clang-format off
#define NORVEX_SYSTEM_EXCEPTIONS(X) \
  X(UNKNOWN) X(BAD_PARAM) X(NO_MEMORY) X(IMP_LIMIT) X(COMM_FAILURE) X(INV_OBJREF)                    \
  X(NO_PERMISSION) X(INTERNAL) X(MARSHAL) X(INITIALIZE) X(NO_IMPLEMENT) X(BAD_TYPECODE)              \
  X(BAD_OPERATION) X(NO_RESOURCES) X(NO_RESPONSE) X(PERSIST_STORE) X(BAD_INV_ORDER)                  \
  X(TRANSIENT) X(FREE_MEM) X(INV_IDENT) X(INV_FLAG) X(INTF_REPOS) X(BAD_CONTEXT)                     \
  X(OBJ_ADAPTER) X(DATA_CONVERSION) X(OBJECT_NOT_EXIST) X(TRANSACTION_REQUIRED)                      \
  X(TRANSACTION_ROLLEDBACK) X(INVALID_TRANSACTION) X(INV_POLICY) X(CODESET_INCOMPATIBLE)             \
  X(REBIND) X(TIMEOUT) X(TRANSACTION_UNAVAILABLE) X(TRANSACTION_MODE) X(BAD_QOS)                     \
  X(INVALID_ACTIVITY) X(ACTIVITY_COMPLETED) X(ACTIVITY_REQUIRED)
// clang-format on

#define NORVEX_DECLARE_SYSTEM_EXCEPTION(NAME)                                                   \
  class CORBA_##NAME : public CORBA_SystemException {                                           \
   public:                                                                                      \
    explicit CORBA_##NAME(const char* reason = "", CORBA_ULong minor = 0,                       \
                          CORBA_CompletionStatus completed = CORBA_COMPLETED_NO)                \
        : CORBA_SystemException(reason, minor, completed) {}                                    \
    void _raise() const override;                                                               \
    CORBA_Exception* _OB_clone() const override;                                                \
    const char* _rep_id() const override;                                                       \
    static CORBA_##NAME* _narrow(CORBA_Exception* e) { return dynamic_cast<CORBA_##NAME*>(e); } \
  };
NORVEX_SYSTEM_EXCEPTIONS(NORVEX_DECLARE_SYSTEM_EXCEPTION)
#undef NORVEX_DECLARE_SYSTEM_EXCEPTION

// Throws the class whose repository id is `repId` ("IDL:omg.org/CORBA/<NAME>:1.0");
// an id that names no standard exception throws CORBA_UNKNOWN with the same
// minor code and completion status.
[[noreturn]] void OBThrowSystemException(const char* repId, CORBA_ULong minor,
                                         CORBA_CompletionStatus completed, const char* reason);

#endif  // NORVEX_EXCEPT_SYSTEM_EXCEPTIONS_H
