// Personal files: repository objects of the configured kind below each user's
// personal folder, found by file name (SI_ALIASNAME), titled by SI_NAME and
// holding their text in SI_DATA. Every text is UTF-8 on the host's side and
// is decoded as such, so a name listed by one member opens with another.
#include <cstring>
#include <string>

#include "dashboard_support.h"
#include "lqtools/log.h"
#include "rendohelper/property_names.h"
#include "storage_internal.h"
#include "tessaran/nxsession.h"
#include "tessaran/repository_records.h"

namespace {

// A file name that switches getFile into listing mode when listMode is set. Its object is the one
// opened, and every other file is listed.
constexpr char kMyMenu[] = "mymenu.xml";
// The parent id matched, together with the user name, by the query in getUserFolder.
constexpr int32_t kPersonalFoldersParent = 18;
// Written as SI_TYPE of each new file, matching the SI_TYPE = 2 in the file queries so created
// files are found later.
constexpr int32_t kFileType = 2;
// Upper bound for both numbering loops in GetMyNewPageName: numbers 0 to 999.
constexpr int kMaxNumbers = 1000;
constexpr char kOpenFailed[] = "get parentID  failed in OVStorageMgr::OpenReadMyMenu()";

// Null pointers read as the empty string, so the unsigned char* arguments passed through it may be
// null.
const char* Text(const unsigned char* text) { return text == nullptr ? "" : reinterpret_cast<const char*>(text); }

using Lookup = dashboards::Read;  // the outcome of a look-up (see storage_internal.h)

// Logs `context` with the SDK's description (the caller sees no text).
bool Fail(const char* context) {
  zq_utf8string err;
  return NXSession::HandleError(context, err);
}
// Logs like Fail and gives Lookup::Failed, so a failing step can end with return Failed(...).
Lookup Failed(const char* context) {
  Fail(context);
  return Lookup::Failed;
}

// The query's object kind condition.
zq_utf8string KindCondition(const zq_utf8string& progId) {
  return zq_utf8string(" AND SI_PROGID = ") + dashboards::Quoted(progId);
}

// Runs a query through `store`; the count of its result.
enum class Step { Ok, QueryFailed, CountFailed };
// result and count are reset first, so after a failure the caller never reads a stale collection
// or count. store must not be null; each caller checks it first. A null result from a successful
// call counts as QueryFailed.
Step RunQuery(ISInfoStore* store, const zq_utf8string& text, CComPtr<ISInfoObjects>& result, LONG& count) {
  result.Release();
  count = 0;
  if (FAILED(store->Query(dashboards::Wide(text), &result)) || result == nullptr) return Step::QueryFailed;
  if (FAILED(result->get_Count(&count))) return Step::CountFailed;
  return Step::Ok;
}

// A property of an item as text.
bool PropertyText(ISInfoObject* object, const char* name, zq_utf8string& text) {
  CComVariant value;
  if (FAILED(object->GetPropertyValue(CComBSTR(name), &value)) || FAILED(value.ChangeType(VT_BSTR))) return false;
  text = dashboards::Utf8(value.bstrVal);
  return true;
}

}  // namespace

// With no session nothing is checked and the result is true. Otherwise userName must equal the
// session's own user name exactly, and a user name that cannot be read also refuses. Each refusal
// is logged under member.
bool OVStorageMgr::InternalImpl::actsFor(NXSession* session, const unsigned char* userName, const char* member) {
  if (session == nullptr) return true;
  zq_utf8string own;
  zq_utf8string err;
  if (session->GetUserNameW(own, err) && own == zq_utf8string(Text(userName))) return true;
  PXLogError(dashboards::kLog, member, "%s", "refused: the user name is not the session's own user");
  return false;
}

