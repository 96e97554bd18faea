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
//
// Each endpoint has a place of its own in the pool (OBConnectionPool::Slot)
// with its own lock. A channel looks its endpoint's place up once and then
// takes and gives back connections through it: a call locks only that place
// and looks nothing up. Lock order: the pool's lock, then a place's.
//
// A place lasts while a channel refers to it (OBConnectionPool::SlotRef) or
// it holds an idle connection: it goes when the last channel of its endpoint
// goes and it is empty, or when closeIdle() empties it and no channel refers
// to it. A process that reaches many endpoints over its life (location
// forwards, changed server lists) keeps places only for those in use.
// Connections are closed after every lock is released.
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

  // One endpoint's idle connections, the most recently used last.
  class Slot {
   public:
    explicit Slot(OBEndpoint endpoint) : endpoint_(std::move(endpoint)) {}
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

   private:
    friend class OBConnectionPool;
    const OBEndpoint endpoint_;
    size_t holders_ = 0;  // SlotRefs to it; guarded by the pool's lock
    std::mutex mutex_;
    std::deque<std::unique_ptr<OBConnection> > idle_;
  };

  // A channel's hold on its endpoint's place: the place stays while one
  // exists. Made by slot().
  class SlotRef {
   public:
    SlotRef(const SlotRef&) = delete;
    SlotRef& operator=(const SlotRef&) = delete;
    ~SlotRef() { pool_.leave(slot_); }

    Slot& operator*() const noexcept { return slot_; }

   private:
    friend class OBConnectionPool;
    SlotRef(OBConnectionPool& pool, Slot& slot) noexcept : pool_(pool), slot_(slot) {}
    OBConnectionPool& pool_;
    Slot& slot_;
  };

  // Process-wide; never destroyed, so a channel that outlives the static
  // objects (one held by a host's global) can still give its place back.
  static OBConnectionPool& instance();

  // The endpoint's place in the pool, made on first use.
  SlotRef slot(const OBEndpoint& endpoint);

  // The most recently used idle connection, else a new one resolved and
  // connected before `connectDeadline` (CORBA_TRANSIENT when that fails).
  Lease acquire(Slot& slot, const OBConnectDeadline& connectDeadline);
  // As acquire(), but skips (and closes) idle connections the server has
  // closed meanwhile: for a request that gets no reply.
  Lease acquireChecked(Slot& slot, const OBConnectDeadline& connectDeadline);
  // Closes the endpoint's idle connections and connects a new one.
  Lease acquireNew(Slot& slot, const OBConnectDeadline& connectDeadline);
  // Keeps the connection for reuse unless the endpoint already has `maxIdle`.
  void release(Slot& slot, std::unique_ptr<OBConnection> connection, size_t maxIdle);
  // Closes every idle connection and removes the places no channel refers to.
  void closeIdle();
  size_t idleCount(const OBEndpoint& endpoint);
  // Endpoints with a place now.
  size_t slotCount();

 private:
  // A SlotRef goes: the place goes too when it was the last and the place is empty.
  void leave(Slot& slot) noexcept;

  std::mutex mutex_;
  std::map<OBEndpoint, std::unique_ptr<Slot> > slots_;
};

#endif  // NORVEX_IIOP_OB_CONNECTION_POOL_H
