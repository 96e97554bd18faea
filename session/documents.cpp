// Document listing and lookup: the documents of an area, of one folder or of
// one category; the description of one document; the translations between
// ids and CUIDs.
//
// A listing asks the repository exactly twice, whatever its size: once for
// the documents and once for the titles of all their parent folders together
// (the parent map). Everything else is read from the objects already fetched.
// Listings append to the caller's vector and never clear it; what was
// appended before a failure stays.
#include <cstdlib>
#include <ctime>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "lqtools/catalogue.h"
#include "quastelw/datetime.h"
#include "rendohelper/property_names.h"
#include "session/document_kinds.h"
#include "session/document_reading.h"
#include "session/local_seconds.h"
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
using session_query::RunQuery;

namespace {

constexpr int32_t kCorporateRootId = 23;

// The columns of an area or folder listing; the tail names the categories
// column, the table and the condition.
constexpr char kListingColumns[] =
    "select TOP 1000000 SI_ID, SI_PARENT_CUID, SI_NAME, SI_CUID, SI_PROGID, SI_DESCRIPTION, SI_OWNER, SI_UPDATE_TS, ";
constexpr char kCorporateFolderTail[] =
    "SI_PERSONAL_CATEGORIES, SI_CORPORATE_CATEGORIES from ci_infoobjects where  SI_INSTANCE != 1 AND SI_PARENTID =";
constexpr char kPersonalFolderTail[] =
    "SI_PERSONAL_CATEGORIES from ci_infoobjects where  SI_INSTANCE != 1 AND SI_PARENTID =";
constexpr char kCorporateAreaTail[] =
    "SI_CORPORATE_CATEGORIES from ci_infoobjects where  SI_INSTANCE != 1 AND SI_ANCESTOR =";
constexpr char kPersonalAreaTail[] =
    "SI_PERSONAL_CATEGORIES from ci_infoobjects where  SI_INSTANCE != 1 AND SI_ANCESTOR =";

// The columns of a listing by id or CUID list (no blank after the last comma).
constexpr char kListColumns[] =
    "select TOP 1000000 SI_ID, SI_PARENT_CUID, SI_NAME, SI_CUID, SI_PROGID, SI_DESCRIPTION, SI_OWNER, SI_UPDATE_TS,";
constexpr char kDocumentInfoColumns[] =
    "select SI_ID, SI_PARENT_CUID, SI_NAME, SI_CUID, SI_PROGID, SI_DESCRIPTION, SI_OWNER, SI_UPDATE_TS, ";
constexpr char kParentsQueryStart[] = "select SI_NAME, SI_CUID from ci_infoobjects where SI_CUID in (";

const char* CategoriesColumn(RepoType area) {
  return area == RepoTypeCorporate ? "SI_CORPORATE_CATEGORIES" : "SI_PERSONAL_CATEGORIES";
}

constexpr document_reading::PluginExtensionSteps kListingPluginSteps{
    "get plugin file extensions failed in _getDocumentInfoFromInfoObject",
    "get plugin file extension count failed in _getDocumentInfoFromInfoObject",
    "get plugin file extension item failed in _getDocumentInfoFromInfoObject",
};

// The property names every listed document is read by, made once for the
// process: a name is only read by the calls it is passed to. Never destroyed,
// so that a listing on a thread that outlives static destruction still finds
// them.
struct ListingPropertyNames {
  CComBSTR updateTime{WP_SI_UPDATE_TS_W};
  CComBSTR format{WP_SI_FORMAT_W};
  CComBSTR owner{WP_SI_OWNER_W};
  CComBSTR keywords{WP_SI_KEYWORD_W};
};

const ListingPropertyNames& PropertyNames() {
  static const ListingPropertyNames* const names = new ListingPropertyNames;
  return *names;
}

// The UTF-8 form of a wide text (up to its NUL) into `out`, reusing its
// storage: the parent CUID of every listed document is only looked up.
// ASCII, the common case, is copied unit by unit; other texts convert as
// WideToUtf8 does.
void Utf8Into(const OLECHAR* text, zq_utf8string& out) {
  std::size_t length = 0;
  char16_t units = 0;
  if (text != nullptr) {
    for (; text[length] != 0; ++length) units |= text[length];
  }
  if (units >= 0x80) {
    out = WideToUtf8(text);
    return;
  }
  out.resize(length);
  char* bytes = out.data();
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(text[i]);
}

// The record a listing is describing at the end of its vector: taken off
// again when it goes out of scope unless kept, so that a failure (or an
// exception) leaves only the records of the objects before it.
struct PendingRecord {
  explicit PendingRecord(std::vector<Document>& records) : docs(records) {}
  ~PendingRecord() {
    if (!kept) docs.pop_back();
  }
  PendingRecord(const PendingRecord&) = delete;
  PendingRecord& operator=(const PendingRecord&) = delete;