// Absent when there is no store, no out pointer or no matching folder. A null user name is
// searched as the empty name. Only the first match is returned.
Lookup OVStorageMgr::InternalImpl::getUserFolder(const char* userName, ISInfoObject** folder) {
  if (infoStore == nullptr || folder == nullptr) return Lookup::Absent;
  const zq_utf8string query = zq_utf8string("select SI_NAME, SI_PARENTID, SI_ID from ci_infoobjects where SI_PARENTID=") +
                              std::to_string(kPersonalFoldersParent) + " and SI_NAME=" +
                              dashboards::Quoted(zq_utf8string(userName == nullptr ? "" : userName));
  CComPtr<ISInfoObjects> found;
  LONG count = 0;
  switch (RunQuery(infoStore, query, found, count)) {
    case Step::QueryFailed:
      return Failed("query infostore failed in OVStorageMgr::InternalImpl::getUserFolder");
    case Step::CountFailed:
      return Failed("get info object count failed in OVStorageMgr::InternalImpl::getUserFolder()");
    case Step::Ok:
      break;
  }
  if (count == 0) return Lookup::Absent;
  // get_Item writes straight into *folder; each caller here passes a fresh CComPtr.
  if (FAILED(found->get_Item(CComVariant(int32_t{1}), folder)) || *folder == nullptr) {
    return Failed("get info object item failed inOVStorageMgr::InternalImpl::getUserFolder()");
  }
  return Lookup::Present;
}

