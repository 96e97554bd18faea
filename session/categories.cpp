// Categories: the listings of an area with each category's "/"-joined path,
// the lookup of a category by such a path, and the turning of id or CUID
// lists into collections of category objects (for publishing and the
// dashboards).
//
// Corporate categories form one tree below the fixed root 45; each user's
// personal categories form a tree below the user's own root, a child of 47
// titled with the user's name. The inbox has no categories of its own.
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "session/query_literal.h"
#include "session/ssafe_array.h"
#include "session/store_query.h"
#include "session/text_conversion.h"
#include "tessaran/nxsession.h"

using session_query::FirstObject;
using session_query::ItemAt;
using session_query::Lookup;
using session_query::QuotedLiteral;
using session_query::RunQuery;

namespace {

// Categories whose parent is this id count as top level: `_getCategorySeq` reports their parent as
// 0, and `_getCategoryByPath` searches for a path's first piece directly below it.
constexpr int32_t kCorporateCategoryRoot = 45;

// The prefix ends inside an open quote, and each filter supplies the closing one. For the
// corporate area the condition reads SI_PROGID ='LumoraEnterprise.Category'. TOP 1000000 caps how
// many rows one listing can return.
constexpr char kCategoriesQuery[] =
    "select TOP 1000000 SI_ID, SI_NAME, SI_PARENTID, SI_PROGID, SI_PATH from ci_infoobjects "
    "where SI_PROGID ='";
// The users' own roots sit below 47 and are no categories of the listing.
constexpr char kCorporateCategoriesFilter[] = "LumoraEnterprise.Category'";
// After closing the kind literal, this filter adds a parent condition, so objects whose parent is
// 47 are left out.
constexpr char kPersonalCategoriesFilter[] = "LumoraEnterprise.PersonalCategory' AND SI_PARENTID != 47";
// The text ends at "where ", so callers append their own "SI_ID in (...)" or "SI_CUID in (...)"
// condition. The selected columns include the CUID and parent CUID of each category.
constexpr char kCategoriesByIdsQuery[] =
    "select TOP 1000000 SI_ID, SI_CUID, SI_NAME, SI_PARENTID, SI_PROGID, SI_PARENT_CUID, SI_PATH from "
    "ci_infoobjects where ";

// Only these two areas have a category root for listings to hang from.
bool HasCategoryTree(RepoType area) { return area == RepoTypeCorporate || area == RepoTypePersonal; }

// Every area other than corporate, the inbox included, yields the personal kind. Callers that must
// exclude other areas check the area first.
const char* CategoryKind(RepoType area) {
  return area == RepoTypeCorporate ? "LumoraEnterprise.Category" : "LumoraEnterprise.PersonalCategory";
}

// The decimal ids of a "|"-separated list; nothing when a piece (an empty one
// included) is not a decimal integer with optional blanks around it.
std::optional<std::vector<int32_t>> ParseIdList(const std::string& list) {
  // Trace for "12 | 5": the pieces are "12 " and " 5", they are trimmed to "12" and "5", and the
  // result is {12, 5}.
  std::vector<int32_t> ids;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = list.find('|', start);
    // A piece runs from `start` up to the next "|" or to the end of the text. A trailing "|"
    // therefore produces a final empty piece.
    const std::string piece = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::size_t first = piece.find_first_not_of(" \t");
    // An empty or all-blank piece refuses the whole list, so "3||7", "3|" and "" all yield
    // nothing. As a result, a returned vector is never empty.
    if (first == std::string::npos) return std::nullopt;
    const std::size_t last = piece.find_last_not_of(" \t");
    int32_t id = 0;
    const char* begin = piece.data() + first;
    const char* stop = piece.data() + last + 1;
    // `from_chars` accepts a leading "-" but not "+". A value beyond the int32 range sets an error
    // rather than wrapping.
    const auto [next, error] = std::from_chars(begin, stop, id);
    // The parse must consume the whole trimmed piece, so "7a" and "1 2" (an inner blank) are
    // refused.
    if (error != std::errc() || next != stop) return std::nullopt;
    ids.push_back(id);
    // The last piece, the one with no "|" after it, ends the loop.
    if (end == std::string::npos) return ids;
    start = end + 1;
  }
}

// Writes the ids in decimal, separated by commas: {12, 5} becomes "12,5". Every caller here passes
// at least one id, so the "in (...)" list it fills is never empty.
template <class T>
std::string JoinedIds(const std::vector<T>& ids) {
  std::string joined;
  for (const T& id : ids) {
    if (!joined.empty()) joined += ',';
    joined += std::to_string(id);
  }
  return joined;
}

}  // namespace

