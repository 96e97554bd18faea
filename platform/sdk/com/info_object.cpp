/*
 * Serves the main COM view of a working object, together with the facet interfaces it may answer
 * for: plug-in, category, user group, program, dashboard page and event. QueryInterface grants a
 * facet only when the plug-in registered for the object's ProgID offers it, so one class serves
 * every object kind. Each member runs under the object's mutex through the bound-object helpers.
 * Sub-views such as files, scheduling, security and id lists are handed out as new objects sharing
 * the same working object, and GetPropertyValue and SetPropertyValue reach nested bags through
 * dotted names.
 */
#include "sdk/com/info_object.h"

#include "sdk/com/files_object.h"
#include "sdk/com/id_lists.h"
#include "sdk/com/info_objects.h"
#include "sdk/com/program_objects.h"
#include "sdk/com/properties_object.h"
#include "sdk/com/scheduling_objects.h"
#include "sdk/com/security_objects.h"
#include "sdk/com/value_variant.h"

namespace sdk {

namespace {

// Pairs a facet interface with the plug-in capability that QueryInterface requires before granting
// it.
struct FacetOf {
  const IID* iid;
  ObjectFacet facet;
};

// Interfaces not listed here are not gated and go straight to the base QueryInterface.
const FacetOf kFacets[] = {
    {&ISPluginInterface::iid, ObjectFacet::Plugin},
    {&ISCorporateCategory::iid, ObjectFacet::CorporateCategory},
    {&ISPersonalCategory::iid, ObjectFacet::PersonalCategory},
    {&ISUserGroup::iid, ObjectFacet::UserGroup},
    {&ISProgram::iid, ObjectFacet::Program},
    {&ISDashboardPage::iid, ObjectFacet::DashboardPage},
    {&ISEvent::iid, ObjectFacet::Event},
};

// The path must not be empty, which SplitPath guarantees. Each step is looked up in the previous
// property's bag, and a step below a non-bag value counts as missing. The error names the path up
// to the failing step, e.g. "a.b" when b is absent under a.
const Property& RequireProperty(const PropertyBag& bag, const std::vector<std::string>& path) {
  const PropertyBag* current = &bag;
  const Property* p = nullptr;
  std::string dotted;
  for (const std::string& name : path) {
    dotted += (dotted.empty() ? "" : ".") + name;
    p = current ? current->find(name) : nullptr;
    if (p == nullptr)
      throw RepositoryError(ErrorKind::NotFound, "The object has no property '" + dotted + "'.");
    current = (p->value.isBag() && p->value.bag()) ? p->value.bag().get() : nullptr;
  }
  return *p;
}

}  // namespace

// Yields the working object only when the IUnknown exposes ISInfoObject through this class; null
// input, other implementations and failed queries give null.
WorkingObjectPtr InfoObjectObject::WorkingObjectOf(IUnknown* object) {
  if (object == nullptr) return nullptr;
  CComPtr<ISInfoObject> info;
  if (FAILED(object->QueryInterface(ISInfoObject::iid, reinterpret_cast<void**>(&info))) || !info)
    return nullptr;
  auto* mine = dynamic_cast<InfoObjectObject*>(info.p);
  return mine ? mine->owner_ : nullptr;
}

HRESULT InfoObjectObject::QueryInterface(REFIID riid, void** out) {
  for (const FacetOf& f : kFacets) {
    if (riid != *f.iid) continue;
    std::string progId;
    {
      // Only the ProgID read holds the lock; it is released before the plug-in lookup and the base
      // QueryInterface.
      std::lock_guard<std::mutex> lock(owner_->mutex());
      progId = owner_->working.progId;
    }
    if (!session_->repository->plugins().find(progId).offers(f.facet)) {
      // Follows the COM rule that a refused interface leaves the out pointer null.
      if (out != nullptr) *out = nullptr;
      return E_NOINTERFACE;
    }
    break;
  }
  return ComObject::QueryInterface(riid, out);
}

HRESULT InfoObjectObject::getText(const char* operation, const char* property, BSTR* text) {
  return Call(operation, "", [&](WorkingObject& o) {
    PutText(TextIn(o, {}, property), text);
    return S_OK;
  });
}

HRESULT InfoObjectObject::putText(const char* operation, const char* property, BSTR text) {
  return Call(operation, "", [&](WorkingObject& o) {
    // Stores a top-level property directly, without CheckWritable or encryption, then Touched
    // re-reads the typed fields from the bag.
    o.working.properties.set(property, Value(ToUtf8(text)));
    Touched(o);
    return S_OK;
  });
}

HRESULT InfoObjectObject::get_ID(LONG* id) {
  return Call("ISInfoObject::get_ID", "", [&](WorkingObject& o) {
    RequireOut(id);
    *id = o.working.id;
    return S_OK;
  });
}

HRESULT InfoObjectObject::get_ParentID(LONG* id) {
  return Call("ISInfoObject::get_ParentID", "", [&](WorkingObject& o) {
    RequireOut(id);
    *id = o.working.parentId;
    return S_OK;
  });
}

HRESULT InfoObjectObject::put_ParentID(LONG id) {
  return Call("ISInfoObject::put_ParentID", "", [&](WorkingObject& o) {
    // Written into the bag; Touched then re-reads the typed fields, so get_ParentID, which reads
    // working.parentId, reflects the new value.
    o.working.properties.set(props::kParentId, Value(static_cast<std::int32_t>(id)));
    Touched(o);
    return S_OK;
  });
}

HRESULT InfoObjectObject::get_Title(BSTR* title) {
  return getText("ISInfoObject::get_Title", props::kName, title);
}
HRESULT InfoObjectObject::put_Title(BSTR title) {
  return putText("ISInfoObject::put_Title", props::kName, title);
}
HRESULT InfoObjectObject::get_Description(BSTR* text) {
  return getText("ISInfoObject::get_Description", props::kDescription, text);
}
HRESULT InfoObjectObject::put_Description(BSTR text) {
  return putText("ISInfoObject::put_Description", props::kDescription, text);
}
HRESULT InfoObjectObject::get_Keywords(BSTR* text) {
  return getText("ISInfoObject::get_Keywords", props::kKeyword, text);
}
HRESULT InfoObjectObject::put_Keywords(BSTR text) {
  return putText("ISInfoObject::put_Keywords", props::kKeyword, text);
}
HRESULT InfoObjectObject::get_CUID(BSTR* cuid) {
  return getText("ISInfoObject::get_CUID", props::kCuid, cuid);
}
HRESULT InfoObjectObject::get_ProgID(BSTR* progId) {
  return getText("ISInfoObject::get_ProgID", props::kProgId, progId);
}
HRESULT InfoObjectObject::get_Kind(BSTR* kind) {
  return getText("ISInfoObject::get_Kind", props::kKind, kind);
}

HRESULT InfoObjectObject::get_ParentCUID(BSTR* cuid) {
  return Call("ISInfoObject::get_ParentCUID", "", [&](WorkingObject& o) {
    // The parent's CUID comes from the repository by parent id, not from this object's bag.
    PutText(session_->repository->cuidOf(o.working.parentId), cuid);
    return S_OK;
  });
}

HRESULT InfoObjectObject::get_Type(LONG* type) {
  return Call("ISInfoObject::get_Type", "", [&](WorkingObject& o) {
    RequireOut(type);
    *type = o.working.obType;
    return S_OK;
  });
}

HRESULT InfoObjectObject::GetPropertyValue(BSTR name, VARIANT* value) {
  return Call("ISInfoObject::GetPropertyValue", CallText(name), [&](WorkingObject& o) {
    RequireOut(value);
    // Initialised before any lookup, so a failure leaves an empty VARIANT.
    VariantInit(value);
    const std::vector<std::string> path = SplitPath(ToUtf8(name));
    if (path.size() == 1) {
      // A single name absent from the bag but present among the derived properties is answered
      // from those; a stored property of the same name takes precedence.
      if (const Property* derived = o.derived.find(path[0]); derived && !o.working.properties.find(path[0])) {
        ToVariant(derived->value, session_, owner_, path, value);
        return S_OK;
      }
    }
    const Property& p = RequireProperty(o.working.properties, path);
    // The property's own stored name replaces the caller's spelling as the last path part passed
    // to ToVariant.
    std::vector<std::string> exact = path;
    exact.back() = p.name;
    ToVariant(p.value, session_, owner_, exact, value);
    return S_OK;
  });
}

HRESULT InfoObjectObject::SetPropertyValue(BSTR name, VARIANT value) {
  return Call("ISInfoObject::SetPropertyValue", CallText(name), [&](WorkingObject& o) {
    std::vector<std::string> path = SplitPath(ToUtf8(name));
    // SplitPath always yields at least one part: "a.b" leaves path {"a"} and last "b".
    const std::string last = path.back();
    path.pop_back();
    // An empty last part, as from "" or "a.", is refused.
    if (last.empty()) throw RepositoryError(ErrorKind::InvalidArgument, "A property needs a name.");
    CheckWritable(o, path, last);
    // Missing bags on the path are created only after CheckWritable has passed.
    PropertyBag& bag = EnsureBag(o, path);
    const Property* old = bag.find(last);
    // A replaced property passes on its flags, such as encryption, but never the bag flag, so
    // writing over a bag stores a plain value; a new property starts with no flags.
    StoreProperty(bag, last, FromVariant(value), old ? old->flags & ~kFlagBag : 0);
    Touched(o);
    return S_OK;
  });
}

HRESULT InfoObjectObject::get_Properties(ISProperties** bag) {
  return NewView<PropertiesObject>("ISInfoObject::get_Properties", bag, std::vector<std::string>{});
}

HRESULT InfoObjectObject::get_ParentInfoObjects(ISInfoObjects** collection) {
  return Call("ISInfoObject::get_ParentInfoObjects", "", [&](WorkingObject&) {
    RequireOut(collection);
    *collection = nullptr;
    // Without a holding collection the call fails with NotFound instead of handing out a
    // collection.
    if (!holder_) throw RepositoryError(ErrorKind::NotFound, "The object is in no collection.");
    return HandOutNew<InfoObjectsObject>(collection, session_, holder_);
  });
}

HRESULT InfoObjectObject::get_Files(ISFiles** files) {
  return NewView<FilesObject>("ISInfoObject::get_Files", files);
}

HRESULT InfoObjectObject::get_SchedulingInfo(ISSchedulingInfo** info) {
  return NewView<SchedulingInfoObject>("ISInfoObject::get_SchedulingInfo", info);
}

HRESULT InfoObjectObject::get_ProcessingInfo(ISProcessingInfo** info) {
  return NewView<ProcessingInfoObject>("ISInfoObject::get_ProcessingInfo", info);
}

HRESULT InfoObjectObject::get_SecurityInfo(ISSecurityInfo** info) {
  return NewView<SecurityInfoObject>("ISInfoObject::get_SecurityInfo", info);
}

HRESULT InfoObjectObject::Unlock() {
  return Call("ISInfoObject::Unlock", "", [&](WorkingObject& o) {
    // Only sets a flag on the working object; nothing is unlocked within this call.
    o.unlockRequested = true;
    return S_OK;
  });
}

HRESULT InfoObjectObject::get_FileExtensions(ISObjectRelativeStringIDs** extensions) {
  return Call("ISPluginInterface::get_FileExtensions", "", [&](WorkingObject& o) {
    // The plug-in record is copied, and its extensions become a fixed, read-only list as of this
    // call.
    const PluginInfo plugin = session_->repository->plugins().find(o.working.progId);
    return HandOutNew<StringListObject>(extensions, session_, owner_, plugin.fileExtensions, true);
  });
}

HRESULT InfoObjectObject::get_Path(VARIANT* path) {
  return Call("ISCategory::get_Path", "", [&](WorkingObject& o) {
    RequireOut(path);
    VariantInit(path);
    // One VARIANT per ancestor title at lower bound 0; with no titles the array is empty.
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(o.ancestorTitles.size()));
    if (array == nullptr) throw std::bad_alloc();
    for (LONG i = 0; i < static_cast<LONG>(o.ancestorTitles.size()); ++i) {
      CComVariant title(o.ancestorTitles[static_cast<std::size_t>(i)].c_str());
      // SafeArrayPutElement copies the title, so the local CComVariant can be freed each pass; on
      // failure the partly filled array is destroyed before throwing.
      if (FAILED(SafeArrayPutElement(array, &i, &title))) {
        SafeArrayDestroy(array);
        throw std::bad_alloc();
      }
    }
    // Set only once the array is complete, so a failure leaves path as VT_EMPTY.
    path->vt = VT_ARRAY | VT_VARIANT;
    path->parray = array;
    return S_OK;
  });
}