// Finds a file below a folder by SI_ALIASNAME, lists the folder's files, or creates the file. The
// folder object's id is used when a folder is given, else folderId; with neither the result is
// Absent. Present with *object set means found or created. In listing mode, Present may leave
// *object null when no mymenu.xml exists, which callers check.
Lookup OVStorageMgr::InternalImpl::getFile(const unsigned char* title, const unsigned char* fileName,
                                           const unsigned char* categoryIds, ISInfoObject* folder,
                                           ISInfoObject** object, bool create, int32_t folderId,
                                           bool listMode, std::vector<zq_utf8string>* titles,
                                           std::vector<zq_utf8string>* fileNames,
                                           std::vector<zq_utf8string>* ids, NXSession* session) {
  if (infoStore == nullptr || object == nullptr) return Lookup::Absent;
  if (folder == nullptr && folderId == 0) return Lookup::Absent;
  int32_t parent = folderId;
  if (folder != nullptr && FAILED(dashboards::ObjectId(folder, parent))) {
    return Failed("get info object ID failed in OVStorageMgr::InternalImpl::getFile()");
  }
  const zq_utf8string name(Text(fileName));
  // Listing happens only when listMode is set and the name is mymenu.xml. Then the alias condition
  // is dropped and every file below the folder is returned.
  const bool listing = listMode && name == kMyMenu;
  zq_utf8string query = zq_utf8string(
                            "select TOP 1000000 SI_ALIASNAME, SI_ID, SI_PARENTID, SI_DATA, SI_NAME from "
                            "ci_infoobjects where SI_TYPE = 2 and SI_ANCESTOR=") +
                        std::to_string(parent);
  if (!listing) query += zq_utf8string(" and SI_ALIASNAME=") + dashboards::Quoted(name);
  query += KindCondition(fileProgID);
  CComPtr<ISInfoObjects> found;
  LONG count = 0;
  switch (RunQuery(infoStore, query, found, count)) {
    case Step::QueryFailed:
      return Failed("query infostore failed in OVStorageMgr::InternalImpl::getFile()");
    case Step::CountFailed:
      return Failed("get info object count failed in OVStorageMgr::InternalImpl::getFile()");
    case Step::Ok:
      break;
  }

  // In listing mode a count of 0 falls through to the creation step. Listing callers reach it with
  // create false, which gives Absent.
  if (count > 0 && listing) {
    for (LONG i = 1; i <= count; ++i) {
      CComPtr<ISInfoObject> item;
      if (FAILED(found->get_Item(CComVariant(int32_t(i)), &item)) || item == nullptr) {
        return Failed("get info object item failed in OVStorageMgr::InternalImpl::getFile()");
      }
      zq_utf8string alias, itemTitle, id;
      if (!PropertyText(item, "SI_ALIASNAME", alias)) {
        return Failed("get info object SI_ALIASNAME failed in OVStorageMgr::InternalImpl::getFile()");
      }
      if (!PropertyText(item, "SI_NAME", itemTitle) || !PropertyText(item, "SI_ID", id)) {
        return Failed("get info object SI_NAME failed in OVStorageMgr::InternalImpl::getFile()");
      }
      // The mymenu.xml item becomes *object. If more than one matches, each replaces and releases
      // the previous one, so the last wins.
      if (alias == kMyMenu) {
        if (*object != nullptr) (*object)->Release();
        *object = item.Detach();
        continue;
      }
      // The vectors are appended to, not cleared, and each given vector gets one entry per listed
      // file.
      if (titles != nullptr) titles->push_back(itemTitle);
      if (fileNames != nullptr) fileNames->push_back(alias);
      if (ids != nullptr) ids->push_back(id);
    }
    return Lookup::Present;
  }
  // Outside listing only the first match is returned, written straight into *object.
  if (count > 0) {
    if (FAILED(found->get_Item(CComVariant(int32_t{1}), object)) || *object == nullptr) {
      return Failed("get info object item failed in OVStorageMgr::InternalImpl::getFile()");
    }
    return Lookup::Present;
  }
  // Nothing is created unless create is set and the session has a store; a missing file is then
  // Absent.
  if (!create || session == nullptr || session->GetInfoStore() == nullptr) return Lookup::Absent;

  // A new file, made and committed through the calling session's own store so
  // the user's own rights decide whether it may be created.
  ISInfoStore* store = session->GetInfoStore();
  CComPtr<ISInfoObjects> collection;
  if (FAILED(store->NewInfoObjectCollection(&collection)) || collection == nullptr) {
    return Failed("create new info object collection failed in OVStorageMgr::InternalImpl::getFile()");
  }
  CComPtr<ISPluginMgr> plugins;
  if (FAILED(store->get_PluginMgr(&plugins)) || plugins == nullptr) {
    return Failed("get plug in manager failed in OVStorageMgr::InternalImpl::getFile()");
  }
  CComPtr<ISPluginInfo> plugin;
  if (FAILED(plugins->get_PluginInfo(CComVariant(fileProgID.c_str()), &plugin)) || plugin == nullptr) {
    return Failed("get plug in info failed in OVStorageMgr::InternalImpl::getFile()");
  }
  CComPtr<ISInfoObject> created;
  if (FAILED(collection->Add(plugin, &created)) || created == nullptr) {
    return Failed("Add info object to info collection failed in OVStorageMgr::InternalImpl::getFile()");
  }
  const zq_utf8string titleText(Text(title));
  // An empty title falls back to the file name. The alias always holds the file name, so later
  // look-ups by name find the file.
  if (FAILED(created->put_Title(dashboards::Wide(titleText.empty() ? name : titleText))) ||
      FAILED(created->SetPropertyValue(CComBSTR("SI_ALIASNAME"), CComVariant(dashboards::Wide(name))))) {
    return Failed("get SI_NAME property failed in OVStorageMgr::InternalImpl::getFile()");
  }
  if (FAILED(created->put_ParentID(parent))) {
    return Failed("get parent ID failed in OVStorageMgr::InternalImpl::getFile()");
  }
  if (FAILED(created->SetPropertyValue(CComBSTR("SI_TYPE"), CComVariant(kFileType)))) {
    return Failed("put dashboard type failed in OVStorageMgr::InternalImpl::getFile()");
  }
  CComPtr<ISProperties> bag;
  if (FAILED(created->get_Properties(&bag)) || bag == nullptr) {
    return Failed("get properties failed in OVStorageMgr::InternalImpl::getFile()");
  }
  CComPtr<ISProperty> pathProperty;
  if (FAILED(bag->Add(CComBSTR(WP_SI_PATH), CComVariant(""), dashboards::kBagFlag, &pathProperty)) ||
      pathProperty == nullptr) {
    return Failed("put dashboard SI_PATH failed in OVStorageMgr::InternalImpl::getFile()");
  }
  CComPtr<ISProperties> path;
  if (FAILED(pathProperty->get_Properties(&path)) || path == nullptr) {
    return Failed("get Properties failed in OVStorageMgr::InternalImpl::getFile()");
  }
  // The new file's path bag records no folders.
  CComPtr<ISProperty> folders;
  if (FAILED(path->Add(CComBSTR(WP_SI_NUM_FOLDERS_W), CComVariant(int32_t{0}), 0, &folders))) {
    return Failed("put dashboard SI_NUM_FOLDERS failed in OVStorageMgr::InternalImpl::getFile()");
  }
  // After Commit the file exists even if the category step below fails.
  if (FAILED(store->Commit(collection))) {
    return Failed("Commit failed in OVStorageMgr::InternalImpl::getFile()");
  }
  *object = created.Detach();

  const zq_utf8string categories(Text(categoryIds));
  if (!categories.empty()) {
    zq_utf8string err;
    CComPtr<ISInfoObjects> found;
    if (session->_getCategoryByIDList(categories, &found, err) &&
        !session->_addDocumentToCategories(RepoTypePersonal, found, *object, err)) {
      return Lookup::Failed;
    }
  }
  return Lookup::Present;
}

