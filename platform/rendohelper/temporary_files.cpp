/*
 * Builds the 32-bit line's temporary-directory service, where all calls share one State under a
 * mutex. The directory is a test override when one is set; otherwise it is worked out afresh on
 * each call from the setting or the system temporary directory. Initialize creates the directory
 * with mode 0700 and only then marks the service initialised, so GetInstance returns null until a
 * call succeeds and again after test::Reset.
 */
#include "rendohelper/temporary_files.h"

#ifdef TESSARAN_LINE32

#include <unistd.h>

#include <mutex>
#include <stdexcept>
#include <string>

#include "lqtools/log.h"
#include "quastelw/file.h"
#include "settings/settings.h"

namespace RENDO_NS {
namespace {

using QUASTEL_NS::SFileSys;
using QUASTEL_NS::SWCharString;

struct State {
  std::mutex mutex;
  bool initialised = false;
  SWCharString overridden;
};

State& TheState() {
  static State* state = new State;  // read until the process ends
  return *state;
}

SWCharString DefaultDirectory() {
  namespace settings = tessaran::settings;
  try {
    // An absent setting falls through to the default below; a relative path makes AbsolutePath
    // throw SettingError.
    if (const auto setting = settings::AbsolutePath(settings::kServerTempDir)) {
      return SWCharString::fromUTF8String(zq_utf8string(*setting));
    }
  } catch (const settings::SettingError& e) {
    // A relative directory would depend on the host's working directory:
    // refused like a directory that cannot be made, and logged here, where
    // the setting is known, since callers may only say that it failed.
    PXLogError(lqtools::kLogLevelStandard, "TemporaryFiles", "%s", e.what());
    throw std::runtime_error(e.what());
  }
  SWCharString dir = SFileSys::tempDirectory();
  // The directory is per user: for uid 1000 it is the system temporary directory followed by
  // "/tessaran-1000/srvtmp".
  dir += SWCharString::fromUTF8String(zq_utf8string("/tessaran-" + std::to_string(getuid()) + "/srvtmp"));
  return dir;
}

// Without an override the directory is recomputed on every call, so a changed setting applies to
// the next call.
SWCharString CurrentDirectory(State& s) { return s.overridden.isEmpty() ? DefaultDirectory() : s.overridden; }

}  // namespace

// The two name arguments are not used. DefaultDirectory may also throw std::runtime_error here,
// for a relative setting.
void TemporaryFiles::Initialize(const SWCharString&, const SWCharString&) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  const SWCharString dir = CurrentDirectory(s);
  if (!SFileSys::makeDirectories(dir, 0700)) {
    const std::string path = dir.toUTF8String().str();
    // When the setting is present the message names it as malformed; otherwise it names the
    // default path and points at the setting.
    const std::string message =
        tessaran::settings::Text(tessaran::settings::kServerTempDir)
            ? tessaran::settings::MalformedMessage(tessaran::settings::kServerTempDir, path,
                                                   "a folder that exists or can be made (mode 0700)")
            : "cannot create the server temporary directory " + path + " (set " +
                  tessaran::settings::kServerTempDir + " to another folder)";
    PXLogError(lqtools::kLogLevelStandard, "TemporaryFiles", "%s", message.c_str());
    throw std::runtime_error(message);
  }
  // Set only after the directory exists, so a failed Initialize leaves GetInstance returning null.
  s.initialised = true;
}

TemporaryFiles* TemporaryFiles::GetInstance() {
  static TemporaryFiles instance;
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.initialised ? &instance : nullptr;
}

SWCharString TemporaryFiles::GetServerTempDirectory() const {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return CurrentDirectory(s);
}

void TemporaryFiles::test::SetServerTempDirectory(const SWCharString& dir) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.overridden = dir;
}

void TemporaryFiles::test::Reset() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The override is kept; only the instance is forgotten.
  s.initialised = false;
}

}  // namespace RENDO_NS

#endif  // TESSARAN_LINE32
