// COM views of an object's property bag (ISProperties) and of one property
// (ISProperty).
#ifndef SDK_COM_PROPERTIES_OBJECT_H
#define SDK_COM_PROPERTIES_OBJECT_H

#include <string>
#include <vector>

#include "com/com.h"
#include "sdk/com/bound_object.h"
#include "sdk/com/store_interfaces.h"

namespace sdk {

// Exposes a bag nested inside a working object, and one named property inside such a bag, as COM
// objects. Both reach the session and the owning object through BoundObject. They hold only the
// bag's path (plus the name, for a single property), never a reference to the bag or to the
// property itself.
class PropertiesObject : public com::ComObject<ISProperties>, private BoundObject {
 public:
  PropertiesObject(SessionPtr session, WorkingObjectPtr owner, std::vector<std::string> path)
      : BoundObject(std::move(session), std::move(owner)), path_(std::move(path)) {}

  HRESULT get_Count(LONG* count) override;
  HRESULT get_Item(VARIANT nameOrIndex, ISProperty** property) override;
  HRESULT Add(BSTR name, VARIANT value, LONG flags, ISProperty** property) override;
  HRESULT Remove(VARIANT nameOrIndex) override;

 private:
  // Bag names from the owning object down to this bag, outermost first, as in {scheduling bag,
  // calendar bag}.
  std::vector<std::string> path_;
};

class PropertyObject : public com::ComObject<ISProperty>, private BoundObject {
 public:
  PropertyObject(SessionPtr session, WorkingObjectPtr owner, std::vector<std::string> bagPath,
                 std::string name)
      : BoundObject(std::move(session), std::move(owner)),
        bagPath_(std::move(bagPath)),
        name_(std::move(name)) {}

  HRESULT get_Name(BSTR* name) override;
  HRESULT get_Value(VARIANT* value) override;
  HRESULT put_Value(VARIANT value) override;
  HRESULT get_Flags(LONG* flags) override;
  HRESULT get_Properties(ISProperties** bag) override;

 private:
  Property& find(WorkingObject& object);

  std::vector<std::string> bagPath_;
  std::string name_;
};

}  // namespace sdk

#endif  // SDK_COM_PROPERTIES_OBJECT_H