// Looks for a file by SI_NAME, its title, not by file name, below the user's personal folder. A
// missing folder gives Absent; a failed folder look-up gives Failed.
Lookup OVStorageMgr::InternalImpl::isObjectExist(const char* userName, const char* title) {
  CComPtr<ISInfoObject> folder;
  const Lookup personal = getUserFolder(userName, &folder);
  if (personal != Lookup::Present) return personal;
  int32_t id = 0;
  if (FAILED(dashboards::ObjectId(folder, id))) {
    return Failed("get info object ID failed in OVStorageMgr::InternalImpl::isObjectExist()");
  }
  const zq_utf8string query = zq_utf8string("select SI_NAME, SI_ID from ci_infoobjects where SI_TYPE = 2 and SI_ANCESTOR=") +
                              std::to_string(id) + " and SI_NAME=" + dashboards::Quoted(zq_utf8string(title)) +
                              KindCondition(fileProgID);
  CComPtr<ISInfoObjects> found;
  LONG count = 0;
  switch (RunQuery(infoStore, query, found, count)) {
    case Step::QueryFailed:
      return Failed("query infostore failed in OVStorageMgr::InternalImpl::isObjectExist()");
    case Step::CountFailed:
      return Failed("get info object count failed in OVStorageMgr::InternalImpl::isObjectExist()");
    case Step::Ok:
      break;
  }
  return count > 0 ? Lookup::Present : Lookup::Absent;
}

Lookup OVStorageMgr::InternalImpl::findPersonalFile(const char* userName, const unsigned char* fileName,
                                                    NXSession* session) {
  CComPtr<ISInfoObject> folder;
  const Lookup personal = getUserFolder(userName, &folder);
  if (personal != Lookup::Present) return personal;
  CComPtr<ISInfoObject> object;
  const Lookup file =
      getFile(nullptr, fileName, nullptr, folder, &object, false, 0, false, nullptr, nullptr, nullptr, session);
  // Present without an object is reported as Failed, which ends the search in GetMyNewPageName
  // rather than counting the name as taken or free.
  return file == Lookup::Present && object == nullptr ? Lookup::Failed : file;
}

