// Process-wide pieces of the session core that its source files share: the
// enterprise session manager, the supervisor session, the application objects,
// the named-lock numbers and the logging forms every member uses.
#ifndef TESSARAN_SESSION_SESSION_PROCESS_H
#define TESSARAN_SESSION_SESSION_PROCESS_H

#include <cstdint>
#include <string>

#include "com/com.h"
#include "lqtools/log.h"
#include "quastelw/sassert.h"
#include "quastelw/swcharstring.h"
#include "sdk/com/session_interfaces.h"
#include "talvoc/zq_utf8string.h"

class NXSession;

namespace session_core {

// Named read/write locks of the tool library. Order: 0, then an entry's own
// lock; at shutdown 0, then 45, then 44.
constexpr int kSessionCacheLock = 0;
constexpr int kSessionManagerLock = 44;
constexpr int kConfigObjectLock = 45;

constexpr int kLogLevel = 16;

// The session core's log records: a caption and no text.
inline void LogError(const char* caption) { PXLogError(kLogLevel, caption, ""); }
inline void LogError(const zq_utf8string& caption) { PXLogError(kLogLevel, caption.c_str(), ""); }
inline void LogInformation(const char* caption) { PXLogInformation(kLogLevel, caption, ""); }

// Inside a catch block: what the exception being handled says (its what(),
// the HRESULT of a CAtlException), for the record that reports it.
std::string CurrentExceptionReason();

// An assertion report of the session class (it then goes on).
inline void ReportAssertion(int line) {
  if (QUASTEL_NS::ShouldAssert()) QUASTEL_NS::SAssert("nxsession", line, "0");
}

// out := the process's session manager with one reference for the caller,
// created on first use under lock 44. False, with the failure logged and its
// text in err, when it cannot be created.
bool GetSessionManager(CComPtr<ISessionMgr>& out, zq_utf8string& err);
// Drops the process's reference (under lock 44); the next logon creates a new one.
void ReleaseSessionManager();

// The supervisor session, null before the host made one. Safe from any thread.
NXSession* CurrentSupervisor();
// Makes `supervisor` the process's supervisor. One it replaces is kept until
// DestroySupervisors: other threads may still be using it.
void InstallSupervisor(NXSession* supervisor);
// Deletes the supervisor and every one it replaced (shutdown only).
void DestroySupervisors();

// Releases the three application objects (shutdown only).
void ReleaseApplicationObjects();

// Reports a failed step whose reason is not in the thread's error object:
// nothing was found, or an earlier report in this call already took the
// SDK's description into `err`. An error object the thread still holds is
// dropped (it belongs to an earlier call and would mislead a later report);
// `err` keeps a reason it already holds, else receives `reason`. Logs
// msg + ". InfoSDK Error:" + err, like the two-argument HandleError. False.
bool HandleOwnError(const zq_utf8string& msg, const char* reason, zq_utf8string& err);

// Overwrites a text's bytes before it is freed (passwords).
void WipeText(zq_utf8string& text);
void WipeBstr(BSTR text);
void WipeWide(const QUASTEL_NS::SWCharString& text);

}  // namespace session_core

#endif  // TESSARAN_SESSION_SESSION_PROCESS_H
