// The process's enterprise session manager, the supervisor session and the
// CMS name the host works with.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "lqtools/corba_name.h"
#include "lqtools/named_lock.h"
#include "session/session_process.h"
#include "session/text_conversion.h"
#include "tessaran/nxsession.h"

using session_core::LogError;

namespace {

// The one session manager of the process, with one reference; guarded by lock 44.
ISessionMgr* g_sessionMgr = nullptr;

// The supervisor session, and those it replaced: a replaced supervisor may
// still be in use on other threads, so it lives until shutdown.
std::atomic<NXSession*> g_supervisor{nullptr};
std::mutex g_supervisorsMutex;
// Allocated with new and never deleted, so the list is still there when DestroySupervisors runs
// late in shutdown, whatever order static objects are destroyed in.
std::vector<std::unique_ptr<NXSession>>& Supervisors() {
  static auto* const supervisors = new std::vector<std::unique_ptr<NXSession>>;
  return *supervisors;
}

}  // namespace

namespace session_core {

// Double-checked creation: the read lock serves the usual case. On a miss it is given back and the
// write lock taken, and the pointer is tested again because another thread may have created the
// manager between the two.
bool GetSessionManager(CComPtr<ISessionMgr>& out, zq_utf8string& err) {
  out = nullptr;
  CISemaphore lock44(kSessionManagerLock);
  lock44.read_lock();
  if (g_sessionMgr == nullptr) {
    lock44.unlock();
    lock44.write_lock();
    if (g_sessionMgr == nullptr) {
      ISessionMgr* created = nullptr;
      const HRESULT hr = CoCreateInstance(CLSID_PlatformSessionManager, nullptr, CLSCTX_ALL, ISessionMgr::iid,
                                          reinterpret_cast<void**>(&created));
      // A failed call that still handed back a pointer carries a reference, which is released
      // before the failure is reported.
      if (FAILED(hr) || created == nullptr) {
        if (created != nullptr) created->Release();
        return NXSession::HandleError("Create enterprise session manager failed in GetSessionManager", err);
      }
      g_sessionMgr = created;
    }
  }
  ISessionMgr* manager = nullptr;
  // QueryInterface adds the reference that the caller owns through Attach, while g_sessionMgr
  // keeps the process's own.
  g_sessionMgr->QueryInterface(ISessionMgr::iid, reinterpret_cast<void**>(&manager));
  out.Attach(manager);
  return manager != nullptr;
}

void ReleaseSessionManager() {
  CISemaphore lock44(kSessionManagerLock);
  lock44.write_lock();
  // Drops only the process's reference; callers still holding one from GetSessionManager keep
  // theirs.
  if (g_sessionMgr != nullptr) g_sessionMgr->Release();
  g_sessionMgr = nullptr;
}

// The acquire load pairs with the release stores, so a supervisor read here is fully constructed.
NXSession* CurrentSupervisor() { return g_supervisor.load(std::memory_order_acquire); }

void InstallSupervisor(NXSession* supervisor) {
  std::lock_guard<std::mutex> hold(g_supervisorsMutex);
  // The list takes ownership before the pointer is published, so a replaced supervisor stays alive
  // for threads still using it.
  Supervisors().emplace_back(supervisor);
  g_supervisor.store(supervisor, std::memory_order_release);
}

void DestroySupervisors() {
  std::vector<std::unique_ptr<NXSession>> gone;
  {
    std::lock_guard<std::mutex> hold(g_supervisorsMutex);
    // Cleared under the mutex before anything is deleted, so later CurrentSupervisor calls return
    // null.
    g_supervisor.store(nullptr, std::memory_order_release);
    // The sessions are deleted only after the mutex is released, so no destructor runs while it is
    // held.
    gone.swap(Supervisors());
  }
  // Newest first: the one the process last used goes first.
  while (!gone.empty()) gone.pop_back();
}

void WipeText(zq_utf8string& text) {
  // Writing through volatile stops the compiler from dropping these stores as dead before the
  // clear.
  volatile char* bytes = text.data();
  for (std::size_t i = 0; i < text.length(); ++i) bytes[i] = '\0';
  text.clear();
}

void WipeBstr(BSTR text) {
  volatile OLECHAR* units = text;
  const UINT n = SysStringLen(text);
  // Only the units are zeroed; the BSTR stays allocated for its owner to free.
  for (UINT i = 0; i < n; ++i) units[i] = u'\0';
}

void WipeWide(const QUASTEL_NS::SWCharString& text) {
  // The text is not a const object, only reached through a const accessor.
  volatile char16_t* units = const_cast<char16_t*>(text.c_str());
  for (std::size_t i = 0; i < text.length(); ++i) units[i] = u'\0';
}

}  // namespace session_core

void NXSession::SetCMSName(QUASTEL_NS::SWCharString cmsName) {
  const std::size_t n = cmsName.getNBytesForUTF8();
  // Zero-filled with one spare byte, so the UTF-8 text is terminated.
  std::unique_ptr<char[]> utf8(new char[n + 1]());
  cmsName.toUTF8(utf8.get());
  SetCorbaNameServer(utf8.get());
}

void NXSession::GetCMSName(QUASTEL_NS::SWCharString& out) {
  out = QUASTEL_NS::SWCharString::fromUTF8String(GetCorbaNameServer());
}

NXSession* NXSession::GetSupervisorSession() { return session_core::CurrentSupervisor(); }

bool NXSession::CreateSupervisorSession(QUASTEL_NS::SWCharString tokenRest) {
  QUASTEL_NS::SWCharString cms;
  GetCMSName(cms);
  // For example, CMS "cms1" and rest "x" give the token "cms1@x".
  const zq_utf8string token = SWCharToUtf8(cms + u"@" + tokenRest);
  // With nothrow, a failed allocation becomes a logged false instead of an exception.
  NXSession* supervisor = new (std::nothrow) NXSession(token.c_str(), false);
  if (supervisor == nullptr) {
    LogError("Can not create Supervisor Session object in CreateSupervisorSession ");
    return false;
  }
  session_core::InstallSupervisor(supervisor);
  zq_utf8string err;
  // The supervisor is installed either way; the result reports only the application-level setup.
  return _initApplicationLevelObjects(err);
}

void NXSession::TermSessionMgr() {
  ResetApplicationLevelProperty();
  session_core::ReleaseApplicationObjects();
  // The session manager goes last, as lock 44 does in the shutdown order.
  session_core::ReleaseSessionManager();
}