// Renames by title: the first file below the user's folder whose SI_NAME equals oldName gets
// newName as its title. Its file name in SI_ALIASNAME is unchanged. A missing folder or a missing
// file counts as success.
bool OVStorageMgr::InternalImpl::changePageName(const char* userName, const unsigned char* oldName,
                                                const unsigned char* newName) {
  CComPtr<ISInfoObject> folder;
  switch (getUserFolder(userName, &folder)) {
    case Lookup::Absent:
      return true;  // nothing to rename
    case Lookup::Failed:
      return false;
    case Lookup::Present:
      break;
  }
  int32_t id = 0;
  if (FAILED(dashboards::ObjectId(folder, id))) {
    return Fail("get info object ID failed in OVStorageMgr::InternalImpl::changePageName()");
  }
  const zq_utf8string query = zq_utf8string("select SI_NAME, SI_ID from ci_infoobjects where SI_TYPE = 2 and SI_ANCESTOR=") +
                              std::to_string(id) + " and SI_NAME=" + dashboards::Quoted(zq_utf8string(Text(oldName))) +
                              KindCondition(fileProgID);
  CComPtr<ISInfoObjects> found;
  LONG count = 0;
  switch (RunQuery(infoStore, query, found, count)) {
    case Step::QueryFailed:
      return Fail("query infostore failed in OVStorageMgr::InternalImpl::changePageName()");
    case Step::CountFailed:
      return Fail("get info object count failed in OVStorageMgr::InternalImpl::changePageName()");
    case Step::Ok:
      break;
  }
  if (count == 0) return true;
  CComPtr<ISInfoObject> item;
  if (FAILED(found->get_Item(CComVariant(int32_t{1}), &item)) || item == nullptr ||
      FAILED(item->put_Title(dashboards::Wide(zq_utf8string(Text(newName)))))) {
    return Fail("query infostore failed in OVStorageMgr::InternalImpl::changePageName()");
  }
  if (FAILED(infoStore->Commit(found))) {
    return Fail("Commit failed in OVStorageMgr::InternalImpl::changePageName()");
  }
  return true;
}

// With no session every folder is accepted. Otherwise the folder must be the session user's
// personal folder or lie anywhere below it. For example, with personal folder 500 and folderId 512
// below it, the query with SI_ID=512 and SI_ANCESTOR=500 finds 1, so the folder is accepted. Every
// refusal is logged.
bool OVStorageMgr::InternalImpl::isOwnFolder(NXSession* session, int32_t folderId) {
  if (session == nullptr) return true;
  constexpr char kCaption[] = "OVStorageMgr::OpenWrite";
  zq_utf8string user;
  zq_utf8string err;
  if (!session->GetUserNameW(user, err)) {
    PXLogError(dashboards::kLog, kCaption, "%s", "refused: the session's user name cannot be read");
    return false;
  }
  CComPtr<ISInfoObject> folder;
  switch (getUserFolder(user.c_str(), &folder)) {
    case Lookup::Absent:
      PXLogError(dashboards::kLog, kCaption, "%s",
                 "refused: the session's user has no personal folder, so no folder given by id is its own");
      return false;
    case Lookup::Failed:
      return false;
    case Lookup::Present:
      break;
  }
  int32_t personal = 0;
  if (FAILED(dashboards::ObjectId(folder, personal))) {
    return Fail("get info object ID failed in OVStorageMgr::InternalImpl::isOwnFolder()");
  }
  if (folderId == personal) return true;
  const zq_utf8string query = zq_utf8string("select SI_ID from ci_infoobjects where SI_ID=") +
                              std::to_string(folderId) + " and SI_ANCESTOR=" + std::to_string(personal);
  CComPtr<ISInfoObjects> found;
  LONG count = 0;
  switch (RunQuery(infoStore, query, found, count)) {
    case Step::QueryFailed:
    case Step::CountFailed:
      return Fail("query infostore failed in OVStorageMgr::InternalImpl::isOwnFolder()");
    case Step::Ok:
      break;
  }
  if (count > 0) return true;
  PXLogError(dashboards::kLog, kCaption, "%s",
             "refused: the folder is not in the session's own personal folder");
  return false;
}

namespace {

// Hands a found object to the handle with its parent id; false (handle
// unchanged) when the parent id cannot be read.
bool Adopt(zq_file& file, CComPtr<ISInfoObject>& object) {
  // The parent id is read before anything is written, so a failure leaves the handle as it was. On
  // success the handle holds its own reference to the object.
  LONG parent = 0;
  if (FAILED(object->get_ParentID(&parent))) {
    NXSession::HandleError(kOpenFailed);
    return false;
  }
  file.parentId = parent;
  file.object = object;
  return true;
}

}  // namespace

