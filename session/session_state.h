// The holder of one cached logon's session state: the session's temporary
// folder object, on whose property bag "lq_auth_obj_ids" the state lives, and
// the lock that serialises readers and writers of the state. Shared by the
// cache entry and every session of that logon.
#ifndef TESSARAN_SESSION_SESSION_STATE_H
#define TESSARAN_SESSION_SESSION_STATE_H

#include <mutex>

#include "com/com.h"
#include "quastelw/refcount.h"
#include "sdk/com/store_interfaces.h"
#include "tessaran/itrwlock.h"

// Every cached logon of a token counts itself in on its entry's holder; the
// holder keeps cache lines of its own so that these counts stall no other
// user's entry or holder made next to it.
class alignas(64) NXSessionStateInfo : public QUASTEL_NS::CRefCount {
 public:
  // Holders made while state is not required have no folder object and never
  // load one.
  explicit NXSessionStateInfo(bool folderRequired) : folderRequired(folderRequired) {}
  NXSessionStateInfo(const NXSessionStateInfo&) = delete;
  NXSessionStateInfo& operator=(const NXSessionStateInfo&) = delete;

  // The folder object with a reference of the caller's own, so that a reload
  // by another thread never invalidates it.
  CComPtr<ISInfoObject> folder() const {
    std::lock_guard<std::mutex> hold(folderMutex_);
    return tempFolderObject_;
  }
  void setFolder(ISInfoObject* object) {
    std::lock_guard<std::mutex> hold(folderMutex_);
    tempFolderObject_ = object;
  }

  const bool folderRequired;
  ITRWLock stateLock;  // read: GetSessionState; write: SetSessionState

 protected:
  ~NXSessionStateInfo() override = default;

 private:
  mutable std::mutex folderMutex_;
  CComPtr<ISInfoObject> tempFolderObject_;
};

#endif  // TESSARAN_SESSION_SESSION_STATE_H
