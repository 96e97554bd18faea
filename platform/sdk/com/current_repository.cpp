/*
 * Keeps the process-wide repository in a function-local static slot guarded by its own mutex;
 * CurrentRepository creates an empty repository on first use when none was installed.
 */
#include "sdk/com/current_repository.h"

#include <mutex>

namespace sdk {

namespace {
std::mutex& SlotMutex() {
  static std::mutex mutex;
  return mutex;
}
RepositoryPtr& Slot() {
  static RepositoryPtr repository;
  return repository;
}
}  // namespace

void InstallRepository(RepositoryPtr repository) {
  std::lock_guard<std::mutex> lock(SlotMutex());
  Slot() = std::move(repository);
}

RepositoryPtr CurrentRepository() {
  std::lock_guard<std::mutex> lock(SlotMutex());
  if (!Slot()) Slot() = Repository::Create();
  return Slot();
}

}  // namespace sdk
