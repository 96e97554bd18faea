// RendoFrameworkException: what the framework and its callers throw when a
// managed service cannot be found, reached or kept. Thrown by value, caught by
// reference; it derives from nothing, so handlers written for it and for
// CORBA_Exception stay apart.
//
// It carries an error code, a message, the resource id of the message's
// localised text and a list of wide-text parameters:
//  - plain form: up to eight parameters; the unused ones are null. A null
//    parameter before the last given one reads as empty text.
//  - CORBA form: built from a CORBA exception. The list starts with a
//    description of that exception (its repository id, and for a system
//    exception its minor code, completion status and reason), then up to
//    three parameters. The exception itself is kept as a copy. On the 64-bit
//    line this form also takes the throwing source position (pass
//    RENDO_EXCEPTION_SOURCE_POSITION); the 32-bit line's form has none.
// toString() gives "<message> (code <c>, resource <r>)" followed by
// ": <p1>; <p2>; ..." when there are parameters.
#ifndef RENDOHELPER_FRAMEWORK_EXCEPTION_H
#define RENDOHELPER_FRAMEWORK_EXCEPTION_H

#include "tessaran/line.h"  // fixes TESSARAN_LINE32 for every includer
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "norvex/except/corba_exception.h"
#include "quastelw/swcharstring.h"
#include "rendohelper/namespace.h"

#ifndef TESSARAN_LINE32
#define RENDO_EXCEPTION_SOURCE_POSITION __FILE__, __LINE__
#endif

namespace RENDO_NS {

class RendoFrameworkException {
 public:
  enum ErrorCodes : int32_t {
    INVALID_LOOKUP = 1,    // a lookup argument the service manager cannot use
    SERVER_NOT_FOUND = 2,  // no server is registered under the requested name
    NO_LIVE_SERVER = 3,    // no registered server of the service answers
    MANUAL_RETRY_NEEDED = 15,
    RECONNECTION_FAILED = 16,
    IRRECOVERABLE_CORBA_EXCEPTION = 17,
  };

  // Resource ids of the messages, one per code.
  static constexpr int32_t RES_MANUAL_RETRY_NEEDED = 61310;
  static constexpr int32_t RES_RECONNECTION_FAILED = 61311;
  static constexpr int32_t RES_IRRECOVERABLE_CORBA_EXCEPTION = 61312;
  static constexpr int32_t RES_INVALID_LOOKUP = 61313;
  static constexpr int32_t RES_SERVER_NOT_FOUND = 61314;
  static constexpr int32_t RES_NO_LIVE_SERVER = 61315;

  static constexpr std::size_t kMaxPlainParameters = 8;
  static constexpr std::size_t kMaxCorbaParameters = 3;

  RendoFrameworkException(ErrorCodes code, const char* message, int32_t resourceId,
                          const char16_t* p1 = nullptr, const char16_t* p2 = nullptr,
                          const char16_t* p3 = nullptr, const char16_t* p4 = nullptr,
                          const char16_t* p5 = nullptr, const char16_t* p6 = nullptr,
                          const char16_t* p7 = nullptr, const char16_t* p8 = nullptr);
#ifdef TESSARAN_LINE32
  RendoFrameworkException(ErrorCodes code, const char* message, int32_t resourceId,
                          const CORBA_Exception& cause, const char16_t* p1 = nullptr,
                          const char16_t* p2 = nullptr, const char16_t* p3 = nullptr);
#else
  RendoFrameworkException(ErrorCodes code, const char* message, int32_t resourceId,
                          const CORBA_Exception& cause, const char16_t* p1, const char16_t* p2,
                          const char16_t* p3, const char* sourceFile, int32_t sourceLine);
#endif

  int32_t getErrorCode() const noexcept { return code_; }
  const std::string& getMessage() const noexcept { return message_; }
  int32_t getResourceId() const noexcept { return resourceId_; }
  const std::vector<QUASTEL_NS::SWCharString>& getParameters() const noexcept { return parameters_; }
  // The parameter list's first entry; empty text when the list is empty.
  QUASTEL_NS::SWCharString firstParameter() const;

  // The CORBA form's exception (a copy), or null for the plain form.
  const CORBA_Exception* getCorbaException() const noexcept { return cause_.get(); }
  // Its repository id, or "" for the plain form.
  const char* getCorbaExceptionId() const;
  // The throwing position of the CORBA form on the 64-bit line; null and 0 otherwise.
  const char* getSourceFile() const noexcept { return sourceFile_; }
  int32_t getSourceLine() const noexcept { return sourceLine_; }

  QUASTEL_NS::SWCharString toString() const;

  // The description the CORBA form puts first in its parameter list.
  static QUASTEL_NS::SWCharString describe(const CORBA_Exception& e);

 private:
  void setCause(const CORBA_Exception& cause, std::initializer_list<const char16_t*> parameters);

  int32_t code_;
  std::string message_;
  int32_t resourceId_;
  std::vector<QUASTEL_NS::SWCharString> parameters_;
  std::shared_ptr<const CORBA_Exception> cause_;  // shared: copies of a thrown exception are cheap
  const char* sourceFile_ = nullptr;
  int32_t sourceLine_ = 0;
};

}  // namespace RENDO_NS

#endif  // RENDOHELPER_FRAMEWORK_EXCEPTION_H
