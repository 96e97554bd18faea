// The SDK's repository interfaces: the info store, collections of info
// objects, one info object, its property bag and its attached files.
// Conventions: see session_interfaces.h.
#ifndef SDK_COM_STORE_INTERFACES_H
#define SDK_COM_STORE_INTERFACES_H

#include "com/com.h"

class ISInfoObject;
class ISInfoObjects;
class ISSchedulingInfo;
class ISProcessingInfo;
class ISSecurityInfo;

// Property flags of ISProperties::Add.
inline constexpr LONG SI_PROPERTY_FLAG_ENCRYPTED = 0x00800000;  // stored encrypted
inline constexpr LONG SI_PROPERTY_FLAG_BAG = 0x08000000;        // a nested property bag

class ISPluginInfo : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{0E5B4A55-2E9D-4CBC-8C2C-8E12B3056DC9}");
  virtual HRESULT get_ProgID(BSTR* progId) = 0;

 protected:
  ~ISPluginInfo() = default;
};

class ISPluginMgr : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{44D42954-1B68-468A-8062-43C85075FA9B}");
  // The plug-in of an object kind, given as a VARIANT holding its text.
  virtual HRESULT get_PluginInfo(VARIANT progId, ISPluginInfo** info) = 0;

 protected:
  ~ISPluginMgr() = default;
};

class ISProperties;

class ISProperty : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{EFA175C7-0340-4184-B5BD-BF169E14201C}");
  virtual HRESULT get_Name(BSTR* name) = 0;
  // A nested bag reads as VT_DISPATCH (an object answering ISProperties).
  virtual HRESULT get_Value(VARIANT* value) = 0;
  virtual HRESULT put_Value(VARIANT value) = 0;
  virtual HRESULT get_Flags(LONG* flags) = 0;
  // The nested bag; fails for a property that is not one.
  virtual HRESULT get_Properties(ISProperties** bag) = 0;

 protected:
  ~ISProperty() = default;
};

class ISProperties : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{A977340E-9AB2-4A77-ABE6-A62CFD30CB59}");
  virtual HRESULT get_Count(LONG* count) = 0;
  // By name (VT_BSTR) or by index from 1 (VT_I4). A missing name fails.
  virtual HRESULT get_Item(VARIANT nameOrIndex, ISProperty** property) = 0;
  // Adds the property, or sets the value and flags of one of that name.
  // SI_PROPERTY_FLAG_BAG makes a new, empty nested bag (the value is not
  // read); SI_PROPERTY_FLAG_ENCRYPTED stores the text encrypted.
  virtual HRESULT Add(BSTR name, VARIANT value, LONG flags, ISProperty** property) = 0;
  // By name or index; S_FALSE when there is no such property.
  virtual HRESULT Remove(VARIANT nameOrIndex) = 0;

 protected:
  ~ISProperties() = default;
};

class ISFile : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{5CAFE875-ECEA-470E-8279-EA03D70A014C}");
  virtual HRESULT get_Name(BSTR* name) = 0;
  virtual HRESULT get_Size(LONG* bytes) = 0;
  // With an empty VARIANT: fills it with the bytes (VT_ARRAY | VT_UI1, lower
  // bound 0). With a VARIANT holding a local path: writes the file there.
  virtual HRESULT Copy(VARIANT* destination) = 0;
  // New content from a local path (VT_BSTR) or bytes (VT_ARRAY | VT_UI1);
  // `reserved` is not read. Stored at the commit.
  virtual HRESULT Replace(VARIANT source, VARIANT reserved) = 0;

 protected:
  ~ISFile() = default;
};

// An object's attached files. A deleted file keeps its place and is still
// counted until the commit; an added file is counted only after the commit.
class ISFiles : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{7DB97293-0690-4AA8-80C2-290E34776FED}");
  virtual HRESULT get_Count(LONG* count) = 0;
  virtual HRESULT get_Item(VARIANT index, ISFile** file) = 0;
  // A new file from bytes (VT_ARRAY | VT_UI1) or a local path (VT_BSTR).
  // `flag` (1 or -1) and `reserved` are not read. Stored at the commit.
  virtual HRESULT Add(VARIANT source, LONG flag, VARIANT reserved, ISFile** file) = 0;
  virtual HRESULT Delete(VARIANT index) = 0;

 protected:
  ~ISFiles() = default;
};