  std::vector<Document>& docs;
  bool kept = false;
};

// The leading number of a folder text as the platform's 32-bit atol reads it
// (blanks, a sign, then digits; 0 when there are none); a number beyond the
// 32-bit range stops at its end rather than wrapping into another id.
int32_t LeadingNumber(const zq_utf8string& text) {
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// The steps of a lookup that reads one value of the first object a query
// returns, each with the context text its failure is reported with.
struct LookupSteps {
  session_query::FirstObjectSteps first;
  const char* value;
};

constexpr LookupSteps kIdFromCuidSteps{
    {"query info objects based on CUID failed in GetDocumentIDFromCUID",
     "get info object count failed in GetDocumentIDFromCUID",
     "get info object first item failed in GetDocumentIDFromCUID"},
    "get doc ID failed in GetDocumentIDFromCUID",
};
constexpr LookupSteps kAppIdFromCuidSteps{
    {"query info objects based on CUID failed in GetDocumentInfoAppIDFromCUID",
     "get info object count failed in GetDocumentInfoAppIDFromCUID",
     "get info object first item failed in GetDocumentInfoAppIDFromCUID"},
    "get doc ID failed in GetDocumentInfoAppIDFromCUID",
};
constexpr LookupSteps kCuidFromIdSteps{
    {"query info objects based on CUID failed in GetDocumentCUIDFromID",
     "get info object count failed in GetDocumentCUIDFromID",
     "get info object first item failed in GetDocumentCUIDFromID"},
    "get doc CUID failed in GetDocumentCUIDFromID",
};

// id := the id of the first object `query` returns.
bool IdOfFirstObject(ISInfoStore* store, const std::string& query, const LookupSteps& steps, int32_t& id,
                     zq_utf8string& err) {
  CComPtr<ISInfoObject> item;
  if (FirstObject(store, query.c_str(), steps.first, item, err) != Lookup::Found) return false;
  LONG found = 0;
  if (FAILED(item->get_ID(&found))) return NXSession::HandleError(steps.value, err);
  id = found;
  return true;
}

// ids := the document-id list of a category, through the category interface
// of the area. False when the object is no category of that kind or the list
// cannot be read.
bool CategoryDocuments(RepoType area, ISInfoObject* category, CComPtr<ISObjectRelativeIDs>& ids) {
  HRESULT hr = E_NOINTERFACE;
  if (area == RepoTypeCorporate) {
    CComQIPtr<ISCorporateCategory> corporate(category);
    if (corporate != nullptr) hr = corporate->get_Documents(&ids);
  } else {
    CComQIPtr<ISPersonalCategory> personal(category);
    if (personal != nullptr) hr = personal->get_Documents(&ids);
  }
  return SUCCEEDED(hr) && ids != nullptr;
}

}  // namespace

namespace document_reading {

bool ReadPluginExtension(ISInfoObject* object, const PluginExtensionSteps& steps, bool& declared,
                         zq_utf8string& ext, zq_utf8string& err) {
  declared = false;
  CComQIPtr<ISPluginInterface> plugin(object);
  CComPtr<ISObjectRelativeStringIDs> extensions;
  if (plugin == nullptr || FAILED(plugin->get_FileExtensions(&extensions)) || extensions == nullptr) {
    return NXSession::HandleError(steps.extensions, err);
  }
  LONG count = 0;
  if (FAILED(extensions->get_Count(&count))) return NXSession::HandleError(steps.count, err);
  if (count < 1) return true;
  CComBSTR first;
  if (FAILED(extensions->get_Item(CComVariant(LONG{1}), &first))) return NXSession::HandleError(steps.item, err);
  ext = document_kinds::PluginExtension(WideToUtf8(first));
  declared = true;
  return true;
}

}  // namespace document_reading

// ---- Listings ------------------------------------------------------------------

bool NXSession::GetDocuments(RepoType area, const zq_utf8string& folder, std::vector<Document>& docs,
                             zq_utf8string& err) {
  if (!_checkSessionValid(err)) return false;
  if (folder.empty()) return _getDocuments(area, docs, err, -1);
  // A text that begins with a number names a folder by id. When the number
  // is 0, or no folder listing can be made with it, the text is a category
  // path.
  const int32_t folderId = LeadingNumber(folder);
  if (folderId != 0 && _getDocuments(area, docs, err, folderId)) return true;
  CComPtr<ISInfoObject> category;
  if (!_getCategoryByPath(area, folder, &category, err)) return false;
  CComPtr<ISObjectRelativeIDs> ids;
  if (category == nullptr || !CategoryDocuments(area, category, ids)) {
    return HandleError("get category documents failed in GetDocuments", err);
  }
  return _getDocumentsByIDs(area, ids, docs, err);
}

bool NXSession::GetCorporateDocuments(std::vector<Document>& docs, zq_utf8string& folder, zq_utf8string& err) {
  return GetDocuments(RepoTypeCorporate, folder, docs, err);
}

bool NXSession::GetPersonalDocuments(std::vector<Document>& docs, zq_utf8string& folder, zq_utf8string& err) {
  return GetDocuments(RepoTypePersonal, folder, docs, err);
}

bool NXSession::GetInboxDocuments(std::vector<Document>& docs, zq_utf8string& err) {
  return GetDocuments(RepoTypeInbox, "", docs, err);
}

bool NXSession::_getDocuments(RepoType area, std::vector<Document>& docs, zq_utf8string& err, int32_t folderId) {
  if (!_checkInfoStore(err)) return false;
  const bool corporate = area == RepoTypeCorporate;
  const bool perUser = area == RepoTypePersonal || area == RepoTypeInbox;
  std::string query = kListingColumns;
  if (folderId != -1) {
    if (corporate) query += kCorporateFolderTail + std::to_string(folderId);
    if (perUser) query += kPersonalFolderTail + std::to_string(folderId);
  } else if (corporate) {
    query += kCorporateAreaTail + std::to_string(kCorporateRootId);
  } else if (perUser) {
    CComBSTR userName;
    if (!_getUserName(userName, err)) return false;
    CComPtr<ISInfoObject> root;
    if (!_getUserPersonalFolder(area, false, &root, WideToUtf8(userName), err)) return false;
    LONG rootId = 0;
    if (root == nullptr || FAILED(root->get_ID(&rootId))) {
      return HandleError("get parent ID failed in _getDocuments", err);
    }
    query += kPersonalAreaTail + std::to_string(rootId);
  }
  // Any other area has no tail, and with it no table: the store refuses the
  // text and the failure is reported like any other.
  query += " AND ";
  query += document_kinds::KindFilter();
  CComPtr<ISInfoObjects> found;
  if (!RunQuery(m_infoStore, query.c_str(), found)) {
    return HandleError("get corporate documents failed in _getDocuments", err);
  }
  return _getDocumentInfosFromInfoObjects(area, found, docs, err);
}

bool NXSession::_getDocumentsByIDs(RepoType area, ISObjectRelativeIDs* ids, std::vector<Document>& docs,
                                   zq_utf8string& err) {
  LONG count = 0;
  if (FAILED(ids->get_Count(&count))) return HandleError("get document cuid count failed in _getDocumentByIDs", err);
  if (count < 1) return true;
  std::string query = kListColumns;
  query += CategoriesColumn(area);
  query += " from ci_infoobjects where SI_ID in (";
  for (LONG i = 1; i <= count; ++i) {
    LONG id = 0;
    if (FAILED(ids->get_Item(CComVariant(i), &id))) {
      return HandleError("get document id item failed in _getDocumentByIDs", err);
    }
    if (i > 1) query += ',';
    query += std::to_string(id);
  }
  query += ')';
  if (!_checkInfoStore(err)) return false;
  CComPtr<ISInfoObjects> found;
  if (!RunQuery(m_infoStore, query.c_str(), found)) {
    return HandleError("query documents failed in _getDocumentByIDs", err);
  }
  return _getDocumentInfosFromInfoObjects(area, found, docs, err);
}

bool NXSession::_getDocumentsByCUIDs(RepoType area, ISObjectRelativeStringIDs* cuids, std::vector<Document>& docs,
                                     zq_utf8string& err) {
  LONG count = 0;
  if (FAILED(cuids->get_Count(&count))) {
    return HandleError("get document cuid count failed in _getDocumentByCUIDs", err);
  }
  if (count < 1) return true;
  std::string query = kListColumns;
  query += CategoriesColumn(area);
  query += " from ci_infoobjects where SI_CUID in (";
  for (LONG i = 1; i <= count; ++i) {
    CComBSTR cuid;
    if (FAILED(cuids->get_Item(CComVariant(i), &cuid))) {
      return HandleError("get document cuid item failed in _getCorpDocumentByCUIDs", err);
    }
    if (i > 1) query += ',';
    query += QuotedLiteral(WideToUtf8(cuid)).str();
  }
  query += ')';
  if (!_checkInfoStore(err)) return false;
  CComPtr<ISInfoObjects> found;
  if (!RunQuery(m_infoStore, query.c_str(), found)) {
    return HandleError("query documents failed in _getDocumentByCUIDs", err);
  }
  return _getDocumentInfosFromInfoObjects(area, found, docs, err);
}

bool NXSession::_getDocumentInfosFromInfoObjects(RepoType area, ISInfoObjects* objects, std::vector<Document>& docs,
                                                 zq_utf8string& err) {
  if (objects == nullptr) return true;
  LONG count = 0;
  if (FAILED(objects->get_Count(&count))) {
    return HandleError("query document count failed in _getDocumentInfosFromInfoObjects", err);
  }
  std::map<zq_utf8string, zq_utf8string> parents;
  if (!_getParentMapFromInfoObjects(objects, parents, err)) return false;
  const session_time::ListingDates dates;
  // Room for every object at once: growing a vector of large records step by
  // step moves them all each time.
  if (count > 0) docs.reserve(docs.size() + static_cast<std::size_t>(count));
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<ISInfoObject> item;
    if (!ItemAt(objects, i, item)) {
      return HandleError("query document item failed in _getDocumentInfosFromInfoObjects", err);
    }
    // Each record is described in its place at the end of the vector (made
    // aside and moved in, it would be written twice), and taken back unless
    // it is complete and of a kind the library knows.
    docs.emplace_back();
    PendingRecord pending(docs);
    if (!_getDocumentInfoFromInfoObject(area, item, docs.back(), parents, err)) return false;
    pending.kept = docs.back().docType != DocTypeUnknown;
  }
  return true;
}

