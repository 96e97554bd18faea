// Folders and domains: the user's own roots (favorites folder, inbox,
// personal-category root) and the folder listings of the three areas, either
// the top-level folders (domains) or every folder at any depth.
#include <string>
#include <vector>

#include "session/query_literal.h"
#include "session/session_process.h"
#include "session/store_query.h"
#include "session/text_conversion.h"
#include "tessaran/nxsession.h"

using session_query::CountedQuery;
using session_query::FirstObject;
using session_query::ItemAt;
using session_query::Lookup;
using session_query::QuotedLiteral;

namespace {

constexpr int32_t kCorporateFolderRoot = 23;

constexpr char kCorporateFoldersQuery[] =
    "select TOP 1000000 SI_NAME, SI_ID, SI_PROGID, SI_PARENTID from ci_infoobjects where SI_PROGID= "
    "'LumoraEnterprise.Folder'";
constexpr char kUserFoldersQuery[] =
    "Select TOP 1000000 SI_NAME, SI_ID, SI_PARENT_CUID, SI_PARENTID, SI_PROGID from ci_infoobjects where "
    "SI_PROGID='LumoraEnterprise.Folder'";
constexpr char kDirectChildren[] = " AND SI_PARENTID =";
constexpr char kAnyDepth[] = " AND SI_ANCESTOR =";

// Where a user's root object of each kind lives: object kind and the fixed
// parent whose children are titled with the users' names.
struct UserRoot {
  bool category;
  RepoType area;
  const char* kind;
  int32_t parentId;
  const char* missing;  // the reason given when the user has no such object
};

// The inbox row of the category roots names the inboxes' parent with the
// personal-category kind; callers of that row get what the repository holds
// there.
constexpr UserRoot kUserRoots[] = {
    {false, RepoTypePersonal, "LumoraEnterprise.FavoritesFolder", 18,
     "No favorites folder was found for the user "},
    {false, RepoTypeInbox, "LumoraEnterprise.InBox", 48, "No inbox was found for the user "},
    {true, RepoTypePersonal, "LumoraEnterprise.PersonalCategory", 47,
     "No personal category root was found for the user "},
    {true, RepoTypeInbox, "LumoraEnterprise.PersonalCategory", 48,
     "No personal category root was found for the user "},
};

const UserRoot* FindUserRoot(RepoType area, bool category) {
  for (const UserRoot& root : kUserRoots) {
    if (root.area == area && root.category == category) return &root;
  }
  return nullptr;
}

}  // namespace

bool NXSession::_getUserPersonalFolder(RepoType area, bool category, ISInfoObject** root,
                                       const zq_utf8string& userName, zq_utf8string& err) {
  *root = nullptr;
  const UserRoot* where = FindUserRoot(area, category);
  if (where == nullptr) return false;
  zq_utf8string name = userName;
  if (name.empty()) {
    CComBSTR read;
    if (!_getUserName(read, err)) return false;
    name = WideToUtf8(read);
  }
  if (!_checkInfoStore(err)) return false;
  const zq_utf8string query =
      zq_utf8string("select SI_CUID, SI_PROGID from ci_infoobjects where SI_PROGID = '") + where->kind +
      "' AND SI_PARENTID = " + std::to_string(where->parentId).c_str() +
      " AND SI_NAME = " + QuotedLiteral(name);
  CComPtr<ISInfoObject> first;
  const Lookup lookup = FirstObject(m_infoStore, query.c_str(),
                                    {"Query favorite folder failed in _getUserPersonalFolder",
                                     "get info object count failed in _getUserPersonalFolder",
                                     "get favorite folder item failed in _getUserPersonalFolder"},
                                    first, err);
  if (lookup == Lookup::NotFound) {
    // The query succeeded and found nothing: no SDK description belongs to
    // this, so the user gets a reason of its own, never an earlier call's.
    const zq_utf8string reason = zq_utf8string(where->missing) + "'" + name + "'.";
    err.clear();
    return session_core::HandleOwnError("get personal folder item failed in _getUserPersonalFolder",
                                        reason.c_str(), err);
  }
  if (lookup != Lookup::Found) return false;
  *root = first.Detach();
  return true;
}

bool NXSession::_getFolders(RepoType area, std::vector<Folder>& folders, bool domainsOnly,
                            zq_utf8string& err) {
  const char* depth = domainsOnly ? kDirectChildren : kAnyDepth;
  int32_t rootId = 0;
  std::string query;
  if (area == RepoTypeCorporate) {
    rootId = kCorporateFolderRoot;
    query = std::string(kCorporateFoldersQuery) + depth + std::to_string(rootId);
  } else if (area == RepoTypePersonal || area == RepoTypeInbox) {
    CComPtr<ISInfoObject> root;
    if (!_getUserPersonalFolder(area, false, &root, zq_utf8string(), err)) return false;
    LONG id = 0;
    if (FAILED(root->get_ID(&id))) return HandleError("get favorite folder ID failed in _getFolders", err);
    rootId = id;
    query = std::string(kUserFoldersQuery) + depth + std::to_string(rootId);
  } else {
    return false;
  }
  if (!_checkInfoStore(err)) return false;
  CComPtr<ISInfoObjects> found;
  LONG count = 0;
  if (!CountedQuery(m_infoStore, query.c_str(), "Query folders failed in _getFolders",
                    "get info object count faield in _getFolders", found, count, err)) {
    return false;
  }
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<ISInfoObject> item;
    if (!ItemAt(found, i, item)) {
      return HandleError("get info object item faield in _getFolders", err);
    }
    CComBSTR title;
    if (FAILED(item->get_Title(&title))) return HandleError("get title faield in _getFolders", err);
    LONG id = 0;
    if (FAILED(item->get_ID(&id))) return HandleError("get ID faield in _getFolders", err);
    // Domains all sit directly below the root; folders below the root report
    // 0 as well, the others their parent folder.
    LONG parentId = 0;
    if (!domainsOnly) {
      if (FAILED(item->get_ParentID(&parentId))) {
        return HandleError("get parent ID faield in _getFolders", err);
      }
      if (parentId == rootId) parentId = 0;
    }
    folders.emplace_back(id, WideToUtf8(title), parentId);
  }
  return true;
}

bool NXSession::GetDomains(RepoType area, std::vector<Folder>& folders, zq_utf8string& err) {
  if (!_checkSessionValid(err)) return false;
  return _getFolders(area, folders, true, err);
}

bool NXSession::GetFolders(RepoType area, std::vector<Folder>& folders, zq_utf8string& err) {
  if (!_checkSessionValid(err)) return false;
  return _getFolders(area, folders, false, err);
}

bool NXSession::GetCorporateDomains(std::vector<Folder>& folders, zq_utf8string& err) {
  return GetDomains(RepoTypeCorporate, folders, err);
}

bool NXSession::GetPersonalDomains(std::vector<Folder>& folders, zq_utf8string& err) {
  return GetDomains(RepoTypePersonal, folders, err);
}

bool NXSession::GetInboxDomains(std::vector<Folder>& folders, zq_utf8string& err) {
  return GetDomains(RepoTypeInbox, folders, err);
}

bool NXSession::GetCorporateFolders(std::vector<Folder>& folders, zq_utf8string& err) {
  return GetFolders(RepoTypeCorporate, folders, err);
}

bool NXSession::GetPersonalFolders(std::vector<Folder>& folders, zq_utf8string& err) {
  return GetFolders(RepoTypePersonal, folders, err);
}

bool NXSession::GetInboxFolder(std::vector<Folder>& folders, zq_utf8string& err) {
  return GetFolders(RepoTypeInbox, folders, err);
}
