// The COM object behind ISInfoObject, and behind the interfaces an info
// object may offer: plug-in, corporate and personal category, user group,
// program, dashboard page and event. QueryInterface answers a facet only when
// the plug-in of the object's kind offers it (PluginRegistry).
#ifndef SDK_COM_INFO_OBJECT_H
#define SDK_COM_INFO_OBJECT_H

#include "com/com.h"
#include "sdk/com/bound_object.h"
#include "sdk/com/relation_interfaces.h"
#include "sdk/com/schedule_interfaces.h"
#include "sdk/com/store_interfaces.h"

namespace sdk {

class InfoObjectObject
    : public com::ComObject<ISInfoObject, ISPluginInterface, ISCorporateCategory, ISPersonalCategory,
                            ISUserGroup, ISProgram, ISDashboardPage, ISEvent>,
      private BoundObject {
 public:
  InfoObjectObject(SessionPtr session, WorkingObjectPtr owner, CollectionPtr holder)
      : BoundObject(std::move(session), std::move(owner)), holder_(std::move(holder)) {}

  // The working object behind an ISInfoObject of this SDK, or null.
  static WorkingObjectPtr WorkingObjectOf(IUnknown* object);

  HRESULT QueryInterface(REFIID riid, void** out) override;

  // ISInfoObject
  HRESULT get_ID(LONG* id) override;
  HRESULT get_ParentID(LONG* id) override;
  HRESULT put_ParentID(LONG id) override;
  HRESULT get_Title(BSTR* title) override;  // also ISDashboardPage
  HRESULT put_Title(BSTR title) override;
  HRESULT get_Description(BSTR* text) override;
  HRESULT put_Description(BSTR text) override;
  HRESULT get_Keywords(BSTR* text) override;
  HRESULT put_Keywords(BSTR text) override;
  HRESULT get_CUID(BSTR* cuid) override;
  HRESULT get_ParentCUID(BSTR* cuid) override;
  HRESULT get_ProgID(BSTR* progId) override;
  HRESULT get_Type(LONG* type) override;
  HRESULT get_Kind(BSTR* kind) override;
  HRESULT GetPropertyValue(BSTR name, VARIANT* value) override;
  HRESULT SetPropertyValue(BSTR name, VARIANT value) override;
  HRESULT get_Properties(ISProperties** bag) override;
  HRESULT get_ParentInfoObjects(ISInfoObjects** collection) override;
  HRESULT get_Files(ISFiles** files) override;
  HRESULT get_SchedulingInfo(ISSchedulingInfo** info) override;
  HRESULT get_ProcessingInfo(ISProcessingInfo** info) override;
  HRESULT get_SecurityInfo(ISSecurityInfo** info) override;
  HRESULT Unlock() override;
  // ISPluginInterface
  HRESULT get_FileExtensions(ISObjectRelativeStringIDs** extensions) override;
  // ISCorporateCategory, ISPersonalCategory
  HRESULT get_Path(VARIANT* path) override;
  HRESULT get_Documents(ISObjectRelativeIDs** documents) override;
  // ISUserGroup
  HRESULT get_Users(ISGroupAssociates** users) override;
  HRESULT get_SubGroups(ISGroupAssociates** groups) override;
  // ISProgram
  HRESULT get_ProgramType(LONG* type) override;
  HRESULT put_ProgramType(LONG type) override;
  HRESULT get_BinaryProgram(ISBinaryProgram** binary) override;
  // ISDashboardPage
  HRESULT get_Content(BSTR* content) override;
  HRESULT put_Content(BSTR content) override;
  HRESULT get_PageFlag(LONG* flag) override;
  HRESULT put_PageFlag(LONG flag) override;
  // ISEvent
  HRESULT get_Trigger(ISEventTrigger** trigger) override;

 private:
  HRESULT putText(const char* operation, const char* property, BSTR text);
  HRESULT getText(const char* operation, const char* property, BSTR* text);

  CollectionPtr holder_;
};

}  // namespace sdk

#endif  // SDK_COM_INFO_OBJECT_H