bool NXSession::_getParentMapFromInfoObjects(ISInfoObjects* objects, std::map<zq_utf8string, zq_utf8string>& parents,
                                             zq_utf8string& err) {
  if (objects == nullptr) return true;
  LONG count = 0;
  if (FAILED(objects->get_Count(&count))) {
    return HandleError("query document count failed in _getParentMapFromInfoObjects", err);
  }
  if (count < 1) return true;
  // Each parent is named once, however many documents share it. Until the
  // query returns its title, a parent maps to its own CUID: a folder the user
  // may not see stays named by its CUID.
  std::string query = kParentsQueryStart;
  bool first = true;
  zq_utf8string cuid;
  // The documents of a folder come one after another: a parent the same as
  // the document before's is already named, and needs no conversion.
  CComBSTR previousCuid;
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<ISInfoObject> item;
    if (!ItemAt(objects, i, item)) {
      return HandleError("query document item failed in _getParentMapFromInfoObjects", err);
    }
    CComBSTR parentCuid;
    if (FAILED(item->get_ParentCUID(&parentCuid))) {
      return HandleError("get parent CUID failed in _getParentMapFromInfoObjects", err);
    }
    if (i > 1 && parentCuid == previousCuid) continue;
    previousCuid.Attach(parentCuid.Detach());
    Utf8Into(previousCuid, cuid);
    // Most documents share a parent already named: look before making a node.
    if (parents.find(cuid) != parents.end()) continue;
    parents.emplace(cuid, cuid);
    if (!first) query += ", ";
    first = false;
    query += QuotedLiteral(cuid).str();
  }
  query += ')';
  if (!_checkInfoStore(err)) return false;
  CComPtr<ISInfoObjects> found;
  LONG foundCount = 0;
  if (!CountedQuery(m_infoStore, query.c_str(),
                    "get query info object failed in _getParentMapFromInfoObjects",
                    "get infoobject count failed in _getParentMapFromInfoObjects", found, foundCount, err)) {
    return false;
  }
  for (LONG i = 1; i <= foundCount; ++i) {
    CComPtr<ISInfoObject> parent;
    if (!ItemAt(found, i, parent)) {
      return HandleError("query document item failed in _getParentMapFromInfoObjects", err);
    }
    CComBSTR cuid;
    if (FAILED(parent->get_CUID(&cuid))) {
      return HandleError("get document CUID failed in _getParentMapFromInfoObjects", err);
    }
    CComBSTR title;
    if (FAILED(parent->get_Title(&title))) {
      return HandleError("get document name failed in _getParentMapFromInfoObjects", err);
    }
    parents[WideToUtf8(cuid)] = WideToUtf8(title);
  }
  return true;
}

