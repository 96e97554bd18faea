// OBInfo: the per-type support object an Any uses for values of a record,
// exception or sequence type. Its seven operations, in this order: destroy the
// support object itself, allocate a default value, free a value, duplicate a
// value, marshal, marshal count, unmarshal.
//
// OBConstructedInfo<T> implements them with T's default constructor, copy
// constructor and delete, and the OBMarshal / OBMarshalCount / OBUnmarshal
// overloads for T. OBConstructedInfo<T>::_OB_instance() is the one support
// object of T: created on first use (thread-safe), destroyed at unload.
#ifndef NORVEX_ANY_OB_INFO_H
#define NORVEX_ANY_OB_INFO_H

#include "norvex/base/corba_types.h"
#include "norvex/cdr/ob_cdr_pos.h"

class OBInfo {
 public:
  OBInfo() = default;
  OBInfo(const OBInfo&) = delete;
  OBInfo& operator=(const OBInfo&) = delete;

  virtual void destroy() = 0;
  virtual void* alloc() const = 0;
  virtual void free(void* value) const = 0;
  virtual void* dup(const void* value) const = 0;
  virtual void marshal(const void* value, OBWritePos& pos) const = 0;
  virtual void marshalCount(const void* value, CORBA_ULong& size) const = 0;
  virtual void unmarshal(void* value, OBReadPos& pos, bool swap) const = 0;

 protected:
  virtual ~OBInfo() = default;
};

template <class T>
class OBConstructedInfo : public OBInfo {
 public:
  static OBConstructedInfo* _OB_instance() {
    struct Holder {
      OBConstructedInfo* info = new OBConstructedInfo;
      ~Holder() { info->destroy(); }
    };
    static Holder holder;
    return holder.info;
  }

  void destroy() override { delete this; }
  void* alloc() const override { return new T(); }
  void free(void* value) const override { delete static_cast<T*>(value); }
  void* dup(const void* value) const override { return new T(*static_cast<const T*>(value)); }
  void marshal(const void* value, OBWritePos& pos) const override {
    OBMarshal(*static_cast<const T*>(value), pos);
  }
  void marshalCount(const void* value, CORBA_ULong& size) const override {
    OBMarshalCount(*static_cast<const T*>(value), size);
  }
  void unmarshal(void* value, OBReadPos& pos, bool swap) const override {
    OBUnmarshal(*static_cast<T*>(value), pos, swap);
  }
};

#endif  // NORVEX_ANY_OB_INFO_H
