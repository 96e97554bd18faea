/*
 * Serves list views over a list bag of a working object, resolving the bag's path anew on every
 * call. Reads go through ListItems and writes through AppendListItem, and EnsureBag creates the
 * bag on the first Add. A StringListObject built read-only answers from its fixed texts instead of
 * a bag and refuses Add.
 */
#include "sdk/com/id_lists.h"

namespace sdk {

HRESULT IdListObject::get_Count(LONG* count) {
  return Call("ISObjectRelativeIDs::get_Count", "", [&](WorkingObject& o) {
    RequireOut(count);
    // A missing bag counts as an empty list rather than an error.
    const PropertyBag* bag = FindBag(o, path_);
    *count = bag ? static_cast<LONG>(ListItems(*bag).size()) : 0;
    return S_OK;
  });
}

HRESULT IdListObject::get_Item(VARIANT index, LONG* id) {
  return Call("ISObjectRelativeIDs::get_Item", "", [&](WorkingObject& o) {
    RequireOut(id);
    const PropertyBag* bag = FindBag(o, path_);
    const auto items = bag ? ListItems(*bag) : std::vector<const Property*>();
    const std::int32_t i = ItemIndex(index);
    CheckIndex(i, items.size());
    // An item with no numeric reading fails with InvalidArgument rather than reading as 0; a
    // number is truncated to LONG.
    const auto n = items[static_cast<std::size_t>(i - 1)]->value.asNumber();
    if (!n) throw RepositoryError(ErrorKind::InvalidArgument, "The list item is not an id.");
    *id = static_cast<LONG>(*n);
    return S_OK;
  });
}

HRESULT IdListObject::Add(LONG id) {
  return Call("ISObjectRelativeIDs::Add", std::to_string(id), [&](WorkingObject& o) {
    AppendListItem(EnsureBag(o, path_), Value(static_cast<std::int32_t>(id)));
    return S_OK;
  });
}

std::vector<std::string> StringListObject::items(WorkingObject& o) {
  // A read-only list never consults the bag and returns a copy of its fixed texts.
  if (readOnly_) return fixed_;
  std::vector<std::string> out;
  if (const PropertyBag* bag = FindBag(o, path_)) {
    // An item without a text form reads as "".
    for (const Property* p : ListItems(*bag)) out.push_back(p->value.asTextForm().value_or(""));
  }
  return out;
}

HRESULT StringListObject::get_Count(LONG* count) {
  return Call("ISObjectRelativeStringIDs::get_Count", "", [&](WorkingObject& o) {
    RequireOut(count);
    *count = static_cast<LONG>(items(o).size());
    return S_OK;
  });
}

HRESULT StringListObject::get_Item(VARIANT index, BSTR* text) {
  return Call("ISObjectRelativeStringIDs::get_Item", "", [&](WorkingObject& o) {
    RequireOut(text);
    const auto all = items(o);
    const std::int32_t i = ItemIndex(index);
    CheckIndex(i, all.size());
    PutText(all[static_cast<std::size_t>(i - 1)], text);
    return S_OK;
  });
}

HRESULT StringListObject::Add(BSTR text) {
  return Call("ISObjectRelativeStringIDs::Add", CallText(text), [&](WorkingObject& o) {
    const std::string item = ToUtf8(text);
    // A fixed list refuses additions with ReadOnly; otherwise the bag is created on first use and
    // the text is appended as the next item.
    if (readOnly_) throw RepositoryError(ErrorKind::ReadOnly, "This list cannot be changed.");
    AppendListItem(EnsureBag(o, path_), Value(item));
    return S_OK;
  });
}

}  // namespace sdk
