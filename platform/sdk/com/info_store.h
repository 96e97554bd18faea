// The COM objects behind ISInfoStore, ISPluginMgr and ISPluginInfo.
#ifndef SDK_COM_INFO_STORE_H
#define SDK_COM_INFO_STORE_H

#include <string>

#include "com/com.h"
#include "sdk/com/session_context.h"
#include "sdk/com/store_interfaces.h"

namespace sdk {

// Holds only its session, and each call reads the repository through it. The SessionPtr keeps the
// session alive for as long as this object exists.
class InfoStoreObject : public com::ComObject<ISInfoStore> {
 public:
  explicit InfoStoreObject(SessionPtr session) : session_(std::move(session)) {}
  HRESULT Query(BSTR text, ISInfoObjects** result) override;
  HRESULT Commit(ISInfoObjects* collection) override;
  HRESULT Schedule(ISInfoObjects* collection) override;
  HRESULT NewInfoObjectCollection(ISInfoObjects** collection) override;
  HRESULT get_PluginMgr(ISPluginMgr** manager) override;
  HRESULT get_TemporaryFolderID(LONG* id) override;

 private:
  SessionPtr session_;
};

// Resolves ProgIDs against the plug-in registry of the session's repository.
class PluginMgrObject : public com::ComObject<ISPluginMgr> {
 public:
  explicit PluginMgrObject(SessionPtr session) : session_(std::move(session)) {}
  HRESULT get_PluginInfo(VARIANT progId, ISPluginInfo** info) override;

 private:
  SessionPtr session_;
};

// Holds a ProgID fixed at construction; get_ProgID returns it without consulting the registry
// again.
class PluginInfoObject : public com::ComObject<ISPluginInfo> {
 public:
  PluginInfoObject(SessionPtr session, std::string progId)
      : session_(std::move(session)), progId_(std::move(progId)) {}
  HRESULT get_ProgID(BSTR* progId) override;

 private:
  SessionPtr session_;
  std::string progId_;
};

}  // namespace sdk

#endif  // SDK_COM_INFO_STORE_H
