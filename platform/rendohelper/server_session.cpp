/*
 * Holds the process's current ServerSession behind a mutex, creating an empty one on first use or
 * when null is set, so getServerSession never returns null. A relaxed atomic counts
 * getServerSession calls without taking the lock.
 */
#include "rendohelper/server_session.h"

#include <atomic>
#include <mutex>

namespace RENDO_NS {
namespace {

using QUASTEL_NS::CSmartRefCountPtr;

struct CurrentSession {
  std::mutex mutex;
  CSmartRefCountPtr<ServerSession> session;
  // Atomic so the count can be raised before the lock is taken and read without it; relaxed
  // because it orders nothing else.
  std::atomic<uint64_t> requests{0};
};

CurrentSession& current() {
  static CurrentSession instance;
  return instance;
}

CSmartRefCountPtr<ServerSession> EmptySession() {
  CSmartRefCountPtr<ServerSession> empty;
  empty.attach(new ServerSession(u"", u""));
  return empty;
}

}  // namespace

CSmartRefCountPtr<ServerSession> SessionManager::getServerSession() {
  CurrentSession& state = current();
  state.requests.fetch_add(1, std::memory_order_relaxed);
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.session) state.session = EmptySession();
  return state.session;
}

void SessionManager::setServerSession(const CSmartRefCountPtr<ServerSession>& session) {
  CurrentSession& state = current();
  // The empty replacement is built before the lock is taken.
  CSmartRefCountPtr<ServerSession> replacement = session ? session : EmptySession();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.session = replacement;
}

uint64_t SessionManager::serverSessionRequests() {
  return current().requests.load(std::memory_order_relaxed);
}

}  // namespace RENDO_NS
