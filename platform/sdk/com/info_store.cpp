#include "sdk/com/info_store.h"

#include "sdk/com/com_support.h"
#include "sdk/com/info_objects.h"

namespace sdk {

namespace {
CollectionPtr RequireCollection(ISInfoObjects* objects) {
  CollectionPtr c = InfoObjectsObject::CollectionOf(objects);
  if (!c) throw RepositoryError(ErrorKind::InvalidArgument, "A collection of this SDK is needed.");
  return c;
}
}  // namespace

HRESULT InfoStoreObject::Query(BSTR text, ISInfoObjects** result) {
  Repository& repo = *session_->repository;
  // Logged before anything can fail, so the log shows every text the caller sent.
  repo.activity().recordQuery(CallText(text), session_->caller.userId);
  return RunCall(repo, "ISInfoStore::Query", CallText(text), [&]() {
    RequireOut(result);
    *result = nullptr;
    CollectionPtr c = repo.query(ToUtf8(text), session_->caller);
    *result = com::MakeComObject<InfoObjectsObject>(session_, c).Detach();
    return S_OK;
  });
}

HRESULT InfoStoreObject::Commit(ISInfoObjects* collection) {
  Repository& repo = *session_->repository;
  return RunCall(repo, "ISInfoStore::Commit", "", [&]() {
    repo.commit(*RequireCollection(collection), session_->caller);
    return S_OK;
  });
}

HRESULT InfoStoreObject::Schedule(ISInfoObjects* collection) {
  Repository& repo = *session_->repository;
  return RunCall(repo, "ISInfoStore::Schedule", "", [&]() {
    repo.schedule(*RequireCollection(collection), session_->caller);
    return S_OK;
  });
}

HRESULT InfoStoreObject::NewInfoObjectCollection(ISInfoObjects** collection) {
  Repository& repo = *session_->repository;
  return RunCall(repo, "ISInfoStore::NewInfoObjectCollection", "", [&]() {
    RequireOut(collection);
    *collection = com::MakeComObject<InfoObjectsObject>(session_, repo.newCollection()).Detach();
    return S_OK;
  });
}

HRESULT InfoStoreObject::get_PluginMgr(ISPluginMgr** manager) {
  return RunCall(*session_->repository, "ISInfoStore::get_PluginMgr", "", [&]() {
    RequireOut(manager);
    *manager = com::MakeComObject<PluginMgrObject>(session_).Detach();
    return S_OK;
  });
}

HRESULT InfoStoreObject::get_TemporaryFolderID(LONG* id) {
  return RunCall(*session_->repository, "ISInfoStore::get_TemporaryFolderID", "", [&]() {
    RequireOut(id);
    *id = session_->temporaryFolderId();
    return S_OK;
  });
}

HRESULT PluginMgrObject::get_PluginInfo(VARIANT progId, ISPluginInfo** info) {
  Repository& repo = *session_->repository;
  return RunCall(repo, "ISPluginMgr::get_PluginInfo", CallText(progId), [&]() {
    RequireOut(info);
    *info = nullptr;
    const std::string kind = ToUtf8(progId);
    if (!repo.plugins().isRegistered(kind)) {
      throw RepositoryError(ErrorKind::NotFound, "No plug-in is installed for '" + kind + "'.");
    }
    *info = com::MakeComObject<PluginInfoObject>(session_, repo.plugins().find(kind).progId).Detach();
    return S_OK;
  });
}

HRESULT PluginInfoObject::get_ProgID(BSTR* progId) {
  return RunCall(*session_->repository, "ISPluginInfo::get_ProgID", progId_, [&]() {
    PutText(progId_, progId);
    return S_OK;
  });
}

}  // namespace sdk