// ---- Listing --------------------------------------------------------------------------------

bool NXSession::GetCategories(RepoType area, std::vector<CategoryS>& list, zq_utf8string& err) {
  // Checks run in this order: session, area, then info store. Only after all three pass is a query
  // sent.
  if (!_checkSessionValid(err)) return false;
  // An area without a category root of its own is refused before anything
  // is asked of the repository.
  if (!HasCategoryTree(area)) return false;
  if (!_checkInfoStore(err)) return false;
  const std::string query =
      std::string(kCategoriesQuery) +
      (area == RepoTypeCorporate ? kCorporateCategoriesFilter : kPersonalCategoriesFilter);
  CComPtr<ISInfoObjects> found;
  if (!RunQuery(m_infoStore, query.c_str(), found)) {
    return HandleError("Query Cooperate categories failed in GetCategories", err);
  }
  // The found collection is turned into CategoryS entries and appended to `list`.
  return _getCategorySeq(area, found, list, err);
}

// Lists the corporate area; same as calling GetCategories with RepoTypeCorporate.
bool NXSession::GetCorporateCategories(std::vector<CategoryS>& list, zq_utf8string& err) {
  return GetCategories(RepoTypeCorporate, list, err);
}

// Lists the personal area; same as calling GetCategories with RepoTypePersonal.
bool NXSession::GetPersonalCategories(std::vector<CategoryS>& list, zq_utf8string& err) {
  return GetCategories(RepoTypePersonal, list, err);
}

// Entries are appended, so whatever `list` already holds is kept. A null collection counts as an
// empty listing and succeeds.
bool NXSession::_getCategorySeq(RepoType area, ISInfoObjects* objects, std::vector<CategoryS>& list,
                                zq_utf8string& err) {
  // Refuses any area without a category tree, just as GetCategories does.
  if (!HasCategoryTree(area)) return false;
  // A null collection returns success with nothing added to `list`.
  if (objects == nullptr) return true;
  LONG count = 0;
  if (FAILED(objects->get_Count(&count))) {
    return HandleError("get InfoObject count  failed in _getCategorySeq", err);
  }
  // Categories directly below the area's root report parent 0.
  int32_t rootId = kCorporateCategoryRoot;
  // The user's own root is looked up only when there are rows to map. An empty personal listing
  // therefore makes no folder lookup.
  if (count > 0 && area == RepoTypePersonal) {
    CComPtr<ISInfoObject> root;
    const zq_utf8string userName(reinterpret_cast<const char*>(GetUserNameW()));
    if (!_getUserPersonalFolder(RepoTypePersonal, true, &root, userName, err)) return false;
    LONG id = 0;
    if (FAILED(root->get_ID(&id))) {
      return HandleError("get personal folder ID failed in _getCategorySeq", err);
    }
    rootId = id;
  }
  // The collection is indexed from 1 to `count` inclusive.
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<ISInfoObject> item;
    if (!ItemAt(objects, i, item)) {
      return HandleError("get InfoObject item  failed in _getCategorySeq", err);
    }
    LONG id = 0;
    if (FAILED(item->get_ID(&id))) return HandleError("get InfoObject ID  failed in _getCategorySeq", err);
    LONG parentId = 0;
    if (FAILED(item->get_ParentID(&parentId))) {
      return HandleError("get InfoObject parentID  failed in _getCategorySeq", err);
    }
    // In the corporate area, a category with parent 45 is listed with parent 0, while one with
    // parent 812 keeps 812.
    if (parentId == rootId) parentId = 0;
    CComBSTR title;
    if (FAILED(item->get_Title(&title))) {
      return HandleError("get InfoObject title  failed in _getCategorySeq", err);
    }
    const zq_utf8string name = WideToUtf8(title);
    zq_utf8string path;
    // If a path cannot be read, the listing stops there. Entries already appended for earlier
    // items stay in `list`.
    if (!_getCategoryPath(area, name, item, path, err)) return false;
    list.emplace_back(id, name, parentId, path);
  }
  return true;
}

