#include "norvex/iiop/ob_resolver.h"

#include <netdb.h>
#include <sys/socket.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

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

// One lookup running on a thread of its own, shared with the caller that may
// give up waiting for it: whichever lets go last frees it.
struct Lookup {
  std::mutex mutex;
  std::condition_variable ended;
  bool finished = false;
  int status = EAI_AGAIN;
  addrinfo* result = nullptr;

  ~Lookup() {
    if (result != nullptr) freeaddrinfo(result);
  }
};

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

  // The system resolver blocks, so it runs on a thread of its own while the
  // caller waits no longer than the deadline. (A plain thread rather than the
  // system's asynchronous lookup, whose internal threads are invisible to
  // thread checkers and to the host's own thread hooks.)
  auto lookup = std::make_shared<Lookup>();
  try {
    std::thread([lookup, host, service] {
      const addrinfo hints = Hints(AI_NUMERICSERV);
      addrinfo* found = nullptr;
      const int status = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
      std::lock_guard<std::mutex> hold(lookup->mutex);
      lookup->status = status;
      lookup->result = found;
      lookup->finished = true;
      lookup->ended.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    ThrowUnresolved("cannot resolve the server's host");
  }

  std::unique_lock<std::mutex> hold(lookup->mutex);
  while (!lookup->finished && !deadline.passed()) lookup->ended.wait_for(hold, deadline.left());
  if (!lookup->finished) ThrowUnresolved("cannot resolve the server's host within the connect timeout");
  if (lookup->status != 0) ThrowUnresolved("cannot resolve the server's host");
  OBAddressList addresses(lookup->result);
  lookup->result = nullptr;
  return addresses;
}
