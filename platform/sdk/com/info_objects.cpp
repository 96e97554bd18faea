/*
 * Implements ISInfoObjects as a view over one shared collection of working objects. Every method
 * runs its body through call, which holds the collection's mutex inside RunCall, and hands out
 * InfoObjectObject wrappers that keep the session, the working object and this collection. Add and
 * Copy append working objects made by the repository. Remove and Delete share take, which drops an
 * item and records it in the collection's removed list only if it was already stored. Object
 * arguments are resolved to working objects before the collection is locked.
 */
#include "sdk/com/info_objects.h"

#include <algorithm>

#include "sdk/com/com_support.h"
#include "sdk/com/info_object.h"

namespace sdk {

// Any ISInfoObjects that is not an InfoObjectsObject gives null, and so does a null pointer, since
// dynamic_cast of null yields null.
CollectionPtr InfoObjectsObject::CollectionOf(ISInfoObjects* objects) {
  auto* mine = dynamic_cast<InfoObjectsObject*>(objects);
  return mine ? mine->collection_ : nullptr;
}

template <class Body>
HRESULT InfoObjectsObject::call(const char* operation, const std::string& text, Body&& body) {
  // The lock is taken inside the lambda, so it is held only while the body runs, under the
  // operation name and text given to RunCall.
  return RunCall(*session_->repository, operation, text, [&]() -> HRESULT {
    std::lock_guard<std::mutex> lock(collection_->mutex());
    return body(*collection_);
  });
}

HRESULT InfoObjectsObject::get_Count(LONG* count) {
  return call("ISInfoObjects::get_Count", "", [&](Collection& c) {
    RequireOut(count);
    *count = static_cast<LONG>(c.items.size());
    return S_OK;
  });
}

HRESULT InfoObjectsObject::get_Item(VARIANT index, ISInfoObject** object) {
  return call("ISInfoObjects::get_Item", "", [&](Collection& c) {
    RequireOut(object);
    *object = nullptr;
    // Indexes are one-based: CheckIndex tests i against the item count, and index 1 reads
    // items[0].
    const std::int32_t i = ItemIndex(index);
    CheckIndex(i, c.items.size());
    return HandOutNew<InfoObjectObject>(object, session_, c.items[static_cast<std::size_t>(i - 1)],
                                        collection_);
  });
}

HRESULT InfoObjectsObject::Add(ISPluginInfo* plugin, ISInfoObject** object) {
  return call("ISInfoObjects::Add", "", [&](Collection& c) {
    // The optional out pointer is cleared first, so any later throw leaves the caller holding
    // null.
    if (object != nullptr) *object = nullptr;
    if (plugin == nullptr)
      throw RepositoryError(ErrorKind::InvalidArgument, "Add needs plug-in information.");
    CComBSTR progId;
    const HRESULT hr = plugin->get_ProgID(&progId);
    if (FAILED(hr)) return hr;
    // The new object's kind is the ProgID of the plug-in information; the object is then appended
    // to this collection.
    WorkingObjectPtr created = session_->repository->newObject(ToUtf8(progId.m_str), session_->caller);
    c.items.push_back(created);
    if (object != nullptr)
      *object = com::MakeComObject<InfoObjectObject>(session_, created, collection_).Detach();
    return S_OK;
  });
}

HRESULT InfoObjectsObject::Copy(ISInfoObject* source, LONG /*copyMode*/, ISInfoObject** copy) {
  // The source is resolved before the collection is locked: its holder may be
  // this very collection.
  WorkingObjectPtr original = InfoObjectObject::WorkingObjectOf(source);
  return call("ISInfoObjects::Copy", "", [&](Collection& c) {
    if (copy != nullptr) *copy = nullptr;
    if (!original)
      throw RepositoryError(ErrorKind::InvalidArgument, "Copy needs an info object of this SDK.");
    WorkingObjectPtr made;
    {
      // The original's own mutex is taken while the collection mutex is already held, so the lock
      // order is collection first, then object.
      std::lock_guard<std::mutex> lock(original->mutex());
      made = session_->repository->copyObject(*original, session_->caller);
    }
    c.items.push_back(made);
    if (copy != nullptr) *copy = com::MakeComObject<InfoObjectObject>(session_, made, collection_).Detach();
    return S_OK;
  });
}

HRESULT InfoObjectsObject::take(const char* operation, const VARIANT& indexOrObject) {
  const VARIANT& v = Dereferenced(indexOrObject);
  WorkingObjectPtr byObject;
  // As in Copy, the object is resolved before the collection is locked.
  if (v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) byObject = InfoObjectObject::WorkingObjectOf(v.punkVal);
  return call(operation, "", [&](Collection& c) {
    std::size_t position = 0;
    if (v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) {
      auto it = std::find(c.items.begin(), c.items.end(), byObject);
      // A foreign object (byObject null) and an object of this SDK that is not in this collection
      // both raise NotFound.
      if (!byObject || it == c.items.end()) {
        throw RepositoryError(ErrorKind::NotFound, "The object is not in this collection.");
      }
      position = static_cast<std::size_t>(it - c.items.begin());
    } else {
      const std::int32_t i = ItemIndex(v);
      CheckIndex(i, c.items.size());
      // For example, index 3 gives position 2.
      position = static_cast<std::size_t>(i - 1);
    }
    WorkingObjectPtr removed = c.items[position];
    c.items.erase(c.items.begin() + static_cast<std::ptrdiff_t>(position));
    bool stored = false;
    {
      std::lock_guard<std::mutex> lock(removed->mutex());
      // isNew is read under the object's own mutex, after the item has already left the list.
      stored = !removed->isNew;
    }
    // Only objects that were already stored are remembered in removed; an object never stored just
    // disappears from the collection.
    if (stored) c.removed.push_back(removed);
    return S_OK;
  });
}

// Remove and Delete behave the same here and differ only in the operation name passed to call.
HRESULT InfoObjectsObject::Remove(VARIANT indexOrObject) {
  return take("ISInfoObjects::Remove", indexOrObject);
}
HRESULT InfoObjectsObject::Delete(VARIANT indexOrObject) {
  return take("ISInfoObjects::Delete", indexOrObject);
}

}  // namespace sdk