// Builds the path as "ancestor/.../name", appended to whatever `path` already holds.
bool NXSession::_getCategoryPath(RepoType area, zq_utf8string name, ISInfoObject* object, zq_utf8string& path,
                                 zq_utf8string& err) {
  // A category object without the interface of its area has no path to give.
  CComVariant value;
  // `hr` keeps E_NOINTERFACE when the object lacks the area's interface. That case then takes the
  // same error path as a failed get_Path.
  HRESULT hr = E_NOINTERFACE;
  if (area == RepoTypeCorporate) {
    CComQIPtr<ISCorporateCategory> category(object);
    if (category != nullptr) hr = category->get_Path(&value);
  } else {
    CComQIPtr<ISPersonalCategory> category(object);
    if (category != nullptr) hr = category->get_Path(&value);
  }
  if (FAILED(hr)) return HandleError("get path failed in _getCategoryPath", err);
  const SSafeArray<QUASTEL_NS::SWCharString> array(value);
  const QUASTEL_NS::SIArray<QUASTEL_NS::SWCharString> titles = array;
  // Nearest ancestor first; a personal path ends in the user's own root,
  // which is no part of the path the host sees.
  int32_t shown = static_cast<int32_t>(titles.size());
  // Trace for a corporate category "Jan" with titles {"Q1", "Sales"}: the loop starts at index 1
  // and builds "Sales/Q1/Jan". A personal category with titles {"Q1", "Sales", root} drops the
  // root and builds the same path. With no ancestors, the path is just the name.
  if (area == RepoTypePersonal) --shown;
  for (int32_t i = shown - 1; i >= 0; --i) {
    path += SWCharToUtf8(titles[static_cast<std::size_t>(i)]);
    path += "/";
  }
  path += name;
  return true;
}

// ---- Lookup by path -------------------------------------------------------------------------

bool NXSession::_getCategoryByPath(RepoType area, zq_utf8string path, ISInfoObject** found,
                                   zq_utf8string& err) {
  *found = nullptr;
  // Any area other than corporate searches below the user's personal root. That root must be found
  // before any piece is looked up.
  int32_t rootId = kCorporateCategoryRoot;
  if (area != RepoTypeCorporate) {
    CComPtr<ISInfoObject> root;
    const zq_utf8string userName(reinterpret_cast<const char*>(GetUserNameW()));
    if (!_getUserPersonalFolder(area, true, &root, userName, err)) return false;
    LONG id = 0;
    if (FAILED(root->get_ID(&id))) {
      return HandleError("get personal category root ID failed in _getCategoryByPath", err);
    }
    rootId = id;
  }
  const std::string& text = path.str();
  std::size_t slash = text.find('/');
  // A path with no "/" is looked up directly below the root, as one whole name.
  if (slash == std::string::npos) return _getTopLevelCategoryByName(area, rootId, path, found, err);
  // One lookup per piece, each below the category the previous one found;
  // empty pieces are asked for as empty titles.
  CComPtr<ISInfoObject> parent;
  // For "Sales/Q1/Jan", "Sales" is looked up below the root, "Q1" below Sales, and "Jan" below Q1;
  // the last lookup fills `found`. A leading "/" asks for an empty top-level title.
  if (!_getTopLevelCategoryByName(area, rootId, path.substr(0, slash), &parent, err)) return false;
  for (;;) {
    const std::size_t start = slash + 1;
    slash = text.find('/', start);
    zq_utf8string piece = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // The last piece writes straight into the caller's `found`. Earlier pieces only advance
    // `parent`.
    if (slash == std::string::npos) return _getNestedLevelCategoryByName(area, parent, piece, found, err);
    CComPtr<ISInfoObject> child;
    if (!_getNestedLevelCategoryByName(area, parent, piece, &child, err)) return false;
    // The reference moves to the next level, releasing the previous parent.
    parent = std::move(child);
  }
}

// Matches on kind, exact name and parent id, and returns the first match found.
bool NXSession::_getTopLevelCategoryByName(RepoType area, int32_t rootId, zq_utf8string name,
                                           ISInfoObject** found, zq_utf8string& err) {
  *found = nullptr;
  if (!_checkInfoStore(err)) return false;
  // The name enters the query only through QuotedLiteral; the root id is a decimal number.
  const zq_utf8string query =
      zq_utf8string(
          "select TOP 1000000 SI_DOCUMENTS, SI_NAME, SI_PROGID, SI_PARENTID, SI_CUID from ci_infoobjects "
          "where SI_PROGID = '") +
      CategoryKind(area) + "' AND SI_NAME = " + QuotedLiteral(name) +
      " AND SI_PARENTID = " + std::to_string(rootId).c_str();
  CComPtr<ISInfoObject> first;
  // Each of the three messages belongs to one failure: the query, the count, or the item read.
  // Only Found leads to success.
  const Lookup lookup = FirstObject(
      m_infoStore, query.c_str(),
      {"query category faield in _getCategoryByPath", "get info object count failed in _getCategoryByPath",
       "get info object item failed in _getCategoryByPath"},
      first, err);
  if (lookup == Lookup::NotFound) HandleError("info object count is 0 in _getCategoryByPath");
  if (lookup != Lookup::Found) return false;
  *found = first.Detach();
  return true;
}

