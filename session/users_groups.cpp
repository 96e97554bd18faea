// Users and groups: whether the session's user is an administrator (a member
// of the Administrators group, directly or through subgroups at any depth),
// and the user listings. Both go through the session's own info store, so
// they see what the logged-on user may see.
#include <set>
#include <string>
#include <vector>

#include "lqtools/text.h"
#include "session/query_literal.h"
#include "session/session_process.h"
#include "session/store_query.h"
#include "session/text_conversion.h"
#include "tessaran/nxsession.h"

using session_core::LogError;
using session_query::CountedQuery;
using session_query::FirstObject;
using session_query::ItemAt;
using session_query::Lookup;

namespace {

// The administrators group's id, the same as the literal in kAdministratorsQuery; it seeds the
// searched set so that group is never queried again as a subgroup.
constexpr int32_t kAdministratorsGroupId = 2;
constexpr char kAdministratorsQuery[] =
    "select SI_NAME, SI_ID, SI_GROUP_MEMBERS, SI_SUBGROUPS, SI_PROGID from ci_systemobjects where SI_ID = 2";
// Completed with a comma-separated id list and ")".
constexpr char kSubgroupsQueryStart[] =
    "select SI_NAME, SI_ID, SI_GROUP_MEMBERS, SI_SUBGROUPS from ci_systemobjects where SI_ID in (";
// The name filter and the ORDER BY clause are appended by _getUserList.
constexpr char kUsersQuery[] =
    "SELECT TOP 1000000 SI_NAME, SI_CUID, SI_ID, SI_PROGID FROM ci_systemobjects WHERE SI_PROGID = "
    "'LumoraEnterprise.User'";

}  // namespace

// The supervisor session counts as administrator without any query. Otherwise only a membership
// actually found gives true: a failed step, a missing info store or an empty answer gives false.
bool NXSession::_isSupervisorSession(zq_utf8string& err) {
  if (this == session_core::CurrentSupervisor()) return true;
  int32_t userId = 0;
  if (!_getUserID(userId, err)) return false;
  // Without an info store the answer is false, with no error text added.
  if (m_infoStore == nullptr) return false;
  // A user who may not see the group is no administrator.
  CComPtr<ISInfoObject> item;
  if (FirstObject(m_infoStore, kAdministratorsQuery,
                  {"query administrators group failed in IsSupervisorSession",
                   "get administrators group count failed in IsSupervisorSession",
                   "get administrators group object failed in IsSupervisorSession"},
                  item, err) != Lookup::Found) {
    return false;
  }
  // The object with id 2 must be a user group; anything else is logged and gives false.
  CComQIPtr<ISUserGroup> group(item.p);
  if (group == nullptr) {
    LogError("Error: Query ID = 2 is not a user group. This should not happened _isSupervisorSession");
    return false;
  }
  bool isMember = false;
  std::set<int32_t> searched{kAdministratorsGroupId};
  // Its result is not needed: a failed search leaves isMember false.
  _containUserInGroup(group, userId, isMember, err, searched);
  return isMember;
}

// Starts a test with an empty searched set, so every group may be queried once.
bool NXSession::_containUserInGroup(ISUserGroup* group, int32_t userId, bool& found, zq_utf8string& err) {
  std::set<int32_t> searched;
  return _containUserInGroup(group, userId, found, err, searched);
}

