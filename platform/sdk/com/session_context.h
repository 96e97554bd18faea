// What every COM object of one enterprise session shares: the repository,
// the caller (user and session id) and the session's lazily made state.
// Dropped with the last object of the session; the repository then releases
// the session's repository locks and temporary folder.
#ifndef SDK_COM_SESSION_CONTEXT_H
#define SDK_COM_SESSION_CONTEXT_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "sdk/repository/repository.h"

namespace sdk {

class SessionContext {
 public:
  SessionContext(RepositoryPtr repo, Caller caller, std::string cmsName)
      : repository(std::move(repo)), caller(caller), cmsName(std::move(cmsName)) {}
  ~SessionContext();
  SessionContext(const SessionContext&) = delete;
  SessionContext& operator=(const SessionContext&) = delete;

  const RepositoryPtr repository;
  const Caller caller;
  const std::string cmsName;

  std::string defaultToken();
  std::string serializedSession();
  std::int32_t temporaryFolderId();

 private:
  std::mutex mutex_;
  std::string defaultToken_;
  std::string serialized_;
  std::int32_t temporaryFolderId_ = 0;
};

using SessionPtr = std::shared_ptr<SessionContext>;

}  // namespace sdk

#endif  // SDK_COM_SESSION_CONTEXT_H