bool NXSession::_getNestedLevelCategoryByName(RepoType area, ISInfoObject* parent, zq_utf8string& name,
                                              ISInfoObject** found, zq_utf8string& err) {
  *found = nullptr;
  // The nested query filters on SI_PARENT_CUID, so the parent's CUID is read here rather than its
  // id.
  CComBSTR parentCuid;
  if (FAILED(parent->get_CUID(&parentCuid))) {
    return HandleError("get parent CUID failed in _getNestedLevelCategoryByName", err);
  }
  if (!_checkInfoStore(err)) return false;
  // Matches on kind, the parent's CUID and the exact name, with both texts quoted.
  const zq_utf8string query =
      zq_utf8string(
          "select TOP 1000000 SI_DOCUMENTS, SI_CUID, SI_NAME, SI_PROGID, SI_PARENT_CUID from "
          "ci_infoobjects where SI_PROGID = '") +
      CategoryKind(area) + "' AND SI_PARENT_CUID = " + QuotedLiteral(WideToUtf8(parentCuid)) +
      " AND SI_NAME = " + QuotedLiteral(name);
  CComPtr<ISInfoObject> first;
  const Lookup lookup = FirstObject(m_infoStore, query.c_str(),
                                    {"query sub category failed in _getNestedLevelCategoryByName",
                                     "query sub category count failed in _getNestedLevelCategoryByName",
                                     "query sub category item failed in _getNestedLevelCategoryByName"},
                                    first, err);
  // Any result other than Found returns false. NotFound is additionally reported.
  if (lookup == Lookup::NotFound) {
    HandleError("query sub category count is zero in _getNestedLevelCategoryByName");
  }
  if (lookup != Lookup::Found) return false;
  *found = first.Detach();
  return true;
}

// ---- Collections by ids and CUIDs -------------------------------------------------------------

bool NXSession::_getCategoryByIDList(zq_utf8string idList, ISInfoObjects** collection, zq_utf8string& err) {
  *collection = nullptr;
  // Both the session and the info store must be usable before the list is parsed.
  if (!_checkSessionValid(err) || !_checkInfoStore(err)) return false;
  // Only whole numbers reach the query: a list with anything else in it is
  // refused before the repository sees it.
  const std::optional<std::vector<int32_t>> ids = ParseIdList(idList.str());
  if (!ids) {
    HandleError("query categories failed in _getCategoryByIDList");
    return false;
  }
  // Trace: "4|9" yields the condition SI_ID in (4,9).
  const std::string query =
      "select TOP 1000000 SI_DOCUMENTS, SI_NAME, SI_PROGID, SI_PARENTID, SI_CUID from ci_infoobjects where "
      "SI_ID "
      "in (" +
      JoinedIds(*ids) + ")";
  CComPtr<ISInfoObjects> result;
  if (!RunQuery(m_infoStore, query.c_str(), result)) {
    HandleError("query categories failed in _getCategoryByIDList");
    return false;
  }
  *collection = result.Detach();
  // On success the caller owns `*collection`.
  return true;
}

// The inbox is refused outright. Any other area without a category tree, a null `ids`, or an empty
// `ids` succeeds with a null collection, so callers must test the pointer even on success.
bool NXSession::_getCategoriesByIDs(RepoType area, ISObjectRelativeIDs* ids, ISInfoObjects** collection,
                                    zq_utf8string& err) {
  *collection = nullptr;
  if (area == RepoTypeInbox) return false;
  if (!HasCategoryTree(area)) return true;
  LONG count = 0;
  // With a null `ids`, `count` stays 0 and the function returns early, before `ids` is ever used.
  if (ids != nullptr && FAILED(ids->get_Count(&count))) {
    return HandleError("get category id count failed in _getCategoriesByIDs", err);
  }
  if (count < 1) return true;
  std::vector<LONG> values;
  // Ids are read by 1-based VARIANT index, and a single failed read aborts the call. Duplicate ids
  // are kept as given.
  for (LONG i = 1; i <= count; ++i) {
    LONG id = 0;
    if (FAILED(ids->get_Item(CComVariant(i), &id))) {
      return HandleError("get category id item failed in _getCategoriesByIDs", err);
    }
    values.push_back(id);
  }
  if (!_checkInfoStore(err)) return false;
  // Trace: ids 3 and 8 yield "... where SI_ID in (3,8)".
  const std::string query = std::string(kCategoriesByIdsQuery) + "SI_ID in (" + JoinedIds(values) + ")";
  CComPtr<ISInfoObjects> result;
  if (!RunQuery(m_infoStore, query.c_str(), result)) {
    return HandleError("query category failed in _getCategoriesByIDs", err);
  }
  *collection = result.Detach();
  return true;
}

