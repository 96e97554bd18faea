// Finding a live server of a service (used by ManagedService and
// AbstractStubHelper; not for callers outside the framework).
//
// The registered references of the spec's server are tried in turn from
// `startAt` (wrapping round, so the one before `startAt` is tried last);
// without failover only the first one is tried. A reference is live when the
// helper narrows it to a stub (and, when the helper's narrow does not ask the
// server, when a remote _is_a of the stub's own repository id answers yes).
// A CORBA system exception while probing makes the reference dead and the
// next one is tried; any other exception passes to the caller.
//
// Throws RendoFrameworkException SERVER_NOT_FOUND when the registry knows no
// reference of the server, NO_LIVE_SERVER (CORBA form with the last probe's
// exception when there was one) when none is live. Neither names the server:
// its name comes from the logon token and may be the whole token.
#ifndef RENDOHELPER_LIVE_SERVER_H
#define RENDOHELPER_LIVE_SERVER_H

#include <cstddef>

#include "rendohelper/managed_service_interface.h"
#include "rendohelper/namespace.h"
#include "rendohelper/server_spec.h"

namespace RENDO_NS {
namespace detail {

struct LiveStub {
  CORBA_Object* stub = nullptr;  // one count, made by the helper's narrow: release with its releaseStub
  std::size_t index = 0;         // of the reference in the registry's list
};

LiveStub BindLiveServer(IManagedService::IStubHelper& helper, const QUASTEL_NS::SWCharString& serviceName,
                        const ServerSpec& spec, std::size_t startAt);

}  // namespace detail
}  // namespace RENDO_NS

#endif  // RENDOHELPER_LIVE_SERVER_H
