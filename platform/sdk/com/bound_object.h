// sdk::BoundObject: the base of the COM objects that are views of one
// working object (its bag, files, scheduling information...). Each call runs
// through RunCall with the working object's mutex held, so several threads
// may use views of one object at the same time.
#ifndef SDK_COM_BOUND_OBJECT_H
#define SDK_COM_BOUND_OBJECT_H

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sdk/com/com_support.h"
#include "sdk/com/session_context.h"
#include "sdk/repository/working_object.h"

namespace sdk {

class BoundObject {
 protected:
  BoundObject(SessionPtr session, WorkingObjectPtr owner)
      : session_(std::move(session)), owner_(std::move(owner)) {}

  template <class Body>
  HRESULT Call(const char* operation, const std::string& text, Body&& body) {
    return RunCall(*session_->repository, operation, text, [&]() -> HRESULT {
      std::lock_guard<std::mutex> lock(owner_->mutex());
      return body(*owner_);
    });
  }

  // A property that returns a new view of the same working object
  // (constructed from the session, the object and `args`).
  template <class View, class Interface, class... Args>
  HRESULT NewView(const char* operation, Interface** out, Args&&... args) {
    return Call(operation, "", [&](WorkingObject&) {
      return HandOutNew<View>(out, session_, owner_, std::forward<Args>(args)...);
    });
  }

  SessionPtr session_;
  WorkingObjectPtr owner_;
};

// Bags inside a working object, addressed by the names leading to them from
// the object's own bag (an empty path is the object's bag). Views resolve
// the path on every call, so they stay valid across commits.
PropertyBag* FindBag(WorkingObject& object, const std::vector<std::string>& path);
PropertyBag& RequireBag(WorkingObject& object, const std::vector<std::string>& path);  // throws NotFound
PropertyBag& EnsureBag(WorkingObject& object, const std::vector<std::string>& path);   // creates missing bags
// A property of the bag at `path`; null when either is missing.
const Property* FindIn(WorkingObject& object, const std::vector<std::string>& path, std::string_view name);
// That property's text form ("" when it is missing or has none) and number
// (0 when it is missing or reads as none).
std::string TextIn(WorkingObject& object, const std::vector<std::string>& path, std::string_view name);
double NumberIn(WorkingObject& object, const std::vector<std::string>& path, std::string_view name);
// Re-reads the typed identity fields after a change of the bag.
void Touched(WorkingObject& object);
// Refuses changes to SI_ID, SI_PROGID, SI_KIND, SI_OBTYPE, and to SI_CUID once stored.
void CheckWritable(const WorkingObject& object, const std::vector<std::string>& bagPath,
                   const std::string& name);
// The text kept for a property stored encrypted (the platform's scrambler).
Value EncryptedText(const std::string& plain);
// Sets a property of a bag, encrypting a text when the flags (or the
// property it replaces) ask for it.
void StoreProperty(PropertyBag& bag, const std::string& name, Value value, std::uint32_t flags);

std::vector<std::string> SplitPath(const std::string& dotted);

}  // namespace sdk

#endif  // SDK_COM_BOUND_OBJECT_H