// Depth first; each group is searched at most once per test (`searched`),
// so groups that contain each other end the search.
bool NXSession::_containUserInGroup(ISUserGroup* group, int32_t userId, bool& found, zq_utf8string& err,
                                    std::set<int32_t>& searched) {
  // Example: group 2 with subgroups 5 and 7, where 7 also lists 5: both ids enter searched before
  // either is descended into, one query fetches 5 and 7, and when 7 is searched its 5 is skipped.
  CComPtr<ISGroupAssociates> users;
  if (FAILED(group->get_Users(&users))) {
    return HandleError("get administrators group users failed in _containUserInGroup", err);
  }
  // Reset at each level, so found is true only when this group or a group below it lists the user.
  found = false;
  if (users != nullptr) {
    if (!_containUserID(users, userId, found, err)) return false;
    if (found) return true;
  }
  CComPtr<ISGroupAssociates> subgroups;
  if (FAILED(group->get_SubGroups(&subgroups))) {
    return HandleError("get administrators sub groups failed in _containUserInGroup", err);
  }
  // No subgroup list: the search below this group ends with found false.
  if (subgroups == nullptr) return true;
  LONG count = 0;
  if (FAILED(subgroups->get_Count(&count))) {
    return HandleError("get administrators sub groups count failed in _containUserInGroup", err);
  }
  if (count < 1) return true;
  std::string ids;
  for (LONG i = 1; i <= count; ++i) {
    LONG id = 0;
    if (FAILED(subgroups->get_Item(CComVariant(i), &id))) {
      return HandleError("get administrators sub group item failed in _containUserInGroup", err);
    }
    // insert fails for an id searched or queued already, so each group is queried once and cycles
    // end.
    if (!searched.insert(id).second) continue;
    if (!ids.empty()) ids += ',';
    ids += std::to_string(id);
  }
  // Every subgroup was searched already: no query.
  if (ids.empty()) return true;
  if (!_checkInfoStore(err)) return false;
  // One query for all the group's subgroups not searched yet.
  CComPtr<ISInfoObjects> subgroupObjects;
  const std::string query = kSubgroupsQueryStart + ids + ")";
  LONG found32 = 0;
  if (!CountedQuery(m_infoStore, query.c_str(), "query sub groups failed in _containUserInGroup",
                    "get sub group count failed in _containUserInGroup", subgroupObjects, found32, err)) {
    return false;
  }
  for (LONG i = 1; i <= found32; ++i) {
    CComPtr<ISInfoObject> item;
    if (!ItemAt(subgroupObjects, i, item)) {
      return HandleError("get sub group item failed in _containUserInGroup", err);
    }
    CComQIPtr<ISUserGroup> subgroup(item.p);
    // Objects that are no user group are skipped.
    if (subgroup == nullptr) continue;
    // found is shared down the recursion: once true, each level returns at once.
    if (!_containUserInGroup(subgroup, userId, found, err, searched)) return false;
    if (found) return true;
  }
  return true;
}

// Scans the members in order, from 1, and stops at the first id equal to userId.
bool NXSession::_containUserID(ISGroupAssociates* members, int32_t userId, bool& found, zq_utf8string& err) {
  found = false;
  LONG count = 0;
  if (FAILED(members->get_Count(&count))) {
    return HandleError("get administrators group user count failed in _containUserID", err);
  }
  for (LONG i = 1; i <= count; ++i) {
    LONG id = 0;
    if (FAILED(members->get_Item(CComVariant(i), &id))) {
      return HandleError("get administrators group user item failed in _containUserID", err);
    }
    if (id == userId) {
      found = true;
      return true;
    }
  }
  return true;
}

// Appends to users without clearing it. An empty pattern or "*" lists every user; any other
// pattern matches names containing it.
bool NXSession::_getUserList(std::vector<UserI>& users, const zq_utf8string& pattern, zq_utf8string& err) {
  if (!_checkInfoStore(err)) return false;
  zq_utf8string query = kUsersQuery;
  // Wildcards in the pattern keep their LIKE meaning; a quote only ever
  // matches a quote.
  if (!pattern.empty() && pattern != "*") query += " AND SI_NAME LIKE '%" + session_query::DoubledQuotes(pattern) + "%'";
  query += " ORDER BY SI_NAME ASC";
  CComPtr<ISInfoObjects> found;
  LONG count = 0;
  if (!CountedQuery(m_infoStore, query.c_str(), "query users failed in _getUserList",
                    "get count from info objects failed in _getUserList", found, count, err)) {
    return false;
  }
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<ISInfoObject> item;
    if (!ItemAt(found, i, item)) {
      return HandleError("get info object item failed in _getUserList", err);
    }
    CComBSTR title;
    CComBSTR cuid;
    LONG id = 0;
    // Any of the three reads failing ends the listing; records appended before stay in users.
    if (FAILED(item->get_Title(&title)) || FAILED(item->get_CUID(&cuid)) || FAILED(item->get_ID(&id))) {
      return HandleError("get user name from user info object failed in _getUserList", err);
    }
    users.emplace_back(WideToUtf8(title), 0, WideToUtf8(cuid), id);
  }
  return true;
}

// An empty pattern: no name filter.
bool NXSession::GetAllUserList(std::vector<UserI>& users, zq_utf8string& err) {
  if (!_checkSessionValid(err)) return false;
  return _getUserList(users, "", err);
}

// Unlike _getUserList alone, both listings first require a valid session.
bool NXSession::SearchUsers(const zq_utf8string& pattern, std::vector<UserI>& users, zq_utf8string& err) {
  if (!_checkSessionValid(err)) return false;
  return _getUserList(users, pattern, err);
}
