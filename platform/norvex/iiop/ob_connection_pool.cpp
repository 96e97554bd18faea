#include "norvex/iiop/ob_connection_pool.h"

OBConnectionPool& OBConnectionPool::instance() {
  static OBConnectionPool pool;
  return pool;
}

OBConnectionPool::Lease OBConnectionPool::acquire(const OBEndpoint& endpoint, const OBDeadline& connectDeadline) {
  for (;;) {
    std::unique_ptr<OBConnection> candidate;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto found = idle_.find(endpoint);
      if (found == idle_.end() || found->second.empty()) break;
      candidate = std::move(found->second.back());  // the most recently used one
      found->second.pop_back();
    }
    if (!candidate->closedWhileIdle()) return Lease{std::move(candidate), true};
    // Closed by the server while idle: drop it and try the next.
  }
  return Lease{OBConnection::open(endpoint.host, endpoint.port, connectDeadline), false};
}

void OBConnectionPool::release(const OBEndpoint& endpoint, std::unique_ptr<OBConnection> connection,
                               size_t maxIdle) {
  std::unique_ptr<OBConnection> surplus;
  std::lock_guard<std::mutex> lock(mutex_);
  auto& connections = idle_[endpoint];
  if (connections.size() < maxIdle) {
    connections.push_back(std::move(connection));
  } else {
    surplus = std::move(connection);  // closed after the lock is released
  }
}

void OBConnectionPool::closeIdle() {
  std::map<OBEndpoint, std::deque<std::unique_ptr<OBConnection> > > closing;
  std::lock_guard<std::mutex> lock(mutex_);
  closing.swap(idle_);
}

size_t OBConnectionPool::idleCount(const OBEndpoint& endpoint) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = idle_.find(endpoint);
  return found == idle_.end() ? 0 : found->second.size();
}
