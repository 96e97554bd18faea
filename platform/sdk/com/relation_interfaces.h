// The SDK's id lists and the interfaces an info object may offer besides
// ISInfoObject (asked for with QueryInterface): plug-in, corporate and
// personal category, user group. Conventions: see session_interfaces.h.
#ifndef SDK_COM_RELATION_INTERFACES_H
#define SDK_COM_RELATION_INTERFACES_H

#include "com/com.h"

// Ids of related objects (a category's documents, a schedule's id lists).
// Changes are stored with the commit of the object that holds the list.
class ISObjectRelativeIDs : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{DAD8634C-5D22-4EBC-A49A-CF5C567D6A03}");
  virtual HRESULT get_Count(LONG* count) = 0;
  virtual HRESULT get_Item(VARIANT index, LONG* id) = 0;
  virtual HRESULT Add(LONG id) = 0;

 protected:
  ~ISObjectRelativeIDs() = default;
};

class ISObjectRelativeStringIDs : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{068619D5-4D48-4AB9-948D-25225594C11E}");
  virtual HRESULT get_Count(LONG* count) = 0;
  virtual HRESULT get_Item(VARIANT index, BSTR* text) = 0;
  // Fails on a read-only list (a plug-in's file extensions).
  virtual HRESULT Add(BSTR text) = 0;

 protected:
  ~ISObjectRelativeStringIDs() = default;
};

// The member users or the direct subgroups of a group.
class ISGroupAssociates : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{6550D340-6CA5-43F7-9806-E65CEBB6AAFB}");
  virtual HRESULT get_Count(LONG* count) = 0;
  virtual HRESULT get_Item(VARIANT index, LONG* id) = 0;
  virtual HRESULT Add(LONG id) = 0;

 protected:
  ~ISGroupAssociates() = default;
};

class ISUserGroup : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{45369D91-B139-4163-8578-C53E30D255B1}");
  virtual HRESULT get_Users(ISGroupAssociates** users) = 0;
  // S_OK with null when the group has no subgroup list at all.
  virtual HRESULT get_SubGroups(ISGroupAssociates** groups) = 0;

 protected:
  ~ISUserGroup() = default;
};

// Offered by objects of kinds that declare a plug-in (documents, programs...).
class ISPluginInterface : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{61806C30-7701-4D5B-B2CC-25B3D115279A}");
  // The plug-in's file extensions ("*.xls"), read-only.
  virtual HRESULT get_FileExtensions(ISObjectRelativeStringIDs** extensions) = 0;

 protected:
  ~ISPluginInterface() = default;
};

// Category interfaces. Path: a VARIANT holding an array (VT_ARRAY |
// VT_VARIANT, lower bound 0) of the titles of the category's ancestors,
// nearest first, top level last; for a corporate category the root (45) is
// not part of it, for a personal category the user's own root is, 47 not.
// A top-level corporate category has an empty array.
class ISCorporateCategory : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{D4B2771B-3A62-4167-84ED-33DF64504B72}");
  virtual HRESULT get_Path(VARIANT* path) = 0;
  virtual HRESULT get_Documents(ISObjectRelativeIDs** documents) = 0;

 protected:
  ~ISCorporateCategory() = default;
};

class ISPersonalCategory : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{F4CA94A1-12E8-4CA1-92FD-F615F00EA46B}");
  virtual HRESULT get_Path(VARIANT* path) = 0;
  virtual HRESULT get_Documents(ISObjectRelativeIDs** documents) = 0;

 protected:
  ~ISPersonalCategory() = default;
};

#endif  // SDK_COM_RELATION_INTERFACES_H
