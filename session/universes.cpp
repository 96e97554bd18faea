// Universes: the listing of every universe the user may see, with the names
// of their folders, and the test whether the user may delete one.
//
// The listing asks the repository exactly twice: once for the universes and
// once for all their folders together, whose CUIDs it collects while it reads
// the universes; folder names are then matched to universes by id.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "quastelw/datetime.h"
#include "rendohelper/property_names.h"
#include "session/local_seconds.h"
#include "session/query_literal.h"
#include "session/session_process.h"
#include "session/store_query.h"
#include "session/text_conversion.h"
#include "tessaran/nxsession.h"

namespace {

constexpr char kUniversesQuery[] =
    "select SI_NAME, SI_UPDATE_TS, SI_DESCRIPTION, SI_ID, SI_PARENT_CUID, SI_PARENTID, SI_PROGID, SI_FILES, SI_CUID "
    "from ci_appobjects where SI_PROGID= 'LumoraEnterprise.Universe'";
constexpr char kFoldersQueryStart[] = "select SI_NAME, SI_CUID from ci_appobjects where SI_CUID in (";

constexpr char kUniverseProgId[] = "LumoraEnterprise.Universe";
// The platform's right to delete an object, and the query mode the library
// has always passed with it.
constexpr LONG kDeleteRight = 22;
constexpr LONG kDeleteRightMode = 31;

// "#" and the id in decimal: how the rights service names a principal or an
// object.
CComBSTR RightsName(int32_t id) { return CComBSTR(("#" + std::to_string(id)).c_str()); }

}  // namespace

bool NXSession::GetUniverseList(std::vector<Universe>& universes, zq_utf8string& err) {
  if (!_checkSessionValid(err) || !_checkInfoStore(err)) return false;
  CComPtr<ISInfoObjects> found;
  LONG count = 0;
  if (!session_query::CountedQuery(m_infoStore, kUniversesQuery, "query infostore failed in GetUniverseList",
                                   "get info object count failed in GetUniverseList", found, count, err)) {
    return false;
  }
  if (count <= 0) return true;

  // Only the records this call appends get folder names.
  const std::size_t firstNew = universes.size();
  zq_utf8string folderQuery = kFoldersQueryStart;
  const session_time::ListingDates dates;
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<ISInfoObject> item;
    if (!session_query::ItemAt(found, i, item)) {
      return HandleError("get info object item failed in GetUniverseList", err);
    }
    CComBSTR cuid;
    if (FAILED(item->get_CUID(&cuid))) return HandleError("get info object CUID failed in GetUniverseList", err);
    LONG parentId = 0;
    if (FAILED(item->get_ParentID(&parentId))) {
      return HandleError("get info object parent ID failed in GetUniverseList", err);
    }
    CComBSTR title;
    if (FAILED(item->get_Title(&title))) return HandleError("get info object name failed in GetUniverseList", err);
    CComBSTR description;
    if (FAILED(item->get_Description(&description))) {
      return HandleError("get info object description failed in GetUniverseList", err);
    }
    CComBSTR parentCuid;
    if (FAILED(item->get_ParentCUID(&parentCuid))) {
      return HandleError("get info object parent CUID failed in GetUniverseList", err);
    }
    double updated = 0;
    if (!_getDateProperty(item, CComBSTR(WP_SI_UPDATE_TS_W), updated, err)) return false;

    if (i > 1) folderQuery += ",";
    folderQuery += session_query::QuotedLiteral(WideToUtf8(parentCuid));
    const zq_utf8string name = WideToUtf8(title);
    Universe universe(WideToUtf8(cuid), name, name, parentId, zq_utf8string(), session_time::LocalSeconds32(updated));
    universe.description = WideToUtf8(description);
    universes.push_back(universe);
  }
  folderQuery += ")";

  CComPtr<ISInfoObjects> folders;
  LONG folderCount = 0;
  if (!session_query::CountedQuery(m_infoStore, folderQuery.c_str(),
                                   "query universe folder failed in GetUniverseList",
                                   "get folder count failed in GetUniverseList", folders, folderCount, err)) {
    return false;
  }
  for (LONG i = 1; i <= folderCount; ++i) {
    CComPtr<ISInfoObject> folder;
    if (!session_query::ItemAt(folders, i, folder)) {
      return HandleError("get folder item failed in GetUniverseList", err);
    }
    // A folder whose title cannot be read names its universes with "".
    CComBSTR title;
    folder->get_Title(&title);
    LONG folderId = 0;
    if (FAILED(folder->get_ID(&folderId))) return HandleError("get folder parent ID failed in GetUniverseList", err);
    const zq_utf8string folderName = WideToUtf8(title);
    for (std::size_t u = firstNew; u < universes.size(); ++u) {
      if (universes[u].folderId == folderId) universes[u].folderName = folderName;
    }
  }
  return true;
}

bool NXSession::IsAuthtoDelUnv(int32_t& universeId) {
  try {
    const CComBSTR user = RightsName(GetUserId());
    CComPtr<ISEnterpriseSession> session;
    if (!GetEnterpriseSession(&session)) return false;
    CComPtr<ISRightsAdmin> rights;
    if (FAILED(session->get_RightsAdmin(&rights)) || rights == nullptr) return false;
    const CComBSTR object = RightsName(universeId);
    LONG answer = 2;
    if (FAILED(rights->QueryRight(kDeleteRight, user, object, CComBSTR(kUniverseProgId), kDeleteRightMode, &answer))) {
      return false;
    }
    return answer == 1;
  } catch (...) {
    PXLogInformation(session_core::kLogLevel, "NXSession::isAuthtoDelUnv",
                     "There is some problem for  getting permission from cmc");
    return false;
  }
}