class ISInfoObject : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{92B46090-3A26-4AB3-B956-AD2D7E248041}");
  virtual HRESULT get_ID(LONG* id) = 0;
  virtual HRESULT get_ParentID(LONG* id) = 0;
  virtual HRESULT put_ParentID(LONG id) = 0;
  virtual HRESULT get_Title(BSTR* title) = 0;
  virtual HRESULT put_Title(BSTR title) = 0;
  virtual HRESULT get_Description(BSTR* text) = 0;
  virtual HRESULT put_Description(BSTR text) = 0;
  // SI_KEYWORD.
  virtual HRESULT get_Keywords(BSTR* text) = 0;
  virtual HRESULT put_Keywords(BSTR text) = 0;
  virtual HRESULT get_CUID(BSTR* cuid) = 0;
  virtual HRESULT get_ParentCUID(BSTR* cuid) = 0;
  // The object-kind identifier (SI_PROGID), e.g. "LumoraEnterprise.Folder".
  virtual HRESULT get_ProgID(BSTR* progId) = 0;
  // The object type number (SI_OBTYPE).
  virtual HRESULT get_Type(LONG* type) = 0;
  // The kind text (SI_KIND), e.g. "Folder".
  virtual HRESULT get_Kind(BSTR* kind) = 0;
  // A property by name (nested paths "A.B" allowed). A property the object
  // lacks fails.
  virtual HRESULT GetPropertyValue(BSTR name, VARIANT* value) = 0;
  virtual HRESULT SetPropertyValue(BSTR name, VARIANT value) = 0;
  virtual HRESULT get_Properties(ISProperties** bag) = 0;
  // The collection that holds the object (to commit it).
  virtual HRESULT get_ParentInfoObjects(ISInfoObjects** collection) = 0;
  virtual HRESULT get_Files(ISFiles** files) = 0;
  virtual HRESULT get_SchedulingInfo(ISSchedulingInfo** info) = 0;
  virtual HRESULT get_ProcessingInfo(ISProcessingInfo** info) = 0;
  virtual HRESULT get_SecurityInfo(ISSecurityInfo** info) = 0;
  // Gives up the repository lock a "WITH LOCK" query took; effective when the
  // holding collection is committed.
  virtual HRESULT Unlock() = 0;

 protected:
  ~ISInfoObject() = default;
};

class ISInfoObjects : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{5D82424D-17ED-479A-B49C-CD8611F424C1}");
  virtual HRESULT get_Count(LONG* count) = 0;
  virtual HRESULT get_Item(VARIANT index, ISInfoObject** object) = 0;
  // A new object of the plug-in's kind; its id and CUID are readable at once.
  virtual HRESULT Add(ISPluginInfo* plugin, ISInfoObject** object) = 0;
  // An uncommitted copy of `source` in this collection (kind, title,
  // properties, files). `copyMode` is not read.
  virtual HRESULT Copy(ISInfoObject* source, LONG copyMode, ISInfoObject** copy) = 0;
  // Takes the item (a VT_I4 index, or a VT_DISPATCH/VT_UNKNOWN object) out of
  // the collection; the next item moves up. The commit deletes the object
  // and its descendants from the repository.
  virtual HRESULT Remove(VARIANT indexOrObject) = 0;
  // The same as Remove.
  virtual HRESULT Delete(VARIANT indexOrObject) = 0;

 protected:
  ~ISInfoObjects() = default;
};

class ISInfoStore : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{6E7CFA78-8F10-4C12-B128-7524FCE296B3}");
  // Runs a query text; the result may be empty. A malformed text fails with
  // SDK_E_QUERY_SYNTAX and a description naming the position.
  virtual HRESULT Query(BSTR text, ISInfoObjects** result) = 0;
  // Stores every pending change of the collection (new objects, changes,
  // removals), all or nothing.
  virtual HRESULT Commit(ISInfoObjects* collection) = 0;
  // A new scheduled instance of each object of the collection.
  virtual HRESULT Schedule(ISInfoObjects* collection) = 0;
  virtual HRESULT NewInfoObjectCollection(ISInfoObjects** collection) = 0;
  virtual HRESULT get_PluginMgr(ISPluginMgr** manager) = 0;
  // The id of the session's temporary folder (made on first use).
  virtual HRESULT get_TemporaryFolderID(LONG* id) = 0;

 protected:
  ~ISInfoStore() = default;
};

#endif  // SDK_COM_STORE_INTERFACES_H