bool NXSession::_getDocumentInfoFromInfoObject(RepoType area, ISInfoObject* object, Document& doc,
                                               std::map<zq_utf8string, zq_utf8string>& parents,
                                               zq_utf8string& err) {
  doc.repoType = area;
  CComBSTR progId;
  if (FAILED(object->get_ProgID(&progId))) return HandleError("get prog id in _getDocumentFromInfoObject", err);
  doc.docType = _getDocTypeByProgID(progId);
  if (doc.docType == DocTypeUnknown) return true;

  LONG id = 0;
  if (FAILED(object->get_ID(&id))) return HandleError("get document id failed in _getDocumentInfoFromInfoObject", err);
  doc.id = id;
  CComBSTR text;
  if (FAILED(object->get_CUID(&text))) {
    return HandleError("get document CUID failed in _getDocumentInfoFromInfoObject", err);
  }
  doc.cuid = WideToUtf8(text);
  if (FAILED(object->get_Title(&text))) {
    return HandleError("get document name failed in _getDocumentInfoFromInfoObject", err);
  }
  doc.name = WideToUtf8(text);
  if (FAILED(object->get_ParentCUID(&text))) {
    return HandleError("get parent CUID failed in _getDocumentInfoFromInfoObject", err);
  }
  // The parent's CUID is only looked up: a scratch text of the thread's own,
  // kept between documents, spares a text per document.
  thread_local zq_utf8string parentCuid;
  Utf8Into(text, parentCuid);
  const auto parent = parents.find(parentCuid);
  doc.folder = parent != parents.end() ? parent->second : zq_utf8string();

  const ListingPropertyNames& names = PropertyNames();
  double updated = 0;
  if (!_getDateProperty(object, names.updateTime, updated, err)) return false;
  doc.updateTime = session_time::LocalSeconds32(updated);

  const document_kinds::ExtensionRule rule = document_kinds::ListingExtension(doc.docType);
  switch (rule.from) {
    case document_kinds::ExtensionFrom::Fixed:
      doc.ext = rule.fixed;
      break;
    case document_kinds::ExtensionFrom::FormatProperty: {
      doc.ext = rule.fixed;
      // Without a readable format the default stays; the reader has logged
      // why and left the SDK's text in err, and the document is still listed.
      CComBSTR format;
      if (_getStringProperty(object, names.format, &format, err)) doc.ext = WideToUtf8(format);
      break;
    }
    case document_kinds::ExtensionFrom::TitleAfterDot:
      doc.ext = document_kinds::TitleExtension(doc.name);
      break;
    case document_kinds::ExtensionFrom::Plugin: {
      // A plug-in that declares no extension leaves ext as it was.
      bool declared = false;
      if (!document_reading::ReadPluginExtension(object, kListingPluginSteps, declared, doc.ext, err)) return false;
      break;
    }
    case document_kinds::ExtensionFrom::NotDescribed:
      break;
  }

  if (FAILED(object->get_Description(&text))) {
    return HandleError("get document description failed in _getDocumentInfoFromInfoObject", err);
  }
  doc.description = WideToUtf8(text);
  CComBSTR owner;
  if (!_getStringProperty(object, names.owner, &owner, err)) return false;
  doc.owner = WideToUtf8(owner);
  // Keywords are optional: an object without them, or with a value that is
  // no text, keeps what the record held.
  CComVariant keywords;
  if (object->GetPropertyValue(names.keywords, &keywords) == S_OK &&
      SUCCEEDED(keywords.ChangeType(VT_BSTR))) {
    doc.keywords = WideToUtf8(keywords.bstrVal);
  }
  doc.reserved = 0;
  return true;
}

