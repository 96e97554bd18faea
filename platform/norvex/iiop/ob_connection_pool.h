// OBConnectionPool: the idle connections of the process, a few per endpoint.
//
// A caller takes a connection for one request and its reply, then gives it
// back (or drops it after any failure); a connection never carries two
// requests at once. Idle connections the server has closed meanwhile are
// noticed when taken and replaced by a new one.
#ifndef NORVEX_IIOP_OB_CONNECTION_POOL_H
#define NORVEX_IIOP_OB_CONNECTION_POOL_H

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "norvex/iiop/ob_connection.h"

struct OBEndpoint {
  std::string host;
  CORBA_UShort port = 0;
  bool operator<(const OBEndpoint& other) const {
    return host != other.host ? host < other.host : port < other.port;
  }
};

class OBConnectionPool {
 public:
  struct Lease {
    std::unique_ptr<OBConnection> connection;
    bool reused = false;  // came from the pool rather than a new connect
  };

  static OBConnectionPool& instance();

  // An idle connection still open, else a new one resolved and connected
  // before `connectDeadline` (CORBA_TRANSIENT when that fails).
  Lease acquire(const OBEndpoint& endpoint, const OBDeadline& connectDeadline);
  // Keeps the connection for reuse unless the endpoint already has `maxIdle`.
  void release(const OBEndpoint& endpoint, std::unique_ptr<OBConnection> connection, size_t maxIdle);
  void closeIdle();
  size_t idleCount(const OBEndpoint& endpoint);

 private:
  std::mutex mutex_;
  std::map<OBEndpoint, std::deque<std::unique_ptr<OBConnection> > > idle_;
};

#endif  // NORVEX_IIOP_OB_CONNECTION_POOL_H
