// The framework's server session: the logged-on identity a lookup is made
// for, and the manager that holds the process's current one.
//
// ServerSession (counted, immutable): getLogonToken(), getUserURI(). The
// token is a secret: the framework passes it on and never logs or traces it.
//
// SessionManager::getServerSession(): the current session, never null (an
// empty session, with empty token and URI, until the host sets one).
// setServerSession(session): the host's (or a test's) way to set it; null
// restores the empty session. serverSessionRequests() counts the calls of
// getServerSession, for tests.
#ifndef RENDOHELPER_SERVER_SESSION_H
#define RENDOHELPER_SERVER_SESSION_H

#include <cstdint>

#include "quastelw/refcount.h"
#include "quastelw/swcharstring.h"
#include "rendohelper/namespace.h"

namespace RENDO_NS {

class ServerSession : public QUASTEL_NS::CRefCount {
 public:
  ServerSession(const QUASTEL_NS::SWCharString& userURI, const QUASTEL_NS::SWCharString& logonToken)
      : userURI_(userURI), logonToken_(logonToken) {}

  QUASTEL_NS::SWCharString getLogonToken() const { return logonToken_; }
  QUASTEL_NS::SWCharString getUserURI() const { return userURI_; }

 private:
  const QUASTEL_NS::SWCharString userURI_;
  const QUASTEL_NS::SWCharString logonToken_;
};

class SessionManager {
 public:
  static QUASTEL_NS::CSmartRefCountPtr<ServerSession> getServerSession();
  static void setServerSession(const QUASTEL_NS::CSmartRefCountPtr<ServerSession>& session);
  static uint64_t serverSessionRequests();
};

}  // namespace RENDO_NS

#endif  // RENDOHELPER_SERVER_SESSION_H