// Does nothing when the handle already holds an object or the user check fails. The file is looked
// up by name in the user's own personal folder and never created. readOnly is not changed here.
void OVStorageMgr::OpenRead(zq_file& file, const unsigned char* userName, const unsigned char* /*ignoredText*/,
                            const unsigned char* fileName, NXSession* session) {
  if (file.object != nullptr || !InternalImpl::actsFor(session, userName, "OVStorageMgr::OpenRead")) return;
  CComPtr<ISInfoObject> folder;
  // Any result but Present ends the call silently; failures have already been logged.
  if (impl->getUserFolder(Text(userName), &folder) != Lookup::Present) return;
  CComPtr<ISInfoObject> object;
  if (impl->getFile(nullptr, fileName, nullptr, folder, &object, false, 0, false, nullptr, nullptr, nullptr,
                    session) != Lookup::Present ||
      object == nullptr) {
    return;
  }
  Adopt(file, object);
}

// Works like OpenRead but in listing mode. Titles, file names and ids of every other file are
// appended to the vectors, and mymenu.xml is opened if present. The lists are filled even when no
// mymenu.xml exists and the handle stays empty. Any other file name is opened without listing.
void OVStorageMgr::OpenReadMyMenu(zq_file& file, const unsigned char* userName, const unsigned char* /*ignoredText*/,
                                  const unsigned char* fileName, std::vector<zq_utf8string>& titles,
                                  std::vector<zq_utf8string>& fileNames, std::vector<zq_utf8string>& ids,
                                  NXSession* session) {
  if (file.object != nullptr || !InternalImpl::actsFor(session, userName, "OVStorageMgr::OpenReadMyMenu")) return;
  CComPtr<ISInfoObject> folder;
  if (impl->getUserFolder(Text(userName), &folder) != Lookup::Present) return;
  CComPtr<ISInfoObject> object;
  if (impl->getFile(nullptr, fileName, nullptr, folder, &object, false, 0, true, &titles, &fileNames, &ids,
                    session) != Lookup::Present ||
      object == nullptr) {
    return;
  }
  Adopt(file, object);
}

// With folderId 0, the file goes in userName's personal folder after the user check. With a
// nonzero folderId, userName is not consulted and the folder must belong to the session's user. A
// missing file is created there.
void OVStorageMgr::OpenWrite(zq_file& file, const unsigned char* title, const unsigned char* categoryIds,
                             const unsigned char* userName, const unsigned char* fileName,
                             unsigned char /*ignoredFlag*/, long folderId, NXSession* session) {
  if (file.object != nullptr) return;
  CComPtr<ISInfoObject> folder;
  if (folderId == 0) {
    if (!InternalImpl::actsFor(session, userName, "OVStorageMgr::OpenWrite")) return;
    if (impl->getUserFolder(Text(userName), &folder) != Lookup::Present) return;
  } else if (!impl->isOwnFolder(session, static_cast<int32_t>(folderId))) {
    return;
  }
  CComPtr<ISInfoObject> object;
  // folder is null when folderId is nonzero, so getFile then uses folderId as the parent.
  if (impl->getFile(title, fileName, categoryIds, folder, &object, true, static_cast<int32_t>(folderId),
                    false, nullptr, nullptr, nullptr, session) != Lookup::Present ||
      object == nullptr) {
    return;
  }
  // The handle becomes writable only after the object is adopted, so Close commits only handles
  // opened here.
  if (Adopt(file, object)) file.readOnly = false;
}

// Returns 1 only when the file is found. A refusal, a missing folder or file, or a failed look-up
// all give 0.
unsigned long OVStorageMgr::IsFileExist(const unsigned char* userName, const unsigned char* fileName,
                                        NXSession* session) {
  if (!InternalImpl::actsFor(session, userName, "OVStorageMgr::IsFileExist")) return 0;
  return impl->findPersonalFile(Text(userName), fileName, session) == Lookup::Present ? 1 : 0;
}

