// The exception roots of the mapping.
//
// CORBA_Exception is the root of everything the ORB and the generated code
// throw; exceptions are thrown by value and caught by reference. Its virtual
// functions keep the generated exceptions' slot order: destructor, _raise,
// _type_id, _OB_clone, repository id.
//
// CORBA_SystemException carries a reason text (plain ASCII, never message
// content: callers trace it), a minor code and a completion status.
// CORBA_UserException is the base of the generated user exceptions.
#ifndef NORVEX_EXCEPT_CORBA_EXCEPTION_H
#define NORVEX_EXCEPT_CORBA_EXCEPTION_H

#include <string>

#include "norvex/base/corba_types.h"

// The wire values of CDR's completion_status.
enum CORBA_CompletionStatus : CORBA_ULong {
  CORBA_COMPLETED_YES = 0,
  CORBA_COMPLETED_NO = 1,
  CORBA_COMPLETED_MAYBE = 2
};

class CORBA_Exception {
 public:
  virtual ~CORBA_Exception();
  // Throws a copy of this exception as its own class.
  virtual void _raise() const = 0;
  // The repository id (the same text as _rep_id()).
  virtual const char* _type_id() const;
  // A new heap copy; the caller deletes it.
  virtual CORBA_Exception* _OB_clone() const = 0;
  // The repository id, e.g. "IDL:omg.org/CORBA/TRANSIENT:1.0".
  virtual const char* _rep_id() const = 0;

 protected:
  CORBA_Exception() = default;
  CORBA_Exception(const CORBA_Exception&) = default;
  CORBA_Exception& operator=(const CORBA_Exception&) = default;
};

class CORBA_SystemException : public CORBA_Exception {
 public:
  const char* reason() const noexcept { return reason_.c_str(); }
  CORBA_ULong minor() const noexcept { return minor_; }
  CORBA_CompletionStatus completed() const noexcept { return completed_; }
  void minor(CORBA_ULong value) noexcept { minor_ = value; }
  void completed(CORBA_CompletionStatus value) noexcept { completed_ = value; }

  // The exception as a system exception, or null.
  static CORBA_SystemException* _narrow(CORBA_Exception* e);

 protected:
  CORBA_SystemException(const char* reason, CORBA_ULong minor, CORBA_CompletionStatus completed)
      : reason_(reason != nullptr ? reason : ""), minor_(minor), completed_(completed) {}

 private:
  std::string reason_;
  CORBA_ULong minor_;
  CORBA_CompletionStatus completed_;
};

class CORBA_UserException : public CORBA_Exception {
 public:
  // The exception as a user exception, or null.
  static CORBA_UserException* _narrow(CORBA_Exception* e);

 protected:
  CORBA_UserException() = default;
  CORBA_UserException(const CORBA_UserException&) = default;
  CORBA_UserException& operator=(const CORBA_UserException&) = default;
};

#endif  // NORVEX_EXCEPT_CORBA_EXCEPTION_H