HRESULT InfoObjectObject::get_Documents(ISObjectRelativeIDs** documents) {
  return NewView<IdListObject>("ISCategory::get_Documents", documents,
                               std::vector<std::string>{props::kDocuments});
}

HRESULT InfoObjectObject::get_Users(ISGroupAssociates** users) {
  return NewView<IdListObject>("ISUserGroup::get_Users", users,
                               std::vector<std::string>{props::kGroupMembers});
}

HRESULT InfoObjectObject::get_SubGroups(ISGroupAssociates** groups) {
  return Call("ISUserGroup::get_SubGroups", "", [&](WorkingObject& o) {
    RequireOut(groups);
    *groups = nullptr;
    // Without a subgroups bag the call succeeds with a null out pointer, whereas get_Users always
    // hands out a view that reads a missing bag as empty.
    if (FindBag(o, {props::kSubGroups}) == nullptr) return S_OK;
    return HandOutNew<IdListObject>(groups, session_, owner_, std::vector<std::string>{props::kSubGroups});
  });
}

HRESULT InfoObjectObject::get_ProgramType(LONG* type) {
  return Call("ISProgram::get_ProgramType", "", [&](WorkingObject& o) {
    RequireOut(type);
    *type = static_cast<LONG>(NumberIn(o, {props::kProcessingInfo}, props::kProgramType));
    return S_OK;
  });
}