// Errors are logged only; the caller is told nothing of the outcome.
void OVStorageMgr::RemoveFile(const unsigned char* userName, const unsigned char* fileName, NXSession* session) {
  if (!InternalImpl::actsFor(session, userName, "OVStorageMgr::RemoveFile")) return;
  CComPtr<ISInfoObject> folder;
  if (impl->getUserFolder(Text(userName), &folder) != Lookup::Present) return;
  CComPtr<ISInfoObject> object;
  if (impl->getFile(nullptr, fileName, nullptr, folder, &object, false, 0, false, nullptr, nullptr, nullptr,
                    session) != Lookup::Present ||
      object == nullptr) {
    return;
  }
  // The object is removed from the collection it was read in, and that collection is committed
  // through this manager's store.
  CComPtr<ISInfoObjects> holder;
  if (FAILED(object->get_ParentInfoObjects(&holder)) || holder == nullptr) {
    NXSession::HandleError("get ParentInfoObjects failed in OVStorageMgr::RemoveFile()");
    return;
  }
  if (FAILED(holder->Remove(CComVariant(static_cast<IDispatch*>(object.p))))) {
    NXSession::HandleError("Delete Info object failed in OVStorageMgr::RemoveFile()");
    return;
  }
  if (FAILED(impl->infoStore->Commit(holder))) NXSession::HandleError("Commit failed in OVStorageMgr::RemoveFile()");
}

zq_utf8string OVStorageMgr::GetMyNewPageName(const unsigned char* userName, const unsigned char* base,
                                             const unsigned char* extension, zq_utf8string& title,
                                             NXSession* session) {
  // A number (or title) is free only when a check shows it free: a refused
  // check counts it as taken. No name is given when no number is shown free,
  // since a numbered name could then open an existing file and a save under
  // it would replace that file; the title is then left as it was, as no page
  // will be saved under it. A check that fails ends the call, the title
  // untouched: a repository that fails once mostly fails again, and going on
  // would ask it up to 2000 more times, each an error record and a wait for
  // its timeout.
  if (!InternalImpl::actsFor(session, userName, "OVStorageMgr::GetMyNewPageName")) return zq_utf8string();
  if (impl->infoStore == nullptr) return zq_utf8string();  // nothing can be checked
  const char* user = Text(userName);
  const zq_utf8string stem(Text(base));
  const zq_utf8string ext(Text(extension));
  zq_utf8string result;
  // Each number is checked as IsFileExist checks a file, the personal folder
  // looked up again each time, as each title below is.
  for (int n = 0; n < kMaxNumbers; ++n) {
    const zq_utf8string numbered = stem + std::to_string(n);
    const zq_utf8string candidate = numbered + ext;
    const Lookup file = impl->findPersonalFile(user, candidate.utf8(), session);
    if (file == Lookup::Failed) return zq_utf8string();
    if (file == Lookup::Absent) {
      result = numbered;
      break;
    }
  }
  if (result.empty()) return zq_utf8string();  // every number taken
  // The title is checked by SI_NAME only after a free name is found. A taken title tries title0,
  // title1 and so on. If all 1000 are taken, the title stays as it was while the name is still
  // returned.
  const Lookup titled = impl->isObjectExist(user, title.c_str());
  if (titled == Lookup::Failed) return zq_utf8string();
  if (titled == Lookup::Present) {
    for (int m = 0; m < kMaxNumbers; ++m) {
      const zq_utf8string candidate = title + std::to_string(m);
      const Lookup numberedTitle = impl->isObjectExist(user, candidate.c_str());
      if (numberedTitle == Lookup::Failed) return zq_utf8string();
      if (numberedTitle == Lookup::Absent) {
        title = candidate;
        break;
      }
    }
  }
  return result;
}

