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
#include <vector>

#include "lqtools/library_thread.h"
#include "norvex/except/system_exceptions.h"
#if TESSARAN_TEST_SEAMS
#include "norvex/iiop/ob_resolver_test_hooks.h"
#endif

OBAddressList::OBAddressList(addrinfo* list) {
  if (list != nullptr) list_.reset(list, &freeaddrinfo);
}

namespace {

addrinfo Hints(int flags) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags;
  return hints;
}

[[noreturn]] void ThrowUnresolved(const char* reason) {
  throw CORBA_TRANSIENT(reason, 0, CORBA_COMPLETED_NO);
}

#if TESSARAN_TEST_SEAMS
std::atomic<norvex_test::HostLookup> g_hostLookup{&::getaddrinfo};
#endif

// The system resolver (or, in a build with the test seams, what a test put
// in its place).
int LookUpHost(const char* host, const char* service, const addrinfo* hints, addrinfo** found) {
#if TESSARAN_TEST_SEAMS
  return g_hostLookup.load()(host, service, hints, found);
#else
  return ::getaddrinfo(host, service, hints, found);
#endif
}

constexpr char kLookupCaption[] = "OBResolve";

// One lookup of host:port, shared by every caller of that name and port
// while it waits or runs, and by the lookup thread that runs it. Guarded by
// the pool's mutex.
struct Lookup {
  Lookup(std::string h, std::string s) : host(std::move(h)), service(std::move(s)) {}

  const std::string host;
  const std::string service;
  unsigned waiters = 0;  // callers still waiting for it
  bool finished = false;
  int status = EAI_AGAIN;
  OBAddressList result;
};

// The line of lookups and the threads that run them.
struct LookupPool {
  std::mutex mutex;
  std::condition_variable ended;                 // some lookup finished
  std::deque<std::shared_ptr<Lookup>> line;      // not yet begun, oldest first
  std::vector<std::shared_ptr<Lookup>> running;  // one per lookup thread at most
  unsigned threads = 0;
};

LookupPool& Pool() {
  // Never destroyed: a lookup thread may outlive every caller, up to the
  // process's exit.
  static LookupPool* const pool = new LookupPool;
  return *pool;
}

bool HostBeingLookedUp(const LookupPool& pool, const std::string& host) {
  return std::any_of(pool.running.begin(), pool.running.end(),
                     [&host](const std::shared_ptr<Lookup>& lookup) { return lookup->host == host; });
}

// The lookup of host:port that is waiting or running, else null.
std::shared_ptr<Lookup> LookupInFlight(const LookupPool& pool, const std::string& host,
                                       const std::string& service) {
  const auto same = [&](const std::shared_ptr<Lookup>& lookup) {
    return lookup->host == host && lookup->service == service;
  };
  const auto running = std::find_if(pool.running.begin(), pool.running.end(), same);
  if (running != pool.running.end()) return *running;
  const auto waiting = std::find_if(pool.line.begin(), pool.line.end(), same);
  return waiting != pool.line.end() ? *waiting : nullptr;
}

// Takes the oldest lookup in the line whose name no other thread is looking
// up (a name held by a silent name server holds one thread, not all of
// them), or null when there is none.
std::shared_ptr<Lookup> TakeNextLookup(LookupPool& pool) {
  const auto next = std::find_if(
      pool.line.begin(), pool.line.end(),
      [&pool](const std::shared_ptr<Lookup>& lookup) { return !HostBeingLookedUp(pool, lookup->host); });
  if (next == pool.line.end()) return nullptr;
  pool.running.push_back(*next);
  pool.line.erase(next);
  return pool.running.back();
}

void FinishLookup(LookupPool& pool, Lookup& lookup, int status, OBAddressList result) noexcept {
  lookup.status = status;
  lookup.result = std::move(result);
  lookup.finished = true;
  const auto found =
      std::find_if(pool.running.begin(), pool.running.end(),
                   [&lookup](const std::shared_ptr<Lookup>& running) { return running.get() == &lookup; });
  if (found != pool.running.end()) pool.running.erase(found);
  pool.ended.notify_all();
}

// A lookup thread's place in the pool: whichever way the thread ends, the
// lookup it was running fails (its callers are woken, not left waiting for
// their deadline) and the thread no longer counts, so new names get threads.
class LookupThreadPlace {
 public:
  LookupThreadPlace(LookupPool& pool, std::unique_lock<std::mutex>& hold) : pool_(pool), hold_(hold) {}
  LookupThreadPlace(const LookupThreadPlace&) = delete;
  LookupThreadPlace& operator=(const LookupThreadPlace&) = delete;
  ~LookupThreadPlace() {
    if (!hold_.owns_lock()) hold_.lock();
    if (current) FinishLookup(pool_, *current, EAI_FAIL, OBAddressList());
    --pool_.threads;
  }