HRESULT InfoObjectObject::put_ProgramType(LONG type) {
  return Call("ISProgram::put_ProgramType", "", [&](WorkingObject& o) {
    // Creates the processing-info bag when it is absent.
    EnsureBag(o, {props::kProcessingInfo}).set(props::kProgramType, Value(static_cast<std::int32_t>(type)));
    return S_OK;
  });
}

HRESULT InfoObjectObject::get_BinaryProgram(ISBinaryProgram** binary) {
  return NewView<BinaryProgramObject>("ISProgram::get_BinaryProgram", binary);
}

HRESULT InfoObjectObject::get_Content(BSTR* content) {
  return getText("ISDashboardPage::get_Content", props::kData, content);
}
HRESULT InfoObjectObject::put_Content(BSTR content) {
  return putText("ISDashboardPage::put_Content", props::kData, content);
}

HRESULT InfoObjectObject::get_PageFlag(LONG* flag) {
  return Call("ISDashboardPage::get_PageFlag", "", [&](WorkingObject& o) {
    RequireOut(flag);
    *flag = o.working.integer(props::kType, 0);
    return S_OK;
  });
}

HRESULT InfoObjectObject::put_PageFlag(LONG flag) {
  return Call("ISDashboardPage::put_PageFlag", "", [&](WorkingObject& o) {
    o.working.properties.set(props::kType, Value(static_cast<std::int32_t>(flag)));
    return S_OK;
  });
}

HRESULT InfoObjectObject::get_Trigger(ISEventTrigger** trigger) {
  return NewView<EventTriggerObject>("ISEvent::get_Trigger", trigger);
}

}  // namespace sdk
