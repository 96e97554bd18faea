// The session cache: cached token logons, eviction, the clean-up thread and
// the cache's start and shutdown.
#include "session/session_cache.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "lqtools/clock.h"
#include "lqtools/library_thread.h"
#include "lqtools/named_lock.h"
#include "lqtools/number_text.h"
#include "session/session_process.h"
#include "session/session_state.h"
#include "session/session_test_hooks.h"
#include "tessaran/nxsession.h"

using session_core::LogError;
using session_core::LogInformation;

NXSessionInfo::~NXSessionInfo() {
  if (stateInfo != nullptr) stateInfo->release();
}

// ---- Arithmetic ---------------------------------------------------------------

namespace session_cache {

uint32_t PeriodFromSetting(const zq_utf8string& text) {
  const int value = px_atoi(text);
  if (value <= 0) return kDefaultPeriod;
  return std::max(kMinimumPeriod, static_cast<uint32_t>(value));
}

uint32_t InitialLimit(uint32_t period) {
  const uint64_t limit = uint64_t{period} + period / 2;
  return limit > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                      : static_cast<uint32_t>(limit);
}

uint32_t LoweredLimit(uint32_t limit, uint32_t period) {
  return uint64_t{limit} < uint64_t{period} + kLimitStep ? period : limit - kLimitStep;
}

void EvictEntries(SessionCacheMap& map, int64_t now, uint32_t period, std::vector<SessionCacheEntryRef>& removed) {
  const int64_t half = period / 2;
  int left = 2;
  int64_t longest = 0;
  auto candidate = map.end();
  for (auto it = map.begin(); it != map.end();) {
    const int64_t idle = now - it->second->lastAccess.load(std::memory_order_relaxed);
    if (idle >= half) {
      removed.push_back(std::move(it->second));
      it = map.erase(it);
      if (--left == 0) return;
      continue;
    }
    if (idle > longest) {
      candidate = it;
      longest = idle;
    }
    ++it;
  }
  if (candidate != map.end()) {
    removed.push_back(std::move(candidate->second));
    map.erase(candidate);
  }
}

void RemoveExpiredEntries(SessionCacheMap& map, int64_t now, uint32_t period,
                          std::vector<SessionCacheEntryRef>& removed) {
  for (auto it = map.begin(); it != map.end();) {
    if (now - it->second->lastAccess.load(std::memory_order_relaxed) >= int64_t{period}) {
      removed.push_back(std::move(it->second));
      it = map.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace session_cache

// ---- Process-wide cache state ------------------------------------------------------

namespace {

// Guarded by lock 0; null outside CreateSessionCachingThread..EndSessionCachingThread.
SessionCacheMap* g_sessionCache = nullptr;
// Guarded by lock 0. Changes (under the write side) whenever the map is made,
// deleted, or gains or loses an entry, so that a lookup that saw the same
// value before knows the map still holds what it found then. Never 0.
uint64_t g_cacheGeneration = 1;
// Lookups and inserts find and make nothing while it is false.
std::atomic<bool> g_cacheThreadRunning{false};
// Written by the clean-up thread, read by inserts and evictions under lock 0.
std::atomic<uint32_t> g_cachePeriod{session_cache::kDefaultPeriod};
std::atomic<uint32_t> g_cacheMaxEntries{session_cache::InitialLimit(session_cache::kDefaultPeriod)};

// The clean-up thread and what it waits on. Every flag and counter is guarded
// by `mutex`, so that a stop or a wake-up is never lost: the thread tests them
// under the mutex before each wait.
struct CleanupThread {
  std::mutex mutex;
  std::condition_variable wakeup;
  std::condition_variable passFinished;
  bool exists = false;  // created and not yet joined
  bool stopRequested = false;
  bool exited = false;
  uint64_t passesRequested = 0;  // by tests, to run a pass now
  uint64_t passesStarted = 0;    // requests covered by the pass under way
  uint64_t passesCompleted = 0;  // requests covered by the last finished pass
  std::thread thread;            // started and joined by the host's thread
};

CleanupThread& Cleanup() {
  // Never destroyed: the host may unload without EndSessionCachingThread.
  static CleanupThread* const cleanup = new CleanupThread;
  return *cleanup;
}

// Lock 0 as this thread holds it. The tool library's lock objects belong to
// one thread each; keeping one per thread spares the hot path (a cached
// logon) the lookup of the named lock.
CISemaphore& ThreadCacheLock() {
  thread_local CISemaphore lock(session_core::kSessionCacheLock);
  return lock;
}

// The entry this thread found last, by its token. A host thread serves one
// user's requests in a row, so a lookup that repeats the last one is answered
// from here without searching the map. Holds no reference: it is used only
// under lock 0 and while g_cacheGeneration is the one it was taken at, when
// the map's own reference keeps the entry.
struct LastLookup {
  uint64_t generation = 0;  // none yet
  std::string logonToken;
  NXSessionInfo* entry = nullptr;
};

LastLookup& ThreadLastLookup() {
  thread_local LastLookup last;
  return last;
}

// Lock 0 held for writing: the map changed.
void MapChanged() { ++g_cacheGeneration; }

// Holds lock 0 for a scope, for reading or writing.
class CacheLockHold {
 public:
  enum Mode { Read, Write };
  explicit CacheLockHold(Mode mode) : lock_(ThreadCacheLock()) { take(mode); }
  ~CacheLockHold() { release(); }
  CacheLockHold(const CacheLockHold&) = delete;
  CacheLockHold& operator=(const CacheLockHold&) = delete;

  void take(Mode mode) {
    if (mode == Read) {
      lock_.read_lock();
    } else {
      lock_.write_lock();
    }
    held_ = true;
  }
  void release() {
    if (held_) lock_.unlock();
    held_ = false;
  }

 private:
  CISemaphore& lock_;
  bool held_ = false;
};

// Lock 0 held. The entry of exactly that token, with its last access set to
// now; null when none or the cache is not running. The map's reference keeps
// it while lock 0 is held.
NXSessionInfo* LookUpSessionCacheEntry(const std::string& logonToken) {
  if (!g_cacheThreadRunning.load() || g_sessionCache == nullptr) return nullptr;
  LastLookup& last = ThreadLastLookup();
  NXSessionInfo* entry;
  if (last.generation == g_cacheGeneration && last.logonToken == logonToken) {
    entry = last.entry;
  } else {
    auto it = g_sessionCache->find(logonToken);
    if (it == g_sessionCache->end()) return nullptr;
    entry = it->second.get();
    last.generation = g_cacheGeneration;
    last.logonToken = logonToken;
    last.entry = entry;
  }
  // Hits on one token from many threads would all write this line; the time
  // has whole-second resolution, so write it only when it changes.
  const int64_t now = lqtools::now();
  if (entry->lastAccess.load(std::memory_order_relaxed) != now) {
    entry->lastAccess.store(now, std::memory_order_relaxed);
  }
  return entry;
}

// The same with a reference for the caller, who may keep it past lock 0.
SessionCacheEntryRef FindSessionCacheEntry(const std::string& logonToken) {
  return SessionCacheEntryRef(LookUpSessionCacheEntry(logonToken));
}

// Lock 0 held for writing, after a lookup found nothing. A new, unfilled entry
// with a reference for the caller; null when the cache is not running. The
// entries that make room for it go to `evicted`, for the caller to release
// once lock 0 is given back.
SessionCacheEntryRef InsertSessionCacheEntry(const std::string& logonToken,
                                             std::vector<SessionCacheEntryRef>& evicted) {
  if (!g_cacheThreadRunning.load() || g_sessionCache == nullptr) return {};
  SessionCacheEntryRef entry;
  entry.attach(new NXSessionInfo);
  entry->lastAccess.store(lqtools::now(), std::memory_order_relaxed);
  (*g_sessionCache)[logonToken] = entry;
  MapChanged();
  if (g_sessionCache->size() > g_cacheMaxEntries.load()) {
    session_cache::EvictEntries(*g_sessionCache, lqtools::now(), g_cachePeriod.load(), evicted);
  }
  return entry;
}

// One clean-up pass; returns how long it took in seconds. The references of
// the removed entries go after lock 0 is given back: dropping them may end
// enterprise sessions.
int64_t RunCleanupPass() {
  const int64_t start = lqtools::now();
  std::vector<SessionCacheEntryRef> expired;
  {
    CacheLockHold lock0(CacheLockHold::Write);
    if (g_sessionCache != nullptr) {
      expired.reserve(g_sessionCache->size());
      session_cache::RemoveExpiredEntries(*g_sessionCache, lqtools::now(), g_cachePeriod.load(), expired);
      if (!expired.empty()) MapChanged();
    }
  }
  expired.clear();
  // A clock set back during the pass counts as no time.
  return std::max<int64_t>(0, lqtools::now() - start);
}

// Reads the period setting, once when the thread starts. A setting that
// cannot be read keeps the period there is.
void ReadCachePeriod() {
  zq_utf8string value;
  zq_utf8string err;
  try {
    CComBSTR name("SI_SESSION_CACHE_PERIOD");
    if (NXSession::GetApplicationLevelProperty(name, value, err)) {
      g_cachePeriod.store(session_cache::PeriodFromSetting(value));
    }
  } catch (...) {
    // The thread goes on with the period it has.
    PXLogError(session_core::kLogLevel, "Can not read SI_SESSION_CACHE_PERIOD in SessionCacheCleanupThread", "%s",
               session_core::CurrentExceptionReason().c_str());
  }
}

// The thread's passes until a stop.
void RunCleanupLoop(CleanupThread& control) {
  bool stop;
  {
    std::lock_guard<std::mutex> hold(control.mutex);
    stop = control.stopRequested;
    // Set under the mutex: a stop that came first is never overwritten.
    if (!stop) g_cacheThreadRunning.store(true);
  }
  if (!stop) ReadCachePeriod();
  const uint32_t period = g_cachePeriod.load();
  g_cacheMaxEntries.store(session_cache::InitialLimit(period));
  int64_t lastDuration = 0;
  while (!stop) {
    const bool tooSlow = lastDuration >= int64_t{period};
    if (tooSlow) {
      LogInformation("Session Cache clean up too slow");
      g_cacheMaxEntries.store(session_cache::LoweredLimit(g_cacheMaxEntries.load(), period));
    }
    uint64_t covered;
    {
      std::unique_lock<std::mutex> hold(control.mutex);
      if (!tooSlow && !control.stopRequested) {
        // Ends at the deadline, on a stop, or when a test asks for a pass now.
        control.wakeup.wait_for(hold, std::chrono::seconds(int64_t{period} - lastDuration), [&] {
          return control.stopRequested || control.passesRequested > control.passesStarted;
        });
      }
      if (control.stopRequested) break;
      covered = control.passesStarted = control.passesRequested;
    }
    try {
      lastDuration = RunCleanupPass();
    } catch (...) {
      PXLogError(session_core::kLogLevel, "Fatal error, session clean up thread gpfs. This should have never happened!",
                 "%s", session_core::CurrentExceptionReason().c_str());
    }
    {
      std::lock_guard<std::mutex> hold(control.mutex);
      control.passesCompleted = covered;
    }
    control.passFinished.notify_all();
  }
}

void SessionCacheCleanupThread() {
  // The library's own thread joins the apartment as every thread attaching
  // to the library does.
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  CleanupThread& control = Cleanup();
  try {
    RunCleanupLoop(control);
  } catch (...) {
    // Nothing may leave the thread (the host's process would end). Without
    // its clean-up the cache stops: token logons go uncached, as when the
    // thread could not be made.
    g_cacheThreadRunning.store(false);
    PXLogError(session_core::kLogLevel, "Session cache clean up thread ended", "%s",
               session_core::CurrentExceptionReason().c_str());
  }
  {
    std::lock_guard<std::mutex> hold(control.mutex);
    control.exited = true;
  }
  control.passFinished.notify_all();
  CoUninitialize();
}

}  // namespace

void* NXSession::m_cleanCacheThread = nullptr;

// ---- The cached logon ------------------------------------------------------------

void NXSession::_logOnThroughCache(zq_utf8string& logonToken) {
  if (!g_cacheThreadRunning.load()) {
    initialize(logonToken, false, nullptr);
    return;
  }
  const std::string& key = logonToken.str();
  CacheLockHold lock0(CacheLockHold::Read);
  NXSessionInfo* const found = LookUpSessionCacheEntry(key);
  // A hit adopts the filled entry while lock 0 keeps it in the map, so that
  // it takes no reference of its own on the entry.
  if (found != nullptr && found->initialized.load()) {
    initializeFromInfo(found);
    return;
  }
  // Waits (lock 0 not held) for the filler of an unfilled entry and adopts
  // the entry when the fill succeeded; false when it did not.
  const auto adoptOnceFilled = [this](NXSessionInfo* entry) {
    ScopedSyncLock fill(entry->entryLock.getWriteLock());
    if (!entry->initialized.load()) return false;
    fill.unlock();
    initializeFromInfo(entry);
    return true;
  };
  {
    // An entry found unfilled is being filled, or its fill failed. The wait
    // for the filler, which may take a whole refused logon, runs without
    // lock 0: every other user's cached logon goes on meanwhile. The
    // reference keeps the entry even if it leaves the map in between, and it
    // is given back outside lock 0 too.
    SessionCacheEntryRef waited(found);
    lock0.release();
    if (waited && adoptOnceFilled(waited.get())) return;
  }
  lock0.take(CacheLockHold::Write);
  SessionCacheEntryRef entry = FindSessionCacheEntry(key);
  if (entry) {
    if (entry->initialized.load()) {
      initializeFromInfo(entry.get());
      return;
    }
    lock0.release();
    ScopedSyncLock fill(entry->entryLock.getWriteLock());
    // Another thread may have filled it while this one waited.
    if (entry->initialized.load()) {
      fill.unlock();
      initializeFromInfo(entry.get());
      return;
    }
    LogInformation("Warning: can not get cached NXSessionInfo");
    initialize(logonToken, true, entry.get());
    return;
  }
  // Entries an insert evicts are released once lock 0 is given back and the
  // fill is done: releasing one may end an enterprise session.
  std::vector<SessionCacheEntryRef> evicted;
  entry = InsertSessionCacheEntry(key, evicted);
  if (!entry) {
    lock0.release();
    initialize(logonToken, false, nullptr);
    return;
  }
  ScopedSyncLock fill(entry->entryLock.getWriteLock());
  lock0.release();
  initialize(logonToken, true, entry.get());
}

void NXSession::initializeFromInfo(NXSessionInfo* entry) {
  // A filled entry never changes again, so its lock only serves to wait for
  // a filler; adopting a filled one (every cache hit) skips it.
  std::optional<ScopedSyncLock> hold;
  if (!entry->initialized.load()) hold.emplace(entry->entryLock.getReadLock());
  m_session = entry->session;
  m_infoStore = entry->infoStore;
  m_secCmdsLoaded = entry->secCmdsLoaded;
  m_orvikSecCmds = entry->orvikSecCmds;
  m_krSecCmds = entry->krSecCmds;
  m_hvrSecCmds = entry->hvrSecCmds;
  if (entry->stateInfo != nullptr) {
    entry->stateInfo->addRef();
    if (m_stateInfo != nullptr) m_stateInfo->release();
    m_stateInfo = entry->stateInfo;
  }
}

// ---- Start and shutdown -------------------------------------------------------------

void NXSession::CreateSessionCachingThread() {
  CleanupThread& control = Cleanup();
  {
    CacheLockHold lock0(CacheLockHold::Write);
    // One cache and one clean-up thread per process.
    if (g_sessionCache != nullptr) return;
    g_sessionCache = new SessionCacheMap;
    MapChanged();
  }
  {
    std::lock_guard<std::mutex> hold(control.mutex);
    control.exists = true;
    control.stopRequested = false;
    control.exited = false;
    control.passesRequested = control.passesStarted = control.passesCompleted = 0;
  }
  try {
    control.thread = lqtools::StartLibraryThread("SessionCacheCleanupThread", [] { SessionCacheCleanupThread(); });
    m_cleanCacheThread = &control.thread;
  } catch (const std::system_error&) {
    // Without the thread the cache never runs: token logons go uncached.
    LogError("Can not create session cache clean up thread in CreateSessionCachingThread");
    std::lock_guard<std::mutex> hold(control.mutex);
    control.exists = false;
  }
}

void NXSession::EndSessionCachingThread() {
  CleanupThread& control = Cleanup();
  {
    std::lock_guard<std::mutex> hold(control.mutex);
    control.stopRequested = true;
    g_cacheThreadRunning.store(false);
  }
  control.wakeup.notify_all();
  if (control.thread.joinable()) control.thread.join();
  {
    std::lock_guard<std::mutex> hold(control.mutex);
    control.exists = false;
  }
  control.passFinished.notify_all();
  m_cleanCacheThread = nullptr;

  CacheLockHold lock0(CacheLockHold::Write);
  std::unique_ptr<SessionCacheMap> cache(g_sessionCache);
  g_sessionCache = nullptr;
  MapChanged();
  cache.reset();
  session_core::DestroySupervisors();
  TermSessionMgr();
}

// ---- Test hooks -----------------------------------------------------------------

namespace session_test {

bool RunCacheCleanupPass() {
  CleanupThread& control = Cleanup();
  std::unique_lock<std::mutex> hold(control.mutex);
  if (!control.exists || control.stopRequested) return false;
  const uint64_t mine = ++control.passesRequested;
  control.wakeup.notify_all();
  control.passFinished.wait(hold, [&] {
    return control.passesCompleted >= mine || control.stopRequested || control.exited;
  });
  return control.passesCompleted >= mine;
}

uint32_t CachePeriod() { return g_cachePeriod.load(); }
uint32_t CacheMaxEntries() { return g_cacheMaxEntries.load(); }

std::vector<std::string> CachedLogonTokens() {
  CacheLockHold lock0(CacheLockHold::Read);
  std::vector<std::string> tokens;
  if (g_sessionCache != nullptr) {
    for (const auto& item : *g_sessionCache) tokens.push_back(item.first);
  }
  return tokens;
}

bool CacheEntryInitialized(const std::string& logonToken) {
  CacheLockHold lock0(CacheLockHold::Read);
  if (g_sessionCache == nullptr) return false;
  auto it = g_sessionCache->find(logonToken);
  return it != g_sessionCache->end() && it->second->initialized.load();
}

}  // namespace session_test