// ---- One document ----------------------------------------------------------------

bool NXSession::GetDocumentInfo(RepoType area, int32_t id, Document& doc, zq_utf8string& err) {
  if (!_checkSessionValid(err) || !_checkInfoStore(err)) return false;
  std::string query = kDocumentInfoColumns;
  query += CategoriesColumn(area);
  query += " from ci_infoobjects where SI_ID = " + std::to_string(id);
  CComPtr<ISInfoObjects> found;
  LONG count = 0;
  if (!CountedQuery(m_infoStore, query.c_str(), "query document failed in GetDocuemntInfo",
                    "get count failed in GetDocuemntInfo", found, count, err)) {
    return false;
  }
  std::map<zq_utf8string, zq_utf8string> parents;
  if (!_getParentMapFromInfoObjects(found, parents, err)) return false;
  if (count >= 1) {
    CComPtr<ISInfoObject> item;
    if (!ItemAt(found, 1, item)) return HandleError("get document item failed in GetDocuemntInfo", err);
    // The record is not reset: what this object does not describe keeps
    // the caller's values.
    session_time::ReadLocalZone();
    return _getDocumentInfoFromInfoObject(area, item, doc, parents, err);
  }
  zq_utf8string message;
  get_msg_locale("toolsmsg", m_locale, 135, message);
  PXFormatMessage(message, std::to_string(id));
  err = message;
  session_core::LogError("can not find the document in GetDocuemntInfo");
  return false;
}

