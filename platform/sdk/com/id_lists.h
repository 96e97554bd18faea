// COM views of id and text lists.
//
// IdListObject (ISObjectRelativeIDs and ISGroupAssociates) views a list bag
// of the object: SI_TOTAL and the items "1".."n" (a category's
// SI_DOCUMENTS, a group's SI_GROUP_MEMBERS and SI_SUBGROUPS, a schedule's id
// lists). StringListObject (ISObjectRelativeStringIDs) views such a bag of
// texts, or holds a fixed, read-only list (a plug-in's file extensions).
#ifndef SDK_COM_ID_LISTS_H
#define SDK_COM_ID_LISTS_H

#include <string>
#include <vector>

#include "com/com.h"
#include "sdk/com/bound_object.h"
#include "sdk/com/relation_interfaces.h"
#include "sdk/repository/list_bag.h"

namespace sdk {

class IdListObject : public com::ComObject<ISObjectRelativeIDs, ISGroupAssociates>, private BoundObject {
 public:
  IdListObject(SessionPtr session, WorkingObjectPtr owner, std::vector<std::string> path)
      : BoundObject(std::move(session), std::move(owner)), path_(std::move(path)) {}
  HRESULT get_Count(LONG* count) override;
  HRESULT get_Item(VARIANT index, LONG* id) override;
  HRESULT Add(LONG id) override;

 private:
  std::vector<std::string> path_;
};

class StringListObject : public com::ComObject<ISObjectRelativeStringIDs>, private BoundObject {
 public:
  // A list bag of the object.
  StringListObject(SessionPtr session, WorkingObjectPtr owner, std::vector<std::string> path)
      : BoundObject(std::move(session), std::move(owner)), path_(std::move(path)) {}
  // A fixed, read-only list.
  StringListObject(SessionPtr session, WorkingObjectPtr owner, std::vector<std::string> fixed, bool)
      : BoundObject(std::move(session), std::move(owner)), fixed_(std::move(fixed)), readOnly_(true) {}
  HRESULT get_Count(LONG* count) override;
  HRESULT get_Item(VARIANT index, BSTR* text) override;
  HRESULT Add(BSTR text) override;

 private:
  std::vector<std::string> items(WorkingObject& object);

  std::vector<std::string> path_;
  std::vector<std::string> fixed_;
  bool readOnly_ = false;
};

}  // namespace sdk

#endif  // SDK_COM_ID_LISTS_H
