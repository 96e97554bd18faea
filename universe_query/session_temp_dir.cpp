/*
 * Finds the server's temporary directory once per process and makes private directories for
 * sessions beneath a given base. The first caller of ServerTempDirectory computes the path under
 * the mutex and publishes it with a release store of `ready`; later callers read `ready` with
 * acquire and return the stored path without locking. New directory names join a logon key, the
 * calling thread, the process id and a process-wide counter, and each directory is created with
 * mode 0700 under the same mutex. Forget resets the stored path so the next call computes it
 * again.
 */
#include "universe_query/session_temp_dir.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <string>

#include "quastelw/file.h"
#include "rendohelper/temporary_files.h"
#include "tessaran/nxsession.h"
#include "tessaran/vsk_context_helper.h"

using QUASTEL_NS::SFileSys;
using QUASTEL_NS::SWCharString;

namespace {

struct ServerDirectory {
  ITMutex mutex;  // guards the first computation and every directory creation
  std::atomic<bool> ready{false};
  SWCharString path;  // written once, before `ready`
  std::atomic<uint64_t> counter{0};
};

ServerDirectory& TheServerDirectory() {
  static ServerDirectory state;
  return state;
}

}  // namespace

SWCharString ServerTempDirectory() {
  ServerDirectory& s = TheServerDirectory();
  // Fast path: once `ready` is seen true, `path` is complete and no longer changes.
  if (s.ready.load(std::memory_order_acquire)) return s.path;
  ScopedSyncLock lock(&s.mutex);
  // Checked again under the lock, because another thread may have finished the computation while
  // this one waited.
  if (!s.ready.load(std::memory_order_relaxed)) {
    SWCharString cms;
    NXSession::GetCMSName(cms);
    RENDO_NS::TemporaryFiles::Initialize(SWCharString(u""), cms);
    RENDO_NS::TemporaryFiles* files = RENDO_NS::TemporaryFiles::GetInstance();
    // A throw leaves `ready` false, so a later call tries the whole computation again.
    if (files == nullptr) throw std::runtime_error("no temporary-files service");
    SWCharString dir = files->GetServerTempDirectory();
    if (dir.isEmpty()) throw std::runtime_error("no server temporary directory");
    QUASTEL_NS::AppendSlashToDir(dir, u'/');
    if (!SFileSys::exists(dir) && !SFileSys::makeDirectory(dir))
      throw std::runtime_error("cannot create the server temporary directory");
    s.path = dir;
    s.ready.store(true, std::memory_order_release);
  }
  return s.path;
}

namespace {
// The counter is atomic, so two names made on the same thread in the same process still differ in
// their last part.
std::string UniqueName(const zq_utf8string& logonKey) {
  return logonKey.str() + "-" + std::to_string(static_cast<unsigned long>(pthread_self())) + "-" +
         std::to_string(static_cast<long>(getpid())) + "-" + std::to_string(++TheServerDirectory().counter);
}
}  // namespace

SWCharString NewPrivateDirectory(const SWCharString& base, const zq_utf8string& logonKey) {
  SWCharString dir = base;
  QUASTEL_NS::AppendSlashToDir(dir, u'/');
  dir += SWCharString::fromUTF8String(zq_utf8string(UniqueName(logonKey)));
  ServerDirectory& s = TheServerDirectory();
  ScopedSyncLock lock(&s.mutex);
  // A failed creation throws rather than returning a directory that was never made.
  if (!SFileSys::makeDirectories(dir, 0700)) throw std::runtime_error("cannot create a private directory");
  return dir;
}

SWCharString NewSessionTempDirectory(const zq_utf8string& logonKey) {
  const SWCharString server = ServerTempDirectory();
  ServerDirectory& s = TheServerDirectory();
  const std::string name = UniqueName(logonKey);
  SWCharString dir = server;
  dir += SWCharString::fromUTF8String(zq_utf8string(name));
  ScopedSyncLock lock(&s.mutex);
  // A directory that already exists under this name is accepted as it is.
  if (!SFileSys::exists(dir) && !SFileSys::makeDirectory(dir, 0700))
    throw std::runtime_error("cannot create the session temporary directory");
  return dir;
}

namespace session_temp_dir_test {
void Forget() {
  ServerDirectory& s = TheServerDirectory();
  ScopedSyncLock lock(&s.mutex);
  // Test-only reset, taken under the lock so it cannot interleave with a first computation.
  s.ready.store(false, std::memory_order_release);
  s.path.clear();
}
}  // namespace session_temp_dir_test
