// COM views of an object's security information: its principals and the
// settings of each.
#ifndef SDK_COM_SECURITY_OBJECTS_H
#define SDK_COM_SECURITY_OBJECTS_H

#include "com/com.h"
#include "sdk/com/bound_object.h"
#include "sdk/com/schedule_interfaces.h"

namespace sdk {

// The entry point to an object's security settings. Its only method hands out the principals view
// bound to the same session and owner.
class SecurityInfoObject : public com::ComObject<ISSecurityInfo>, private BoundObject {
 public:
  SecurityInfoObject(SessionPtr session, WorkingObjectPtr owner)
      : BoundObject(std::move(session), std::move(owner)) {}
  HRESULT get_ObjectPrincipals(ISObjectPrincipals** principals) override;
};

// The principal list of the owner. Items are found by principal-id text or by an index counted
// from 1.
class PrincipalsObject : public com::ComObject<ISObjectPrincipals>, private BoundObject {
 public:
  PrincipalsObject(SessionPtr session, WorkingObjectPtr owner)
      : BoundObject(std::move(session), std::move(owner)) {}
  HRESULT get_Count(LONG* count) override;
  HRESULT get_Item(VARIANT keyOrIndex, ISObjectPrincipal** principal) override;
  HRESULT Add(LONG principalId, ISObjectPrincipal** principal) override;
};

// One principal, identified by id alone. Its getters and setters resolve the entry on each call,
// so an id no longer in the list makes them fail.
class PrincipalObject : public com::ComObject<ISObjectPrincipal>, private BoundObject {
 public:
  PrincipalObject(SessionPtr session, WorkingObjectPtr owner, std::int32_t principalId)
      : BoundObject(std::move(session), std::move(owner)), principalId_(principalId) {}
  HRESULT get_ID(LONG* id) override;
  HRESULT get_Role(LONG* role) override;
  HRESULT put_Role(LONG role) override;
  HRESULT get_AdvancedInheritFolders(VARIANT_BOOL* inherit) override;
  HRESULT put_AdvancedInheritFolders(VARIANT_BOOL inherit) override;
  HRESULT get_AdvancedInheritGroups(VARIANT_BOOL* inherit) override;
  HRESULT put_AdvancedInheritGroups(VARIANT_BOOL inherit) override;

 private:
  // Returns the live list entry matching principalId_, or throws NotFound.
  PrincipalEntry& find(WorkingObject& object);
  // Fixed for the view's lifetime, and the only key used to find the entry.
  std::int32_t principalId_;
};

}  // namespace sdk

#endif  // SDK_COM_SECURITY_OBJECTS_H
