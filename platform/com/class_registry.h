// Creating objects by class id.
//
// CoCreateInstance finds the class in a process-wide registry of factory
// functions. Stand-ins (the enterprise SDK) and tests register their classes
// with com::RegisterClassFactory or, scoped, com::ClassRegistration. Every
// registered class counts as an in-process server. Thread-safe.
#ifndef COM_CLASS_REGISTRY_H
#define COM_CLASS_REGISTRY_H

#include <functional>
#include <utility>

#include "com/guid.h"
#include "com/hresult.h"
#include "com/types.h"
#include "com/unknown.h"

// Execution contexts. CLSCTX_ALL includes the in-process server, which is the
// only context this run time provides.
inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_ALL =
    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// *out := null first. Then the class's factory makes the object and hands out
// interface `iid` with one reference. Results: the factory's own (including a
// failure it raised with an error object); REGDB_E_CLASSNOTREG for an unknown
// class or a context without CLSCTX_INPROC_SERVER; E_POINTER for a null `out`.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);

namespace com {

// Makes a new object and hands out interface `iid` in *out with one reference.
// `outer` is the aggregating object; a class that cannot be aggregated
// returns CLASS_E_NOAGGREGATION when it is not null.
using ClassFactory = std::function<HRESULT(IUnknown* outer, REFIID iid, void** out)>;

// Registers (or replaces: then S_FALSE) the factory of a class.
HRESULT RegisterClassFactory(REFCLSID clsid, ClassFactory factory);
// S_OK, or REGDB_E_CLASSNOTREG when the class was not registered.
HRESULT UnregisterClassFactory(REFCLSID clsid);

// Registers a class for the lifetime of this object.
class ClassRegistration {
 public:
  ClassRegistration(REFCLSID clsid, ClassFactory factory) : clsid_(clsid) {
    RegisterClassFactory(clsid, std::move(factory));
  }
  ~ClassRegistration() { UnregisterClassFactory(clsid_); }
  ClassRegistration(const ClassRegistration&) = delete;
  ClassRegistration& operator=(const ClassRegistration&) = delete;

 private:
  CLSID clsid_;
};

}  // namespace com

#endif  // COM_CLASS_REGISTRY_H
