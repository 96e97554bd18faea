// OBConnectionPool: the idle connections of the process, a few per endpoint.
//
// A caller takes a connection for one request and its reply, then gives it
// back (or drops it after any failure); a connection never carries two
// requests at once. An idle connection is handed out as it is, without a
// check: one the server has closed meanwhile is noticed by the exchange that
// uses it (see giop/ob_giop_channel.h), which then drops the endpoint's idle
// connections (a server that closed one has most likely closed them all) and
// takes a new one. Oneway requests, which get no reply to show it, take idle
// connections checked as they are handed out.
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

  // The most recently used idle connection, else a new one resolved and
  // connected before `connectDeadline` (CORBA_TRANSIENT when that fails).
  Lease acquire(const OBEndpoint& endpoint, const OBConnectDeadline& connectDeadline);
  // As acquire(), but skips (and closes) idle connections the server has
  // closed meanwhile: for a request that gets no reply.
  Lease acquireChecked(const OBEndpoint& endpoint, const OBConnectDeadline& connectDeadline);
  // Closes the endpoint's idle connections and connects a new one.
  Lease acquireNew(const OBEndpoint& endpoint, const OBConnectDeadline& connectDeadline);
  // Keeps the connection for reuse unless the endpoint already has `maxIdle`.
  void release(const OBEndpoint& endpoint, std::unique_ptr<OBConnection> connection, size_t maxIdle);
  void closeIdle();
  size_t idleCount(const OBEndpoint& endpoint);

 private:
  std::mutex mutex_;
  std::map<OBEndpoint, std::deque<std::unique_ptr<OBConnection> > > idle_;
};

#endif  // NORVEX_IIOP_OB_CONNECTION_POOL_H
