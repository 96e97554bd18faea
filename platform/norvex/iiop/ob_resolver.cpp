#include "norvex/iiop/ob_resolver.h"

#include <netdb.h>
#include <sys/socket.h>
#include <time.h>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "norvex/except/system_exceptions.h"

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

// One asynchronous lookup: the request and everything it points at, which the
// resolver reads and writes until the lookup ends.
struct Lookup {
  std::string host;
  std::string service;
  addrinfo hints{};
  gaicb request{};

  ~Lookup() {
    if (request.ar_result != nullptr) freeaddrinfo(request.ar_result);
  }
};

// Lookups given up at their deadline and still running. Never destroyed: the
// resolver may still write into one while the process exits.
class AbandonedLookups {
 public:
  static AbandonedLookups& instance() {
    static AbandonedLookups* const lookups = new AbandonedLookups;
    return *lookups;
  }

  void keep(std::unique_ptr<Lookup> lookup) {
    std::lock_guard<std::mutex> lock(mutex_);
    running_.push_back(std::move(lookup));
  }

  // Frees the lookups that have ended since.
  void sweep() {
    std::vector<std::unique_ptr<Lookup> > ended;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = running_.begin(); it != running_.end();) {
      if (gai_error(&(*it)->request) != EAI_INPROGRESS) {
        ended.push_back(std::move(*it));
        it = running_.erase(it);
      } else {
        ++it;
      }
    }
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<Lookup> > running_;
};

timespec Timespec(std::chrono::nanoseconds left) {
  timespec wait{};
  wait.tv_sec = static_cast<time_t>(left.count() / 1000000000);
  wait.tv_nsec = static_cast<long>(left.count() % 1000000000);
  return wait;
}

}  // namespace

OBAddressList OBResolve(const std::string& host, CORBA_UShort port, const OBDeadline& deadline) {
  const std::string service = std::to_string(port);
  addrinfo* list = nullptr;
  const addrinfo numeric = Hints(AI_NUMERICHOST | AI_NUMERICSERV);
  if (getaddrinfo(host.c_str(), service.c_str(), &numeric, &list) == 0) return OBAddressList(list);

  if (deadline.none()) {
    const addrinfo hints = Hints(AI_NUMERICSERV);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0) {
      ThrowUnresolved("cannot resolve the server's host");
    }
    return OBAddressList(list);
  }

  AbandonedLookups::instance().sweep();
  auto lookup = std::make_unique<Lookup>();
  lookup->host = host;
  lookup->service = service;
  lookup->hints = Hints(AI_NUMERICSERV);
  lookup->request.ar_name = lookup->host.c_str();
  lookup->request.ar_service = lookup->service.c_str();
  lookup->request.ar_request = &lookup->hints;
  gaicb* requests[1] = {&lookup->request};
  if (getaddrinfo_a(GAI_NOWAIT, requests, 1, nullptr) != 0) ThrowUnresolved("cannot resolve the server's host");

  for (;;) {
    const int state = gai_error(&lookup->request);
    if (state == 0) {
      OBAddressList addresses(lookup->request.ar_result);
      lookup->request.ar_result = nullptr;
      return addresses;
    }
    if (state != EAI_INPROGRESS) ThrowUnresolved("cannot resolve the server's host");
    if (deadline.passed()) break;
    const timespec wait = Timespec(deadline.left());
    const gaicb* waiting[1] = {&lookup->request};
    gai_suspend(waiting, 1, &wait);  // ends on completion, timeout or a signal: the loop looks again
  }
  if (gai_cancel(&lookup->request) == EAI_NOTCANCELED) AbandonedLookups::instance().keep(std::move(lookup));
  ThrowUnresolved("cannot resolve the server's host within the connect timeout");
}
