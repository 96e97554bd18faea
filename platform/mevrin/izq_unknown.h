// IZqUnknown: the root interface of components created by text class
// identifier; interfaces are asked for by text identifier.
#ifndef MEVRIN_IZQ_UNKNOWN_H
#define MEVRIN_IZQ_UNKNOWN_H

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

// Result codes of component calls: 0 or more is success, negative failure.
constexpr int32_t IZQ_S_OK = 0;
constexpr int32_t IZQ_E_CLASS_NOT_REGISTERED = static_cast<int32_t>(0x80040154u);
constexpr int32_t IZQ_E_NO_INTERFACE = static_cast<int32_t>(0x80004002u);
constexpr int32_t IZQ_E_POINTER = static_cast<int32_t>(0x80004003u);
constexpr int32_t IZQ_E_NULL_OBJECT =
    static_cast<int32_t>(0x8004102Eu);  // asked a null object for an interface

// Counted like the platform's COM objects: AddRef/Release return the new
// count and the last Release destroys the object. QueryInterface answers an
// interface by its text id with one added reference, or a negative code and
// a null pointer.
class IZqUnknown {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  virtual int32_t QueryInterface(const char* iid, void** object) = 0;

 protected:
  virtual ~IZqUnknown() = default;
};

// Base for a component with one interface: starts with one reference (the
// creator's), answers "IZqUnknown" and the interface id it was given, and
// deletes itself at the last Release. Override QueryInterface for more ids.
template <class Interface>
class ZqObject : public Interface {
 public:
  explicit ZqObject(std::string interfaceId) : interfaceId_(std::move(interfaceId)) {}

  uint32_t AddRef() override { return count_.fetch_add(1) + 1; }
  uint32_t Release() override {
    const uint32_t left = count_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
  }
  int32_t QueryInterface(const char* iid, void** object) override {
    if (object == nullptr) return IZQ_E_POINTER;
    *object = nullptr;
    if (iid == nullptr) return IZQ_E_NO_INTERFACE;
    Interface* self = this;
    if (interfaceId_ == iid) {
      *object = self;
    } else if (std::strcmp(iid, "IZqUnknown") == 0) {
      *object = static_cast<IZqUnknown*>(self);
    } else {
      return IZQ_E_NO_INTERFACE;
    }
    AddRef();
    return IZQ_S_OK;
  }

 protected:
  ~ZqObject() override = default;

 private:
  std::string interfaceId_;
  std::atomic<uint32_t> count_{1};
};

#endif  // MEVRIN_IZQ_UNKNOWN_H
