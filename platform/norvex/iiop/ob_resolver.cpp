#include "norvex/iiop/ob_resolver.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

#include "lqtools/library_thread.h"
#include "norvex/except/system_exceptions.h"
#include "norvex/iiop/ob_resolver_test_hooks.h"

OBAddressList& OBAddressList::operator=(OBAddressList&& other) noexcept {
  if (this != &other) {
    if (list_ != nullptr) freeaddrinfo(list_);
    list_ = other.list_;
    other.list_ = nullptr;
  }
  return *this;
}

OBAddressList::~OBAddressList() {
  if (list_ != nullptr) freeaddrinfo(list_);
}

namespace {

addrinfo Hints(int flags) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags;
  return hints;
}

[[noreturn]] void ThrowUnresolved(const char* reason) { throw CORBA_TRANSIENT(reason, 0, CORBA_COMPLETED_NO); }

std::atomic<norvex_test::HostLookup> g_hostLookup{&::getaddrinfo};

constexpr char kLookupCaption[] = "OBResolve";

// One name to look up, shared by the caller that may give up waiting for it
// and the lookup thread: whichever lets go last frees it. Guarded by the
// pool's mutex.
struct Lookup {
  Lookup(std::string h, std::string s) : host(std::move(h)), service(std::move(s)) {}
  ~Lookup() {
    if (result != nullptr) freeaddrinfo(result);
  }

  const std::string host;
  const std::string service;
  bool finished = false;
  int status = EAI_AGAIN;
  addrinfo* result = nullptr;
};

// The line of names and the threads that look them up.
struct LookupPool {
  std::mutex mutex;
  std::condition_variable ended;  // some lookup finished
  std::deque<std::shared_ptr<Lookup>> line;
  unsigned threads = 0;
};

LookupPool& Pool() {
  // Never destroyed: a lookup thread may outlive every caller, up to the
  // process's exit.
  static LookupPool* const pool = new LookupPool;
  return *pool;
}

// A lookup thread: takes names from the line until it is empty.
void RunLookups() {
  LookupPool& pool = Pool();
  std::unique_lock<std::mutex> hold(pool.mutex);
  while (!pool.line.empty()) {
    const std::shared_ptr<Lookup> lookup = std::move(pool.line.front());
    pool.line.pop_front();
    hold.unlock();
    const addrinfo hints = Hints(AI_NUMERICSERV);
    addrinfo* found = nullptr;
    const int status = g_hostLookup.load()(lookup->host.c_str(), lookup->service.c_str(), &hints, &found);
    hold.lock();
    lookup->status = status;
    lookup->result = found;
    lookup->finished = true;
    pool.ended.notify_all();
  }
  --pool.threads;
}

}  // namespace

norvex_test::HostLookup norvex_test::SetHostLookup(HostLookup lookup) {
  return g_hostLookup.exchange(lookup != nullptr ? lookup : &::getaddrinfo);
}

unsigned norvex_test::LookupThreadCount() {
  LookupPool& pool = Pool();
  std::lock_guard<std::mutex> hold(pool.mutex);
  return pool.threads;
}

OBAddressList OBResolve(const std::string& host, CORBA_UShort port, const OBDeadline& deadline) {
  const std::string service = std::to_string(port);
  addrinfo* list = nullptr;
  const addrinfo numeric = Hints(AI_NUMERICHOST | AI_NUMERICSERV);
  if (getaddrinfo(host.c_str(), service.c_str(), &numeric, &list) == 0) return OBAddressList(list);

  if (deadline.none()) {
    const addrinfo hints = Hints(AI_NUMERICSERV);
    if (g_hostLookup.load()(host.c_str(), service.c_str(), &hints, &list) != 0) {
      ThrowUnresolved("cannot resolve the server's host");
    }
    return OBAddressList(list);
  }

  // The system resolver blocks, so it runs on a lookup thread while the
  // caller waits no longer than the deadline. (Threads of the ORB's own
  // rather than the system's asynchronous lookup, whose internal threads are
  // invisible to thread checkers and to the host's own thread hooks.)
  auto lookup = std::make_shared<Lookup>(host, service);
  LookupPool& pool = Pool();
  std::unique_lock<std::mutex> hold(pool.mutex);
  pool.line.push_back(lookup);
  if (pool.threads < kLookupThreads) {
    try {
      lqtools::StartLibraryThread(kLookupCaption, RunLookups).detach();
      ++pool.threads;
    } catch (const std::system_error&) {
      // With a lookup thread alive the name is taken in turn; without one it
      // never would be.
      if (pool.threads == 0) {
        pool.line.pop_back();
        ThrowUnresolved("cannot resolve the server's host");
      }
    }
  }

  while (!lookup->finished && !deadline.passed()) pool.ended.wait_for(hold, deadline.left());
  if (!lookup->finished) {
    // Not yet begun: nobody needs it any more.
    const auto waiting = std::find(pool.line.begin(), pool.line.end(), lookup);
    if (waiting != pool.line.end()) pool.line.erase(waiting);
    ThrowUnresolved("cannot resolve the server's host within the connect timeout");
  }
  if (lookup->status != 0) ThrowUnresolved("cannot resolve the server's host");
  OBAddressList addresses(lookup->result);
  lookup->result = nullptr;
  return addresses;
}
