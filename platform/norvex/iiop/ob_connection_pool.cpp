#include "norvex/iiop/ob_connection_pool.h"

OBConnectionPool& OBConnectionPool::instance() {
  static OBConnectionPool pool;
  return pool;
}

OBConnectionPool::Lease OBConnectionPool::acquire(const OBEndpoint& endpoint, const OBConnectDeadline& connectDeadline) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = idle_.find(endpoint);
    if (found != idle_.end() && !found->second.empty()) {
      Lease lease{std::move(found->second.back()), true};  // the most recently used one
      found->second.pop_back();
      return lease;
    }
  }
  return Lease{OBConnection::open(endpoint.host, endpoint.port, connectDeadline.start()), false};
}

OBConnectionPool::Lease OBConnectionPool::acquireChecked(const OBEndpoint& endpoint,
                                                         const OBConnectDeadline& connectDeadline) {
  for (;;) {
    Lease lease = acquire(endpoint, connectDeadline);
    if (!lease.reused || !lease.connection->closedWhileIdle()) return lease;
    // Closed by the server while idle: dropped here, and the next one tried.
  }
}

OBConnectionPool::Lease OBConnectionPool::acquireNew(const OBEndpoint& endpoint,
                                                     const OBConnectDeadline& connectDeadline) {
  std::deque<std::unique_ptr<OBConnection> > closing;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = idle_.find(endpoint);
    if (found != idle_.end()) closing.swap(found->second);
  }
  closing.clear();
  return Lease{OBConnection::open(endpoint.host, endpoint.port, connectDeadline.start()), false};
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
