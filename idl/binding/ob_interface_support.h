// What every generated interface class shares: narrowing, reading a typed
// reference from a reply, and the Any operators of references. An interface
// class T provides `static const char* _OB_id()` (its repository id) and
// answers that id in its `_OB_narrowHelp`.
//
// The narrowing answer of `_OB_narrowHelp` is the object seen as the class
// that answered, as `void*`; it is turned back into that class with
// static_cast, never with a cast from CORBA_Object* (a virtual base).
#ifndef TESSARAN_IDL_BINDING_OB_INTERFACE_SUPPORT_H
#define TESSARAN_IDL_BINDING_OB_INTERFACE_SUPPORT_H

#include "norvex/norvex.h"

// Whether `id` is exactly `own` (byte for byte, the terminating NUL
// included); a null `id` is no id.
bool OBSameRepositoryId(const char* id, const char* own) noexcept;

// `obj` as a local object of class T, with one more count; null when it is
// not one (or is null).
template <class T>
T* OBLocalObject(CORBA_Object* obj) {
  if (obj == nullptr) return nullptr;
  T* local = static_cast<T*>(obj->_OB_narrowHelp(T::_OB_id()));
  OBDuplicate(local);
  return local;
}

// A new client object of class T (count 1) that refers to what `obj` refers to.
template <class T>
T* OBNewClientObject(CORBA_Object* obj) {
  OBObjVar<T> stub(new T);
  stub->_OB_copyFrom(obj);
  return stub._retn();
}

// T::_narrow: null for null; a local answer with one more count; else the
// remote object's own answer to `_is_a` decides between null and a new client
// object. The argument's count is never changed.
template <class T>
T* OBNarrow(CORBA_Object* obj) {
  if (obj == nullptr) return nullptr;
  if (T* local = OBLocalObject<T>(obj)) return local;
  if (!obj->_OB_remoteIsA(T::_OB_id())) return nullptr;
  return OBNewClientObject<T>(obj);
}

// A typed reference from a reply (no remote type check): the holder gets a
// local object of T with one more count, or a new client object; null for nil.
// The plain reference is released, then the holder's previous reference.
template <class T>
void OBUnmarshalReference(OBObjVar<T>& holder, OBReadPos& pos, bool swap) {
  CORBA_Object* read = nullptr;
  OBUnmarshal(read, pos, swap);
  CORBA_Object_var plain(read);
  T* typed = nullptr;
  if (read != nullptr) {
    typed = OBLocalObject<T>(read);
    if (typed == nullptr) typed = OBNewClientObject<T>(read);
  }
  plain = static_cast<CORBA_Object*>(nullptr);
  holder = typed;
}

// Any insertion of a reference whose count the Any takes over (null allowed).
template <class T>
void OBInsertReference(CORBA_Any& any, CORBA_TypeCode_ptr tc, T* adopted) {
  CORBA_Object_var held(adopted);
  any.replace(tc, new CORBA_Object_var(held._retn()), true);
}

// Any extraction of a reference of class T: the type code must match; nil
// gives null; a local object of T is given as it is; anything else is
// replaced, inside the Any, by a new client object of T, which is given. The
// Any keeps the reference in every case.
template <class T>
bool OBExtractReference(const CORBA_Any& any, CORBA_TypeCode_ptr tc, T*& out) {
  if (!any.check_type(tc)) return false;
  any._OB_decodeOctets(nullptr);
  CORBA_Object* held = static_cast<const CORBA_Object_var*>(any.value())->in();
  if (held == nullptr) {
    out = nullptr;
    return true;
  }
  if (T* local = static_cast<T*>(held->_OB_narrowHelp(T::_OB_id()))) {
    out = local;
    return true;
  }
  T* stub = OBNewClientObject<T>(held);
  // Extraction takes a const Any, as the mapping has it, yet keeps the new
  // client object in it (as the Any keeps decoded octets).
  OBInsertReference<T>(const_cast<CORBA_Any&>(any), tc, stub);
  out = stub;
  return true;
}

// The free functions of an interface class T, declared after the class
// (definitions: TESSARAN_IDL_DEFINE_INTERFACE_FUNCTIONS in its source file).
#define TESSARAN_IDL_INTERFACE_FUNCTIONS(T)                         \
  void OBDuplicate(T* obj);                                         \
  void OBRelease(T* obj);                                           \
  void OBMarshalCount(T* obj, CORBA_ULong& size);                   \
  void OBMarshal(T* obj, OBWritePos& pos);                          \
  void OBUnmarshal(OBObjVar<T>& holder, OBReadPos& pos, bool swap); \
  void operator<<=(CORBA_Any& any, T* obj);                         \
  void operator<<=(CORBA_Any& any, T** obj);                        \
  bool operator>>=(const CORBA_Any& any, T*& obj);

#define TESSARAN_IDL_DEFINE_INTERFACE_FUNCTIONS(T, TC)                                                      \
  void OBDuplicate(T* obj) { OBDuplicate(static_cast<CORBA_Object*>(obj)); }                                \
  void OBRelease(T* obj) { OBRelease(static_cast<CORBA_Object*>(obj)); }                                    \
  void OBMarshalCount(T* obj, CORBA_ULong& size) { OBMarshalCount(static_cast<CORBA_Object*>(obj), size); } \
  void OBMarshal(T* obj, OBWritePos& pos) { OBMarshal(static_cast<CORBA_Object*>(obj), pos); }              \
  void OBUnmarshal(OBObjVar<T>& holder, OBReadPos& pos, bool swap) {                                        \
    OBUnmarshalReference<T>(holder, pos, swap);                                                             \
  }                                                                                                         \
  void operator<<=(CORBA_Any& any, T* obj) {                                                                \
    OBDuplicate(obj);                                                                                       \
    OBInsertReference<T>(any, TC, obj);                                                                     \
  }                                                                                                         \
  void operator<<=(CORBA_Any& any, T** obj) {                                                               \
    OBInsertReference<T>(any, TC, *obj);                                                                    \
    *obj = nullptr;                                                                                         \
  }                                                                                                         \
  bool operator>>=(const CORBA_Any& any, T*& obj) { return OBExtractReference<T>(any, TC, obj); }

// The static and virtual members every interface class T declares (public),
// after which come its operations.
#define TESSARAN_IDL_INTERFACE_MEMBERS(T)        \
  static const char* _OB_id();                   \
  static T* _duplicate(T* obj);                  \
  static T* _nil() { return nullptr; }           \
  static T* _narrow(CORBA_Object* obj);          \
  void* _OB_narrowHelp(const char* id) override; \
  const char* _OB_repositoryId() const override;

// Their definitions, for T with the repository id ID and the base class B
// (CORBA_Object for an interface without a base interface).
#define TESSARAN_IDL_DEFINE_INTERFACE_MEMBERS(T, B, ID)                 \
  const char* T::_OB_id() { return ID; }                                \
  T* T::_duplicate(T* obj) {                                            \
    OBDuplicate(obj);                                                   \
    return obj;                                                         \
  }                                                                     \
  T* T::_narrow(CORBA_Object* obj) { return OBNarrow<T>(obj); }         \
  void* T::_OB_narrowHelp(const char* id) {                             \
    if (OBSameRepositoryId(id, _OB_id())) return static_cast<T*>(this); \
    return B::_OB_narrowHelp(id);                                       \
  }                                                                     \
  const char* T::_OB_repositoryId() const { return _OB_id(); }

#endif  // TESSARAN_IDL_BINDING_OB_INTERFACE_SUPPORT_H
