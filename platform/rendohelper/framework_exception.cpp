/*
 * Builds the framework's exceptions: each carries a code, a narrow message, a resource number and
 * a list of wide parameters, and, when it wraps a CORBA exception, a clone of it whose description
 * becomes the first parameter. ParameterList trims the trailing unset parameters, describe renders
 * a CORBA exception's repository id and system details, and toString joins everything into one
 * wide line.
 */
#include "rendohelper/framework_exception.h"

#include <initializer_list>
#include <string>

namespace RENDO_NS {
namespace {

using QUASTEL_NS::SWCharString;

SWCharString Wide(const std::string& utf8) {
  SWCharString text;
  text.fromUTF8(utf8.c_str(), utf8.size());
  return text;
}

// Keeps the given parameters up to the last non-null one; earlier nulls read as empty.
std::vector<SWCharString> ParameterList(std::initializer_list<const char16_t*> given) {
  // Example: a, null, b followed by five nulls ends with used at 3, so the second loop stops after
  // three entries.
  std::size_t used = 0;
  std::size_t position = 0;
  for (const char16_t* p : given) {
    ++position;
    if (p != nullptr) used = position;
  }
  std::vector<SWCharString> list;
  list.reserve(used);
  for (const char16_t* p : given) {
    if (list.size() == used) break;
    list.emplace_back(p);
  }
  return list;
}

// Text for each of the three completion states; "?" covers a value outside the enumeration.
const char* CompletionText(CORBA_CompletionStatus status) {
  switch (status) {
    case CORBA_COMPLETED_YES:
      return "YES";
    case CORBA_COMPLETED_NO:
      return "NO";
    case CORBA_COMPLETED_MAYBE:
      return "MAYBE";
  }
  return "?";
}

}  // namespace

// A null message is kept as an empty string, since toString appends to it.
RendoFrameworkException::RendoFrameworkException(ErrorCodes code, const char* message, int32_t resourceId,
                                                 const char16_t* p1, const char16_t* p2, const char16_t* p3,
                                                 const char16_t* p4, const char16_t* p5, const char16_t* p6,
                                                 const char16_t* p7, const char16_t* p8)
    : code_(code),
      message_(message ? message : ""),
      resourceId_(resourceId),
      parameters_(ParameterList({p1, p2, p3, p4, p5, p6, p7, p8})) {}

#ifdef TESSARAN_LINE32
RendoFrameworkException::RendoFrameworkException(ErrorCodes code, const char* message, int32_t resourceId,
                                                 const CORBA_Exception& cause, const char16_t* p1,
                                                 const char16_t* p2, const char16_t* p3)
    : code_(code), message_(message ? message : ""), resourceId_(resourceId) {
  setCause(cause, {p1, p2, p3});
}
#else
RendoFrameworkException::RendoFrameworkException(ErrorCodes code, const char* message, int32_t resourceId,
                                                 const CORBA_Exception& cause, const char16_t* p1,
                                                 const char16_t* p2, const char16_t* p3,
                                                 const char* sourceFile, int32_t sourceLine)
    : code_(code),
      message_(message ? message : ""),
      resourceId_(resourceId),
      sourceFile_(sourceFile),
      sourceLine_(sourceLine) {
  setCause(cause, {p1, p2, p3});
}
#endif

// Replaces the parameters with the given ones, trimmed as ParameterList trims them, behind the
// cause's description, so firstParameter then returns that description.
void RendoFrameworkException::setCause(const CORBA_Exception& cause,
                                       std::initializer_list<const char16_t*> parameters) {
  cause_.reset(cause._OB_clone());
  parameters_ = ParameterList(parameters);
  parameters_.insert(parameters_.begin(), describe(cause));
}

SWCharString RendoFrameworkException::firstParameter() const {
  return parameters_.empty() ? SWCharString() : parameters_.front();
}

// Empty text when no cause was set.
const char* RendoFrameworkException::getCorbaExceptionId() const { return cause_ ? cause_->_rep_id() : ""; }

// Example: message "lookup failed", code 3, resource 12 and parameters x and y give "lookup failed
// (code 3, resource 12): x; y".
SWCharString RendoFrameworkException::toString() const {
  SWCharString text =
      Wide(message_ + " (code " + std::to_string(code_) + ", resource " + std::to_string(resourceId_) + ")");
  for (std::size_t i = 0; i < parameters_.size(); ++i) {
    text += i == 0 ? u": " : u"; ";
    text += parameters_[i];
  }
  return text;
}

SWCharString RendoFrameworkException::describe(const CORBA_Exception& e) {
  std::string text = e._rep_id();
  // Only system exceptions add the minor code and completion state, and a reason only when it is
  // not empty; any other exception is described by its repository id alone.
  if (const auto* system = dynamic_cast<const CORBA_SystemException*>(&e)) {
    text += " (minor " + std::to_string(system->minor()) + ", completed " +
            CompletionText(system->completed()) + ")";
    // The ORB's reason texts name the failure, never message content.
    if (*system->reason() != '\0') text += std::string(": ") + system->reason();
  }
  return Wide(text);
}

}  // namespace RENDO_NS
