#include "report/ovvelisca.h"

#include <cstring>

#include "LQCorbaGen/OVVSKServer_proxy.h"
#include "LQCorbaGen/OVVSK_helper.h"
#include "lqtools/log.h"
#include "quastelw/refcount.h"
#include "quastelw/swcharstring.h"
#include "rendohelper/rendohelper.h"
#include "report/request_xml.h"

namespace {

using QUASTEL_NS::CSmartRefCountPtr;
using QUASTEL_NS::SWCharString;

// Thrown (as a C string) when the framework gives no report-server service.
constexpr const char* kNoServer = "no VSK available";

// The report server named by a logon token: its text up to the first '@'
// (the whole token when it has none).
SWCharString ServerNameOf(const char* logonToken) {
  const char* at = std::strchr(logonToken, '@');
  const std::size_t length =
      at != nullptr ? static_cast<std::size_t>(at - logonToken) : std::strlen(logonToken);
  SWCharString name;
  name.fromUTF8(logonToken, length);
  return name;
}

// Looks the managed "OVVSK" service up on the token's report server and wraps
// it in a new retry proxy (one count, the caller's).
OVVSKServer_OVVSK* LookUpReportServer(const char* logonToken) {
  CSmartRefCountPtr<RENDO_NS::IServiceMgr> manager = RENDO_NS::ServiceMgrFactory::getServiceMgr();
  CSmartRefCountPtr<RENDO_NS::ServerSpec> spec;
  spec.attach(new RENDO_NS::ServerSpec(SWCharString(), u"orvikserver", ServerNameOf(logonToken), true));
  OVVSK_HelperFactory factory;
  const SWCharString serviceName(u"OVVSK");
  // The framework session's identity, not the client's token.
  const SWCharString frameworkToken = RENDO_NS::SessionManager::getServerSession()->getLogonToken();
  const SWCharString userURI = RENDO_NS::SessionManager::getServerSession()->getUserURI();

  CSmartRefCountPtr<RENDO_NS::IManagedService> service;
  manager->lookup(service, RENDO_NS::IManagedService::LB_ID, serviceName, spec, userURI, frameworkToken,
                  &factory);
  if (!service) throw kNoServer;
  OBObjVar<OVVSKServer_OVVSKProxy> proxy(new OVVSKServer_OVVSKProxy(service));
  // A service the proxy cannot use (not a managed service of the framework)
  // makes no server: every call through it would fail.
  if (!proxy->hasManagedService()) throw kNoServer;
  return proxy._retn();
}

}  // namespace

OVVelisca::OVVelisca(const char* token) {
  if (token == nullptr) token = "";
  const std::size_t kept = strnlen(token, kLogonTokenSize - 1);
  std::memcpy(logonToken, token, kept);
  std::memset(logonToken + kept, 0, kLogonTokenSize - kept);
  if (token[kept] != '\0') {
    // A cut token no longer matches its logon, and the server will refuse it:
    // say so (without the token), since the server's answer will not.
    PXLogError(report_call::kLogLevel, "OVVelisca::OVVelisca",
               "the logon token is longer than %d bytes; only its first %d bytes are kept",
               static_cast<int>(kLogonTokenSize - 1), static_cast<int>(kLogonTokenSize - 1));
  }
}

OVVelisca::OVVelisca(const OVVelisca& other) : server(other.heldServer()) {
  std::memcpy(logonToken, other.logonToken, kLogonTokenSize);
}

OVVelisca& OVVelisca::operator=(const OVVelisca& other) {
  if (this == &other) return *this;
  std::memcpy(logonToken, other.logonToken, kLogonTokenSize);
  OBObjVar<OVVSKServer_OVVSK> otherServer = other.heldServer();
  std::lock_guard<std::mutex> guard(serverGuard);
  // The holder keeps its reference when both hold the same object.
  server = otherServer;
  return *this;
}

OVVelisca::~OVVelisca() = default;

OBObjVar<OVVSKServer_OVVSK> OVVelisca::heldServer() const {
  std::lock_guard<std::mutex> guard(serverGuard);
  return server;
}

OBObjVar<OVVSKServer_OVVSK>& OVVelisca::GetServer() {
  // Check, lookup and store are one step, so two threads never make two
  // proxies for one client. Once filled, the holder is not written again
  // (short of an assignment), so callers use it after the guard is gone.
  std::lock_guard<std::mutex> guard(serverGuard);
  if (server.is_nil()) server = LookUpReportServer(logonToken);
  return server;
}

int OVVelisca::InitInstance(zq_utf8string& err) {
  err = "";
  const zq_utf8string userInfo = report_request::UserInfo(logonToken);
  const report_call::Reply reply =
      report_call::Call(GetServer(), [&](OVVSKServer_OVVSK& vsk, ASFTypes_UTF8String*& answer) {
        return vsk.initInstance(report_call::Octets(userInfo), answer);
      });
  if (reply.succeeded()) return 0;
  err = reply.answer;
  return -1;
}

int OVVelisca::CloseInstance(zq_utf8string& err) {
  err = "";
  const OBObjVar<OVVSKServer_OVVSK> held = heldServer();
  if (held.is_nil()) return 0;
  const report_call::Reply reply =
      report_call::Call(held, [&](OVVSKServer_OVVSK& vsk, ASFTypes_UTF8String*& answer) {
        return vsk.closeInstance(report_call::NoSessionKey(), answer);
      });
  if (reply.succeeded()) return 0;
  err = reply.answer;
  return -1;
}
