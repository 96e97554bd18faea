/*
 * COM views of the principals of one working object. SecurityInfoObject hands out a
 * PrincipalsObject, which counts, finds and adds entries in `o.working.principals`. A
 * PrincipalObject keeps only a principal id and looks up its entry again on every call, so its
 * changes go straight into the working copy. A view whose entry has left the list fails with
 * NotFound rather than reading stale data. Every method runs its body through Call with an
 * operation name and a call text, and reports failure by throwing RepositoryError.
 */
#include "sdk/com/security_objects.h"

#include <algorithm>

namespace sdk {

HRESULT SecurityInfoObject::get_ObjectPrincipals(ISObjectPrincipals** principals) {
  return NewView<PrincipalsObject>("ISSecurityInfo::get_ObjectPrincipals", principals);
}

HRESULT PrincipalsObject::get_Count(LONG* count) {
  return Call("ISObjectPrincipals::get_Count", "", [&](WorkingObject& o) {
    // The count is read from the list at call time, so it includes entries that Add appended
    // earlier.
    RequireOut(count);
    *count = static_cast<LONG>(o.working.principals.size());
    return S_OK;
  });
}

HRESULT PrincipalsObject::get_Item(VARIANT keyOrIndex, ISObjectPrincipal** principal) {
  return Call("ISObjectPrincipals::get_Item", CallText(keyOrIndex), [&](WorkingObject& o) {
    // The out pointer is cleared first, so any failure below leaves the caller holding null.
    RequireOut(principal);
    *principal = nullptr;
    std::int32_t id = 0;
    // A text key is parsed as a principal id and must already be in the list. An existing id gives
    // a view without touching the list.
    if (HoldsText(keyOrIndex)) {
      id = ParsePrincipalText(ToUtf8(keyOrIndex));
      auto& list = o.working.principals;
      if (std::none_of(list.begin(), list.end(),
                       [&](const PrincipalEntry& p) { return p.principalId == id; })) {
        throw RepositoryError(ErrorKind::NotFound, "The object has no principal " + ToUtf8(keyOrIndex) + ".");
      }
    } else {
      // Numeric keys count from 1. CheckIndex gets the index and the list size before `i - 1`
      // addresses the vector, so index 1 reads `principals[0]`.
      const std::int32_t i = ItemIndex(keyOrIndex);
      CheckIndex(i, o.working.principals.size());
      id = o.working.principals[static_cast<std::size_t>(i - 1)].principalId;
    }
    // The view stores the id, not the position. It therefore stays on the same principal when
    // later Adds grow the list.
    return HandOutNew<PrincipalObject>(principal, session_, owner_, id);
  });
}

HRESULT PrincipalsObject::Add(LONG principalId, ISObjectPrincipal** principal) {
  return Call("ISObjectPrincipals::Add", std::to_string(principalId), [&](WorkingObject& o) {
    // The out parameter is optional here: with null, the principal is only added.
    if (principal != nullptr) *principal = nullptr;
    auto& list = o.working.principals;
    // Adding an id that is already present appends nothing. For example, Add(7) twice leaves one
    // entry for 7, and both calls still hand out a view of it.
    if (std::none_of(list.begin(), list.end(),
                     [&](const PrincipalEntry& p) { return p.principalId == principalId; })) {
      // Every field except the id keeps PrincipalEntry's own initial values.
      PrincipalEntry entry;
      entry.principalId = principalId;
      list.push_back(entry);
    }
    if (principal != nullptr)
      *principal = com::MakeComObject<PrincipalObject>(session_, owner_, principalId).Detach();
    return S_OK;
  });
}

// A linear search by id. The returned reference is used at once by each caller, because a later
// push_back in Add can move the vector's elements.
PrincipalEntry& PrincipalObject::find(WorkingObject& o) {
  auto& list = o.working.principals;
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const PrincipalEntry& p) { return p.principalId == principalId_; });
  if (it == list.end())
    throw RepositoryError(ErrorKind::NotFound, "The principal is no longer on the object.");
  return *it;
}

HRESULT PrincipalObject::get_ID(LONG* id) {
  return Call("ISObjectPrincipal::get_ID", "", [&](WorkingObject& o) {
    RequireOut(id);
    *id = find(o).principalId;
    return S_OK;
  });
}
HRESULT PrincipalObject::get_Role(LONG* role) {
  return Call("ISObjectPrincipal::get_Role", "", [&](WorkingObject& o) {
    RequireOut(role);
    *role = find(o).role;
    return S_OK;
  });
}
HRESULT PrincipalObject::put_Role(LONG role) {
  return Call("ISObjectPrincipal::put_Role", "", [&](WorkingObject& o) {
    // The write lands in the working list entry. No copy is held by this view.
    find(o).role = role;
    return S_OK;
  });
}
HRESULT PrincipalObject::get_AdvancedInheritFolders(VARIANT_BOOL* inherit) {
  return Call("ISObjectPrincipal::get_AdvancedInheritFolders", "", [&](WorkingObject& o) {
    RequireOut(inherit);
    *inherit = find(o).inheritFolders ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}
HRESULT PrincipalObject::put_AdvancedInheritFolders(VARIANT_BOOL inherit) {
  return Call("ISObjectPrincipal::put_AdvancedInheritFolders", "", [&](WorkingObject& o) {
    // Any nonzero VARIANT_BOOL counts as true, not just VARIANT_TRUE.
    find(o).inheritFolders = inherit != VARIANT_FALSE;
    return S_OK;
  });
}
HRESULT PrincipalObject::get_AdvancedInheritGroups(VARIANT_BOOL* inherit) {
  return Call("ISObjectPrincipal::get_AdvancedInheritGroups", "", [&](WorkingObject& o) {
    RequireOut(inherit);
    *inherit = find(o).inheritGroups ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}
HRESULT PrincipalObject::put_AdvancedInheritGroups(VARIANT_BOOL inherit) {
  return Call("ISObjectPrincipal::put_AdvancedInheritGroups", "", [&](WorkingObject& o) {
    // The same mapping as for folders, stored in the separate inheritGroups field.
    find(o).inheritGroups = inherit != VARIANT_FALSE;
    return S_OK;
  });
}

}  // namespace sdk
