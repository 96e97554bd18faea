#include "com/class_registry.h"

#include <map>
#include <mutex>

namespace {

class Registry {
 public:
  HRESULT Register(REFCLSID clsid, com::ClassFactory factory) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto [it, inserted] = factories_.insert_or_assign(clsid, std::move(factory));
    (void)it;
    return inserted ? S_OK : S_FALSE;
  }
  HRESULT Unregister(REFCLSID clsid) {
    std::lock_guard<std::mutex> lock(mutex_);
    return factories_.erase(clsid) != 0 ? S_OK : REGDB_E_CLASSNOTREG;
  }
  // A copy, so the factory runs outside the lock (it may create other classes).
  bool Find(REFCLSID clsid, com::ClassFactory& factory) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = factories_.find(clsid);
    if (it == factories_.end()) return false;
    factory = it->second;
    return true;
  }

 private:
  std::mutex mutex_;
  std::map<CLSID, com::ClassFactory> factories_;
};

// Never destroyed: registrations held by static objects of other libraries
// may be undone during process exit, after this file's statics are gone.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if ((context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  com::ClassFactory factory;
  if (!TheRegistry().Find(clsid, factory) || !factory) return REGDB_E_CLASSNOTREG;
  const HRESULT hr = factory(outer, iid, out);
  if (FAILED(hr)) *out = nullptr;
  return hr;
}

namespace com {

HRESULT RegisterClassFactory(REFCLSID clsid, ClassFactory factory) {
  return TheRegistry().Register(clsid, std::move(factory));
}

HRESULT UnregisterClassFactory(REFCLSID clsid) { return TheRegistry().Unregister(clsid); }

}  // namespace com
