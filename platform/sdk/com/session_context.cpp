#include "sdk/com/session_context.h"

#include "lqtools/library_thread.h"

namespace sdk {

// The session's tokens stay valid: a host hands a logon token on to later
// requests, which log on with it after this session is gone.
SessionContext::~SessionContext() {
  // The last release of a session object ends here, inside its caller's
  // release: a failure (out of memory) is logged, never thrown from here.
  lqtools::RunLogged("SessionContext::~SessionContext",
                     [this] { repository->releaseSession(caller, temporaryFolderId_); });
}

std::string SessionContext::defaultToken() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (defaultToken_.empty()) defaultToken_ = repository->directory().issueToken(caller.userId, cmsName);
  return defaultToken_;
}

std::string SessionContext::serializedSession() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (serialized_.empty()) serialized_ = repository->directory().issueToken(caller.userId);
  return serialized_;
}

std::int32_t SessionContext::temporaryFolderId() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (temporaryFolderId_ == 0) temporaryFolderId_ = repository->createTemporaryFolder(caller);
  return temporaryFolderId_;
}

}  // namespace sdk
