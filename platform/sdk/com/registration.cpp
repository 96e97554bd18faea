// Registers the session manager with the COM run time's class registry when
// the library is loaded, so CoCreateInstance(CLSID_PlatformSessionManager)
// works without any set-up call.
#include "com/com.h"
#include "sdk/com/session_objects.h"

namespace sdk {
namespace {

HRESULT MakeSessionManager(IUnknown* outer, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  CComPtr<SessionManagerObject> manager = com::MakeComObject<SessionManagerObject>();
  return manager->QueryInterface(iid, out);
}

const com::ClassRegistration kSessionManagerClass(CLSID_PlatformSessionManager, MakeSessionManager);

}  // namespace
}  // namespace sdk
