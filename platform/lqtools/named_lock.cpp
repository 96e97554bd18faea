#include "lqtools/named_lock.h"

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

#include "lqtools/process_lifetime.h"

namespace {

// The process's named locks. A std::map keeps every lock at a fixed address,
// so a reference taken once stays valid while other ids are added.
class NamedLockRegistry {
 public:
  std::shared_mutex& lockFor(int id) {
    std::lock_guard<std::mutex> hold(mutex_);
    return locks_[id];
  }

 private:
  std::mutex mutex_;
  std::map<int, std::shared_mutex> locks_;
};

std::shared_mutex& namedLock(int id) {
  static lqtools::detail::ProcessLifetime<NamedLockRegistry> registry;
  return registry.get().lockFor(id);
}

}  // namespace

CISemaphore::CISemaphore(int id) : id_(id), lock_(namedLock(id)) {}

CISemaphore::~CISemaphore() { unlock(); }

void CISemaphore::requireNothingHeld(const char* operation) const {
  if (held_ != Held::Nothing) {
    throw std::logic_error(std::string("CISemaphore ") + std::to_string(id_) + ": " + operation +
                           " while this object already holds the lock");
  }
}

void CISemaphore::read_lock() {
  requireNothingHeld("read_lock");
  lock_.lock_shared();
  held_ = Held::Read;
}

void CISemaphore::write_lock() {
  requireNothingHeld("write_lock");
  lock_.lock();
  held_ = Held::Write;
}

void CISemaphore::unlock() noexcept {
  if (held_ == Held::Read) lock_.unlock_shared();
  if (held_ == Held::Write) lock_.unlock();
  held_ = Held::Nothing;
}
