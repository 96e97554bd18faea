// rendohelper: the client framework the library is written against
// (libRendoHelperw). Everything lives in the namespace RENDO_NS:
// Rendolibhelper500 on the 64-bit line, Rendolibhelper400 on the 32-bit line
#include "tessaran/line.h"  // fixes TESSARAN_LINE32 for every includer

// (TESSARAN_LINE32). Wide text is QUASTEL_NS::SWCharString / char16_t. What
// each type promises:
//
// ServiceMgrFactory, IServiceMgr (service_manager.h)
//   getServiceMgr(): the process's counted service manager; setServiceMgr
//   replaces it (tests, hosts). lookup(out service, LB_ID, service name,
//   counted ServerSpec, user URI, logon token, helper factory): a new
//   ManagedService bound to a live server, empty when the factory makes no
//   helper, or RendoFrameworkException INVALID_LOOKUP / SERVER_NOT_FOUND /
//   NO_LIVE_SERVER. No lookup argument is ever logged or traced.
//
// ServerSpec (server_spec.h)
//   Counted (cluster name, server kind, server name, failover flag); the
//   server name keys the server registry.
//
// ServerSession, SessionManager (server_session.h)
//   getServerSession(): the current counted session (empty until the host
//   sets one with setServerSession); getLogonToken(), getUserURI().
//
// ServerRegistry (server_registry.h)
//   Server name -> stringified references, from in-process entries, the
//   setting TESSARAN_REPORT_SERVERS ("name=REF[,REF...];...") or the file
//   named by TESSARAN_REPORT_SERVERS_FILE (one "name=REF" per line, '#'
//   comments); bad lines are skipped and logged by number.
//
// IManagedService (managed_service_interface.h)
//   Counted service interface: LB_ID, getServiceName(); nested IStubHelper
//   (slots addRef, release, dtor, narrow, releaseStub, getService,
//   isRecoverable, narrowProbesServer) and IHelperFactory (create; no
//   virtual destructor).
//
// ManagedService (managed_service.h)
//   The service: public atomic `state` (ACTIVE, FAILED, SUSPENDED, DEAD);
//   pulse, getSessionLock/releaseSessionLock (a recursive mutex per service),
//   checkState, getStub (lent), isRecoverable, reValidate (moves to the next
//   live registered reference; DEAD and a framework exception when none),
//   triggerTestExceptions, getServiceName; the settable class settings
//   INVOKE_LOOP_INSANITY and TESTS_ENABLED; suspend/resume,
//   injectTestException, boundServerIndex. All operations are virtual.
//
// AbstractStubHelper (abstract_stub_helper.h)
//   Base of a service's stub helper: getService (a live stub of the spec's
//   server) and isRecoverable; a service adds narrow, releaseStub and
//   narrowProbesServer.
//
// IsRecoverableFailure (recoverable.h)
//   True only for TRANSIENT, COMM_FAILURE and OBJECT_NOT_EXIST that
//   completed NO: a call that may have run is never repeated.
//
// RendoFrameworkException (framework_exception.h)
//   Thrown by value. ErrorCodes (1-3 the lookup's, 15/16/17 the callers'),
//   message, resource id (RES_*), parameters (plain form up to 8; CORBA
//   form: the exception's description first, then up to 3, plus the source
//   position on the 64-bit line), the CORBA exception's copy and id,
//   toString().
//
// Name constants (property_names.h, engine_services.h)
//   WP_SI_* repository property names (wide _W and narrow forms, global);
//   NativeChar_Services::Rendo_LQ_* engine service names.
//
// TemporaryFiles (temporary_files.h; 32-bit line)
//   Initialize(name, cms), GetInstance(), GetServerTempDirectory(): the
//   server's temporary directory (TESSARAN_SERVER_TEMP_DIR, else
//   $TMPDIR/tessaran-<uid>/srvtmp; tests put their own folder in its place).
#ifndef RENDOHELPER_RENDOHELPER_H
#define RENDOHELPER_RENDOHELPER_H

#include "rendohelper/abstract_stub_helper.h"
#include "rendohelper/engine_services.h"
#include "rendohelper/framework_exception.h"
#include "rendohelper/managed_service.h"
#include "rendohelper/managed_service_interface.h"
#include "rendohelper/namespace.h"
#include "rendohelper/property_names.h"
#include "rendohelper/recoverable.h"
#include "rendohelper/server_registry.h"
#include "rendohelper/server_session.h"
#include "rendohelper/server_spec.h"
#include "rendohelper/service_manager.h"
#include "rendohelper/temporary_files.h"

#endif  // RENDOHELPER_RENDOHELPER_H
