/*
 * Keeps each endpoint's idle connections in a Slot found through a map guarded by the pool mutex,
 * while each Slot's own mutex guards its deque of idle connections. slot() counts a holder, and
 * leave() drops the Slot once it has no holders and no idle connections. acquire() takes from the
 * back of the deque or opens a new connection, and release() pushes to the back up to maxIdle.
 * Connections and Slots being removed are moved into locals declared before the lock guards, so
 * they are destroyed after every lock is released.
 */
#include "norvex/iiop/ob_connection_pool.h"

#include <vector>

OBConnectionPool& OBConnectionPool::instance() {
  // Allocated and never deleted, so it is still valid while static objects are being destroyed.
  static OBConnectionPool* const pool = new OBConnectionPool;
  return *pool;
}

OBConnectionPool::SlotRef OBConnectionPool::slot(const OBEndpoint& endpoint) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = slots_.find(endpoint);
  if (found == slots_.end()) {
    found = slots_.emplace(endpoint, std::unique_ptr<Slot>(new Slot(endpoint))).first;
  }
  Slot& slot = *found->second;
  ++slot.holders_;
  return SlotRef(*this, slot);
}

void OBConnectionPool::leave(Slot& slot) noexcept {
  std::unique_ptr<Slot> removed;  // destroyed after the lock is released
  std::lock_guard<std::mutex> lock(mutex_);
  // Holders are counted under the pool lock: with two SlotRefs, the first leave() only takes the
  // count down to one and returns.
  if (--slot.holders_ != 0) return;
  {
    // Nobody else can fill it now: only a holder gives connections back.
    std::lock_guard<std::mutex> slotLock(slot.mutex_);
    if (!slot.idle_.empty()) return;  // kept for the endpoint's next channel
  }
  const auto found = slots_.find(slot.endpoint_);
  removed = std::move(found->second);
  slots_.erase(found);
}

OBConnectionPool::Lease OBConnectionPool::acquire(Slot& slot, const OBConnectDeadline& connectDeadline) {
  {
    std::lock_guard<std::mutex> lock(slot.mutex_);
    if (!slot.idle_.empty()) {
      Lease lease{std::move(slot.idle_.back()), true};  // the most recently used one
      slot.idle_.pop_back();
      return lease;
    }
  }
  // Connecting happens outside the slot's lock, so other callers of this endpoint are not held up
  // by a slow connect.
  return Lease{OBConnection::open(slot.endpoint_.host, slot.endpoint_.port, connectDeadline.start()), false};
}

OBConnectionPool::Lease OBConnectionPool::acquireChecked(Slot& slot,
                                                         const OBConnectDeadline& connectDeadline) {
  for (;;) {
    Lease lease = acquire(slot, connectDeadline);
    // A new connection is returned unchecked; a stale reused one is destroyed with the lease, and
    // the loop goes on until the idle list is empty and a new connection is opened.
    if (!lease.reused || !lease.connection->closedWhileIdle()) return lease;
    // Closed by the server while idle: dropped here, and the next one tried.
  }
}

OBConnectionPool::Lease OBConnectionPool::acquireNew(Slot& slot, const OBConnectDeadline& connectDeadline) {
  std::deque<std::unique_ptr<OBConnection> > closing;
  {
    std::lock_guard<std::mutex> lock(slot.mutex_);
    // Swapped out under the lock and cleared after it, so sockets close with no lock held.
    closing.swap(slot.idle_);
  }
  closing.clear();
  return Lease{OBConnection::open(slot.endpoint_.host, slot.endpoint_.port, connectDeadline.start()), false};
}

void OBConnectionPool::release(Slot& slot, std::unique_ptr<OBConnection> connection, size_t maxIdle) {
  std::unique_ptr<OBConnection> surplus;
  std::lock_guard<std::mutex> lock(slot.mutex_);
  if (slot.idle_.size() < maxIdle) {
    slot.idle_.push_back(std::move(connection));
  } else {
    surplus = std::move(connection);  // closed after the lock is released
  }
}

void OBConnectionPool::closeIdle() {
  // Both are destroyed, closing the connections, after the locks are released.
  std::vector<std::deque<std::unique_ptr<OBConnection> > > closing;
  std::vector<std::unique_ptr<Slot> > removed;
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto entry = slots_.begin(); entry != slots_.end();) {
    Slot& slot = *entry->second;
    {
      std::lock_guard<std::mutex> slotLock(slot.mutex_);
      if (!slot.idle_.empty()) {
        closing.emplace_back();
        closing.back().swap(slot.idle_);
      }
    }
    // A held slot keeps its place with an emptied idle list; an unheld one is erased, and its Slot
    // waits in `removed`.
    if (slot.holders_ != 0) {
      ++entry;
      continue;
    }
    removed.push_back(std::move(entry->second));
    entry = slots_.erase(entry);
  }
}

size_t OBConnectionPool::idleCount(const OBEndpoint& endpoint) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = slots_.find(endpoint);
  if (found == slots_.end()) return 0;
  std::lock_guard<std::mutex> slotLock(found->second->mutex_);
  return found->second->idle_.size();
}

size_t OBConnectionPool::slotCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return slots_.size();
}