// ---- Ids and CUIDs -------------------------------------------------------------------

bool NXSession::GetDocumentIDFromCUID(zq_utf8string& cuid, int32_t& id, zq_utf8string& err) {
  if (!_checkSessionValid(err) || !_checkInfoStore(err)) return false;
  const std::string query = "select SI_ID, SI_CUID from ci_infoObjects where SI_CUID = " + QuotedLiteral(cuid).str();
  return IdOfFirstObject(m_infoStore, query, kIdFromCuidSteps, id, err);
}

bool NXSession::GetDocumentInfoAppIDFromCUID(zq_utf8string& cuid, int32_t& id, zq_utf8string& err) {
  if (!_checkSessionValid(err) || !_checkInfoStore(err)) return false;
  const std::string query = "select SI_ID, SI_CUID from ci_appObjects where SI_CUID = " + QuotedLiteral(cuid).str();
  return IdOfFirstObject(m_infoStore, query, kAppIdFromCuidSteps, id, err);
}

bool NXSession::GetDocumentCUIDFromID(int32_t id, zq_utf8string& cuid, zq_utf8string& err) {
  if (!_checkSessionValid(err) || !_checkInfoStore(err)) return false;
  const std::string query = "select SI_CUID, SI_ID from ci_infoObjects where SI_ID = " + std::to_string(id);
  CComPtr<ISInfoObject> item;
  if (FirstObject(m_infoStore, query.c_str(), kCuidFromIdSteps.first, item, err) != Lookup::Found) {
    return false;
  }
  CComBSTR found;
  if (FAILED(item->get_CUID(&found))) return HandleError(kCuidFromIdSteps.value, err);
  cuid = WideToUtf8(found);
  return true;
}