bool OVStorageMgr::ChangePageName(const unsigned char* userName, const unsigned char* oldName,
                                  const unsigned char* newName) {
  return impl->changePageName(Text(userName), oldName, newName);
}

// No open file gives null. Otherwise the SI_DATA text is returned as UTF-8 bytes in a newly
// allocated sequence. A value that cannot be turned into text gives an empty sequence, not null.
OBFixSeq<unsigned char>* OVStorageMgr::Read(zq_file& file, unsigned long /*ignoredCount*/) {
  if (file.object == nullptr) return nullptr;
  CComVariant value;
  if (FAILED(file.object->GetPropertyValue(CComBSTR(WP_SI_DATA), &value))) {
    NXSession::HandleError("get SI_DATA property failed in OVStorageMgr::read()");
    return nullptr;
  }
  zq_utf8string text;
  if (SUCCEEDED(value.ChangeType(VT_BSTR))) text = dashboards::Utf8(value.bstrVal);
  // The length is the UTF-8 byte count, not the number of characters.
  const CORBA_ULong length = static_cast<CORBA_ULong>(text.size());
  unsigned char* buffer = OBFixSeq<unsigned char>::allocbuf(length);
  if (length != 0) std::memcpy(buffer, text.data(), length);
  return new OBFixSeq<unsigned char>(length, length, buffer, true);
}

// Only sets SI_DATA on the open object; nothing reaches the repository until Close commits.
// Returns the number of bytes taken, or 0 when nothing was set. A length of 0 always returns 0.
unsigned long OVStorageMgr::Write(zq_file& file, const OBFixSeq<unsigned char>& data) {
  if (file.object == nullptr) return 0;
  if (data.length() != 0 && data.data() == nullptr) return 0;
  // An empty sequence may have no buffer, so a literal is read instead. A non-empty sequence
  // without data was refused just above.
  const char* bytes = data.length() == 0 ? "" : reinterpret_cast<const char*>(data.data());
  const zq_utf8string text(bytes, data.length());
  // The repository keeps a text: a NUL byte would end it early and bytes that
  // are not UTF-8 would come back changed (the decoded form must give the
  // same bytes again), so such data is refused whole rather than stored in
  // part.
  const CComBSTR wide = dashboards::Wide(text);
  // For example, data "ab\0c" has a NUL at index 2 and is refused, returning 0.
  if (std::memchr(text.data(), '\0', text.size()) != nullptr || dashboards::Utf8(wide) != text) {
    PXLogError(dashboards::kLog, "OVStorageMgr::Write", "%s",
               "refused data that is not NUL-free UTF-8 text; nothing was stored");
    return 0;
  }
  if (FAILED(file.object->SetPropertyValue(CComBSTR(WP_SI_DATA), CComVariant(wide)))) {
    NXSession::HandleError("put property data failed in OVStorageMgr::Write()");
    return 0;
  }
  return data.length();
}

// Returns 1 when there is no open file or the file was closed. A writable handle first commits the
// collection holding its object. On any failure 0 is returned and the object is kept, so the
// handle stays open. Read-only handles are released without a commit.
unsigned long OVStorageMgr::Close(zq_file& file) {
  if (file.object == nullptr) return 1;
  if (!file.readOnly) {
    if (impl->infoStore == nullptr) {
      // No commit is tried, so there is no commit failure to report.
      PXLogError(dashboards::kLog, "OVStorageMgr::Close", "%s",
                 "nothing was committed: this storage manager has no info store (Init did not succeed)");
      return 0;
    }
    zq_utf8string err;
    CComPtr<ISInfoObjects> holder;
    if (FAILED(file.object->get_ParentInfoObjects(&holder)) || holder == nullptr) {
      NXSession::HandleError("get ParentInfoObjects failed in OVStorageMgr::Close()", err);
      return 0;
    }
    if (FAILED(impl->infoStore->Commit(holder))) {
      NXSession::HandleError("Commit failed in OVStorageMgr::Close()", err);
      return 0;
    }
  }
  file.object.Release();
  return 1;
}
