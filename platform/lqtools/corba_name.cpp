#include "lqtools/corba_name.h"

#include <mutex>

#include "lqtools/process_lifetime.h"

namespace {

struct NameStore {
  std::mutex mutex;
  zq_utf8string name;
};

NameStore& store() {
  static lqtools::detail::ProcessLifetime<NameStore> instance;
  return instance.get();
}

}  // namespace

void SetCorbaNameServer(const char* name) {
  zq_utf8string copy(name);  // reads up to the first NUL; null reads as empty
  std::lock_guard<std::mutex> hold(store().mutex);
  store().name = std::move(copy);
}

zq_utf8string GetCorbaNameServer() {
  std::lock_guard<std::mutex> hold(store().mutex);
  return store().name;
}
