/*
 * Implements the entry points of the store. Query, Commit and Schedule hand their work to the
 * session's Repository, and Query and NewInfoObjectCollection wrap the collections it returns in
 * InfoObjectsObject views. The plug-in manager turns a ProgID into a PluginInfoObject, whose
 * ProgID then tells InfoObjectsObject::Add which kind of object to create. Each method runs its
 * body through RunCall with an operation name and, where there is one, the caller's text.
 */
#include "sdk/com/info_store.h"

#include "sdk/com/com_support.h"
#include "sdk/com/info_objects.h"

namespace sdk {

namespace {
// Commit and Schedule accept only collections made by InfoObjectsObject; any other ISInfoObjects,
// including null, raises InvalidArgument.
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
    return HandOutNew<InfoObjectsObject>(result, session_, c);
  });
}

HRESULT InfoStoreObject::Commit(ISInfoObjects* collection) {
  Repository& repo = *session_->repository;
  return RunCall(repo, "ISInfoStore::Commit", "", [&]() {
    // The repository is given the whole Collection, both its items and the removed list that
    // Remove and Delete fill.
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
  return RunCall(repo, "ISInfoStore::NewInfoObjectCollection", "",
                 [&]() { return HandOutNew<InfoObjectsObject>(collection, session_, repo.newCollection()); });
}

HRESULT InfoStoreObject::get_PluginMgr(ISPluginMgr** manager) {
  return RunCall(*session_->repository, "ISInfoStore::get_PluginMgr", "",
                 [&]() { return HandOutNew<PluginMgrObject>(manager, session_); });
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
    // An unregistered kind raises NotFound and names the kind in the message.
    if (!repo.plugins().isRegistered(kind)) {
      throw RepositoryError(ErrorKind::NotFound, "No plug-in is installed for '" + kind + "'.");
    }
    // The handed-out info carries the progId held in the registry entry rather than the caller's
    // text.
    return HandOutNew<PluginInfoObject>(info, session_, repo.plugins().find(kind).progId);
  });
}

HRESULT PluginInfoObject::get_ProgID(BSTR* progId) {
  // The stored ProgID also serves as the call text.
  return RunCall(*session_->repository, "ISPluginInfo::get_ProgID", progId_, [&]() {
    PutText(progId_, progId);
    return S_OK;
  });
}

}  // namespace sdk
