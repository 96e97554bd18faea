// COM views of a program object's binary part, and of an event's trigger.
#ifndef SDK_COM_PROGRAM_OBJECTS_H
#define SDK_COM_PROGRAM_OBJECTS_H

#include "com/com.h"
#include "sdk/com/bound_object.h"
#include "sdk/com/schedule_interfaces.h"

namespace sdk {

// Holds no state beyond its session and owner from BoundObject; every call reads or writes the
// owner's processing-info properties.
class BinaryProgramObject : public com::ComObject<ISBinaryProgram>, private BoundObject {
 public:
  BinaryProgramObject(SessionPtr session, WorkingObjectPtr owner)
      : BoundObject(std::move(session), std::move(owner)) {}
  HRESULT get_WorkingDirectory(BSTR* dir) override;
  HRESULT put_WorkingDirectory(BSTR dir) override;
  HRESULT get_UserName(BSTR* name) override;
  HRESULT put_UserName(BSTR name) override;
  HRESULT put_Password(BSTR password) override;
  HRESULT get_EnvironmentVars(VARIANT* vars) override;
  HRESULT put_EnvironmentVars(VARIANT vars) override;
  HRESULT get_Files(ISObjectRelativeStringIDs** files) override;
  HRESULT get_Arguments(BSTR* args) override;
  HRESULT put_Arguments(BSTR args) override;

 private:
  HRESULT getText(const char* operation, const char* property, BSTR* out);
  HRESULT putText(const char* operation, const char* property, BSTR text);
};

// Stateless beyond the session and owner from BoundObject. Trigger works only once the owner has
// been stored, and it records the firing date on the owner.
class EventTriggerObject : public com::ComObject<ISEventTrigger>, private BoundObject {
 public:
  EventTriggerObject(SessionPtr session, WorkingObjectPtr owner)
      : BoundObject(std::move(session), std::move(owner)) {}
  HRESULT Trigger() override;
};

}  // namespace sdk

#endif  // SDK_COM_PROGRAM_OBJECTS_H
