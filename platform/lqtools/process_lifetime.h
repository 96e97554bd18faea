// ProcessLifetime<T>: a process-wide object built on first use and never
// destroyed.
//
// The tool library's shared state (the log sink, the named locks, the CMS
// name) is reached from host threads that may still run while the process
// exits, and from other libraries' static destructors. Destroying that state
// at exit would leave them with a dangling object (or destroy a lock that a
// detached thread still holds), so it is kept alive until the process ends.
// Internal to the tool library.
#ifndef LQTOOLS_PROCESS_LIFETIME_H
#define LQTOOLS_PROCESS_LIFETIME_H

#include <new>
#include <utility>

namespace lqtools {
namespace detail {

template <typename T>
class ProcessLifetime {
 public:
  template <typename... Args>
  explicit ProcessLifetime(Args&&... args) {
    new (storage_) T(std::forward<Args>(args)...);
  }
  ProcessLifetime(const ProcessLifetime&) = delete;
  ProcessLifetime& operator=(const ProcessLifetime&) = delete;
  ~ProcessLifetime() = default;  // deliberately leaves the object alive

  T& get() noexcept { return *std::launder(reinterpret_cast<T*>(storage_)); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace detail
}  // namespace lqtools

#endif  // LQTOOLS_PROCESS_LIFETIME_H