// The guards and results match `_getCategoriesByIDs`, with the match made on CUIDs instead of ids.
bool NXSession::_getCategoriesByCUIDs(RepoType area, ISObjectRelativeStringIDs* cuids,
                                      ISInfoObjects** collection, zq_utf8string& err) {
  *collection = nullptr;
  if (area == RepoTypeInbox) return false;
  if (!HasCategoryTree(area)) return true;
  LONG count = 0;
  if (cuids != nullptr && FAILED(cuids->get_Count(&count))) {
    return HandleError("get category cuid count  failed in _getCategoriesByCUIDs", err);
  }
  if (count < 1) return true;
  // Each CUID is a quoted literal like any other text of a query.
  zq_utf8string list;
  for (LONG i = 1; i <= count; ++i) {
    CComBSTR cuid;
    if (FAILED(cuids->get_Item(CComVariant(i), &cuid))) {
      return HandleError("get category cuid item failed in _getCategoriesByCUIDs", err);
    }
    // A comma goes before every literal except the first. For example, two CUIDs produce 'a','b'
    // as each quoted form.
    if (i > 1) list += ",";
    list += QuotedLiteral(WideToUtf8(cuid));
  }
  if (!_checkInfoStore(err)) return false;
  // `kCategoriesByIdsQuery` ends at "where ", so this adds the CUID condition.
  const zq_utf8string query = zq_utf8string(kCategoriesByIdsQuery) + "SI_CUID in (" + list + ")";
  CComPtr<ISInfoObjects> result;
  if (!RunQuery(m_infoStore, query.c_str(), result)) {
    return HandleError("query category failed in _getCategoriesByCUIDs", err);
  }
  *collection = result.Detach();
  return true;
}

// Only each entry's id is used. An empty `list` succeeds with a null collection, and duplicate ids
// are simply repeated in the "in" list.
bool NXSession::_getCategoriesByCategorySeq(std::vector<CategoryS>& list, ISInfoObjects** collection,
                                            zq_utf8string& err) {
  *collection = nullptr;
  if (list.empty()) return true;
  std::vector<int32_t> ids;
  ids.reserve(list.size());
  for (const CategoryS& category : list) ids.push_back(category.id);
  if (!_checkInfoStore(err)) return false;
  // The columns differ from the other collection queries: this one selects the documents and their
  // ids for each category.
  const std::string query =
      "select TOP 1000000 SI_ID, SI_CUID, SI_DOCUMENTS, SI_DOCUMENTS_ID from ci_infoobjects where SI_ID in "
      "(" +
      JoinedIds(ids) + ")";
  CComPtr<ISInfoObjects> result;
  if (!RunQuery(m_infoStore, query.c_str(), result)) {
    return HandleError("query category failed in _getCategoriesByCategorySeq", err);
  }
  *collection = result.Detach();
  return true;
}

// The area is ignored. The query has no kind condition, so an object of any kind with this CUID is
// returned.
bool NXSession::_getInfoObjectByCUID(RepoType /*area*/, OLECHAR* cuid, ISInfoObject** found,
                                     zq_utf8string& err) {
  *found = nullptr;
  if (!_checkInfoStore(err)) return false;
  const zq_utf8string query =
      "select SI_NAME, SI_CUID, SI_ID from ci_infoobjects where SI_CUID = " + QuotedLiteral(WideToUtf8(cuid));
  CComPtr<ISInfoObject> first;
  const Lookup lookup = FirstObject(m_infoStore, query.c_str(),
                                    {"get query info object failed in _getInfoObjectByCUID",
                                     "get infoobject count failed in _getInfoObjectByCUID",
                                     "get infoobject item failed in _getInfoObjectByCUID"},
                                    first, err);
  // Unlike the category lookups, NotFound is reported through `err`, and the HandleError result is
  // returned.
  if (lookup == Lookup::NotFound) {
    return HandleError("get info object count failed in _getInfoObjectByCUID", err);
  }
  if (lookup != Lookup::Found) return false;
  *found = first.Detach();
  return true;
}
