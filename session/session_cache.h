// The process-wide cache of finished token logons, keyed by logon token.
//
// A cached token logon adopts the entry of its token instead of logging on
// again; the first logon of a token fills the entry while later ones wait for
// it. The map and the membership of every entry are guarded by named lock 0;
// an entry's own lock is held for writing by its filler and for reading by a
// session that adopts it. Lock 0 is always taken first, and nobody waits for
// an entry's lock while holding lock 0 (a fill may take seconds): a waiter
// takes a reference under lock 0, gives lock 0 back, then waits. A background
// thread removes entries idle for the cache period, and an insert that takes
// the map over its limit evicts at most two.
#ifndef TESSARAN_SESSION_SESSION_CACHE_H
#define TESSARAN_SESSION_SESSION_CACHE_H

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "com/com.h"
#include "quastelw/refcount.h"
#include "sdk/com/session_interfaces.h"
#include "sdk/com/store_interfaces.h"
#include "talvoc/zq_utf8string.h"
#include "tessaran/itrwlock.h"

class NXSessionStateInfo;

// One cached logon. The map holds one reference, and so does every session
// that adopts the entry or waits for it. Every hit reads the entry, so it
// keeps cache lines of its own: entries are made one after another, and a
// neighbour's count or another user's state holder written by other threads
// on a line it shares would stall each reader of this one.
class alignas(64) NXSessionInfo : public QUASTEL_NS::CRefCount {
 public:
  NXSessionInfo() = default;
  NXSessionInfo(const NXSessionInfo&) = delete;
  NXSessionInfo& operator=(const NXSessionInfo&) = delete;

  // Written by the filler under entryLock (write), read under entryLock (read).
  CComPtr<ISEnterpriseSession> session;
  CComPtr<ISInfoStore> infoStore;
  // Seconds (lqtools::now) of the last lookup or of the insert; lookups under
  // the read side of lock 0 write it at the same time.
  std::atomic<int64_t> lastAccess{0};
  zq_utf8string orvikSecCmds;
  zq_utf8string krSecCmds;
  zq_utf8string hvrSecCmds;
  bool secCmdsLoaded = false;
  // Set last by a successful fill; a session may test it before taking entryLock.
  std::atomic<bool> initialized{false};
  NXSessionStateInfo* stateInfo = nullptr;  // one reference, null until filled
  ITRWLock entryLock;

 protected:
  ~NXSessionInfo() override;
};

using SessionCacheEntryRef = QUASTEL_NS::CSmartRefCountPtr<NXSessionInfo>;
// Logon token (compared byte by byte) to entry.
using SessionCacheMap = std::map<std::string, SessionCacheEntryRef>;

// The cache's arithmetic, apart from its locks and thread so that it can be
// checked on its own. Times are seconds; differences are taken in 64 bits.
namespace session_cache {

constexpr uint32_t kDefaultPeriod = 600;
// The smallest period that keeps an entry: an insert over the limit evicts
// entries idle for half the period, and with a period of 1 that half is 0,
// so a new entry would evict itself at once.
constexpr uint32_t kMinimumPeriod = 2;
// How much a pass that took a whole period lowers the entry limit.
constexpr uint32_t kLimitStep = 20;

// The period a setting text gives: its leading decimal number, or the
// default for a value of zero or less (or none); a positive value below
// kMinimumPeriod is raised to it.
uint32_t PeriodFromSetting(const zq_utf8string& text);
// The entry limit for a period: the period and half of it.
uint32_t InitialLimit(uint32_t period);
// The limit after a pass too slow: 20 less, but never below the period.
uint32_t LoweredLimit(uint32_t limit, uint32_t period);

// Removes, in key order, entries idle for at least half the period, at most
// two; when fewer than two went, also the most idle of those kept (the first
// in key order among equals, never one touched this second). The removed
// references are appended to `removed`.
void EvictEntries(SessionCacheMap& map, int64_t now, uint32_t period, std::vector<SessionCacheEntryRef>& removed);
// Removes every entry idle for at least the period into `removed`.
void RemoveExpiredEntries(SessionCacheMap& map, int64_t now, uint32_t period,
                          std::vector<SessionCacheEntryRef>& removed);

}  // namespace session_cache

#endif  // TESSARAN_SESSION_SESSION_CACHE_H
