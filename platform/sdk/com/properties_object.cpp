/*
 * Implements ISProperties and ISProperty as views that address properties by path rather than by
 * pointer. PropertiesObject keeps the owner and a bag path, and PropertyObject adds a property
 * name; each call finds the bag and property again inside Call. A view therefore stays valid while
 * the bag changes, but fails with NotFound once its property is removed. Writes first pass
 * CheckWritable and then call Touched on the owner.
 */
#include "sdk/com/properties_object.h"

#include "sdk/com/value_variant.h"

namespace sdk {

namespace {

// A text picks a property by name; any other value is a one-based index in bag order, so 2 names
// the second property.
std::string NameOf(const VARIANT& nameOrIndex, const PropertyBag& bag) {
  if (HoldsText(nameOrIndex)) return ToUtf8(nameOrIndex);
  const std::int32_t index = ItemIndex(nameOrIndex);
  CheckIndex(index, bag.size());
  return bag.at(static_cast<std::size_t>(index - 1)).name;
}

}  // namespace

HRESULT PropertiesObject::get_Count(LONG* count) {
  return Call("ISProperties::get_Count", "", [&](WorkingObject& o) {
    RequireOut(count);
    *count = static_cast<LONG>(RequireBag(o, path_).size());
    return S_OK;
  });
}

HRESULT PropertiesObject::get_Item(VARIANT nameOrIndex, ISProperty** property) {
  return Call("ISProperties::get_Item", CallText(nameOrIndex), [&](WorkingObject& o) {
    RequireOut(property);
    *property = nullptr;
    PropertyBag& bag = RequireBag(o, path_);
    const std::string name = NameOf(nameOrIndex, bag);
    const Property* p = bag.find(name);
    if (p == nullptr)
      throw RepositoryError(ErrorKind::NotFound, "The property '" + name + "' does not exist.");
    // The view stores the property's name rather than a pointer, so later changes to the bag leave
    // no dangling reference.
    return HandOutNew<PropertyObject>(property, session_, owner_, path_, p->name);
  });
}

HRESULT PropertiesObject::Add(BSTR name, VARIANT value, LONG flags, ISProperty** property) {
  return Call("ISProperties::Add", CallText(name), [&](WorkingObject& o) {
    const std::string propertyName = ToUtf8(name);
    if (property != nullptr) *property = nullptr;
    if (propertyName.empty()) throw RepositoryError(ErrorKind::InvalidArgument, "A property needs a name.");
    CheckWritable(o, path_, propertyName);
    PropertyBag& bag = EnsureBag(o, path_);
    const std::uint32_t bits = static_cast<std::uint32_t>(flags);
    // When the flags include kFlagBag the passed value is ignored and an empty Value is stored.
    StoreProperty(bag, propertyName, (bits & kFlagBag) != 0 ? Value() : FromVariant(value), bits);
    Touched(o);
    if (property == nullptr) return S_OK;
    // The property was stored just above, so find returns it here.
    return HandOutNew<PropertyObject>(property, session_, owner_, path_, bag.find(propertyName)->name);
  });
}

HRESULT PropertiesObject::Remove(VARIANT nameOrIndex) {
  return Call("ISProperties::Remove", CallText(nameOrIndex), [&](WorkingObject& o) {
    PropertyBag* bag = FindBag(o, path_);
    // If the bag does not exist there is nothing to remove: the call returns S_FALSE and does not
    // touch the owner.
    if (bag == nullptr) return S_FALSE;
    const std::string name = NameOf(nameOrIndex, *bag);
    CheckWritable(o, path_, name);
    // S_FALSE means no property of that name existed; Touched runs in both cases.
    const HRESULT hr = bag->remove(name) ? S_OK : S_FALSE;
    Touched(o);
    return hr;
  });
}

Property& PropertyObject::find(WorkingObject& o) {
  // The property is looked up afresh on each call, so a view outlives neither its bag nor its
  // name.
  Property* p = RequireBag(o, bagPath_).find(name_);
  if (p == nullptr)
    throw RepositoryError(ErrorKind::NotFound, "The property '" + name_ + "' no longer exists.");
  return *p;
}

HRESULT PropertyObject::get_Name(BSTR* name) {
  return Call("ISProperty::get_Name", name_, [&](WorkingObject& o) {
    PutText(find(o).name, name);
    return S_OK;
  });
}

HRESULT PropertyObject::get_Value(VARIANT* value) {
  return Call("ISProperty::get_Value", name_, [&](WorkingObject& o) {
    RequireOut(value);
    // The full path to this property lets ToVariant build views of nested bags.
    std::vector<std::string> path = bagPath_;
    path.push_back(name_);
    ToVariant(find(o).value, session_, owner_, path, value);
    return S_OK;
  });
}

HRESULT PropertyObject::put_Value(VARIANT value) {
  return Call("ISProperty::put_Value", name_, [&](WorkingObject& o) {
    CheckWritable(o, bagPath_, name_);
    Property& p = find(o);
    // A bag holds no single value; its contents are reached through get_Properties.
    if (p.value.isBag())
      throw RepositoryError(ErrorKind::InvalidArgument, "A property bag has no single value.");
    // The property keeps its existing flags; only the value is replaced.
    StoreProperty(RequireBag(o, bagPath_), p.name, FromVariant(value), p.flags);
    Touched(o);
    return S_OK;
  });
}

HRESULT PropertyObject::get_Flags(LONG* flags) {
  return Call("ISProperty::get_Flags", name_, [&](WorkingObject& o) {
    RequireOut(flags);
    *flags = static_cast<LONG>(find(o).flags);
    return S_OK;
  });
}

HRESULT PropertyObject::get_Properties(ISProperties** bag) {
  return Call("ISProperty::get_Properties", name_, [&](WorkingObject& o) {
    RequireOut(bag);
    *bag = nullptr;
    Property& p = find(o);
    if (!p.value.isBag()) {
      throw RepositoryError(ErrorKind::InvalidArgument,
                            "The property '" + name_ + "' is not a property bag.");
    }
    // The child path is this property's bag path with its own name added.
    std::vector<std::string> path = bagPath_;
    path.push_back(p.name);
    return HandOutNew<PropertiesObject>(bag, session_, owner_, path);
  });
}

}  // namespace sdk