  std::shared_ptr<Lookup> current;  // the lookup this thread runs

 private:
  LookupPool& pool_;
  std::unique_lock<std::mutex>& hold_;
};

// A lookup thread: runs lookups from the line until none is left that it
// may take.
void RunLookups() {
  LookupPool& pool = Pool();
  std::unique_lock<std::mutex> hold(pool.mutex);
  LookupThreadPlace place(pool, hold);
  while ((place.current = TakeNextLookup(pool)) != nullptr) {
    const Lookup& lookup = *place.current;
    hold.unlock();
    const addrinfo hints = Hints(AI_NUMERICSERV);
    addrinfo* found = nullptr;
    int status = EAI_FAIL;
    // A lookup that throws fails (its reason logged), and the thread goes
    // on with the line.
    const bool returned = lqtools::RunLogged(kLookupCaption, [&] {
      status = LookUpHost(lookup.host.c_str(), lookup.service.c_str(), &hints, &found);
    });
    OBAddressList result(found);
    hold.lock();
    FinishLookup(pool, *place.current, returned ? status : EAI_FAIL, std::move(result));
    place.current.reset();
  }
}

}  // namespace

#if TESSARAN_TEST_SEAMS
norvex_test::HostLookup norvex_test::SetHostLookup(HostLookup lookup) {
  return g_hostLookup.exchange(lookup != nullptr ? lookup : &::getaddrinfo);
}

unsigned norvex_test::LookupThreadCount() {
  LookupPool& pool = Pool();
  std::lock_guard<std::mutex> hold(pool.mutex);
  return pool.threads;
}

unsigned norvex_test::WaitingResolveCallers() {
  LookupPool& pool = Pool();
  std::lock_guard<std::mutex> hold(pool.mutex);
  unsigned waiting = 0;
  for (const std::shared_ptr<Lookup>& lookup : pool.running) waiting += lookup->waiters;
  for (const std::shared_ptr<Lookup>& lookup : pool.line) waiting += lookup->waiters;
  return waiting;
}
#endif

OBAddressList OBResolve(const std::string& host, CORBA_UShort port, const OBDeadline& deadline) {
  const std::string service = std::to_string(port);
  addrinfo* list = nullptr;
  const addrinfo numeric = Hints(AI_NUMERICHOST | AI_NUMERICSERV);
  if (getaddrinfo(host.c_str(), service.c_str(), &numeric, &list) == 0) return OBAddressList(list);

  if (deadline.none()) {
    const addrinfo hints = Hints(AI_NUMERICSERV);
    if (LookUpHost(host.c_str(), service.c_str(), &hints, &list) != 0) {
      ThrowUnresolved("cannot resolve the server's host");
    }
    return OBAddressList(list);
  }

  // The system resolver blocks, so it runs on a lookup thread while the
  // caller waits no longer than the deadline. (Threads of the ORB's own
  // rather than the system's asynchronous lookup, whose internal threads are
  // invisible to thread checkers and to the host's own thread hooks.)
  LookupPool& pool = Pool();
  std::unique_lock<std::mutex> hold(pool.mutex);
  // Callers of one name and port share its lookup.
  std::shared_ptr<Lookup> lookup = LookupInFlight(pool, host, service);
  if (!lookup) {
    lookup = std::make_shared<Lookup>(host, service);
    pool.line.push_back(lookup);
  }
  // A name already being looked up is taken by that lookup's thread when it
  // is done: another thread could not take it before.
  if (pool.threads < kLookupThreads && !HostBeingLookedUp(pool, host)) {
    try {
      lqtools::StartLibraryThread(kLookupCaption, RunLookups).detach();
      ++pool.threads;
    } catch (const std::system_error&) {
      // With a lookup thread alive the name is taken in turn; without one it
      // never would be.
      if (pool.threads == 0) {
        if (lookup->waiters == 0) pool.line.erase(std::find(pool.line.begin(), pool.line.end(), lookup));
        ThrowUnresolved("cannot resolve the server's host");
      }
    }
  }

  ++lookup->waiters;
  while (!lookup->finished && !deadline.passed()) pool.ended.wait_for(hold, deadline.left());
  --lookup->waiters;
  if (!lookup->finished) {
    // Not yet begun and nobody else waits for it: nobody needs it any more.
    // Once begun it goes on for the callers still waiting.
    if (lookup->waiters == 0) {
      const auto waiting = std::find(pool.line.begin(), pool.line.end(), lookup);
      if (waiting != pool.line.end()) pool.line.erase(waiting);
    }
    ThrowUnresolved("cannot resolve the server's host within the connect timeout");
  }
  if (lookup->status != 0) ThrowUnresolved("cannot resolve the server's host");
  return lookup->result;
}
