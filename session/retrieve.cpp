// Reading documents back from the repository and acting on single documents:
// the content of a document by id or CUID, a run-now request to the
// platform's scheduler, the last update time, and a copy of the first
// attached file to a local path. Everything goes through the session's info
// store, so the session sees what its user may see.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lqtools/text.h"
#include "rendohelper/property_names.h"
#include "sdk/com/schedule_interfaces.h"
#include "session/frs_file_manager.h"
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

constexpr char kContentColumns[] =
    "select SI_ID, SI_CUID, SI_PROGID, SI_FILES, SI_DATA, SI_UNV_BASED from ci_infoobjects where ";
constexpr char kScheduleQuery[] = "select SI_ID, SI_SCHEDULEINFO from ci_infoobjects where SI_ID =";
constexpr char kUpdateTimeQuery[] = "select SI_UPDATE_TS from ci_infoobjects where SI_CUID = ";
constexpr char kAttachedFileQuery[] = "select SI_FILES, SI_UPDATE_TS from ci_infoobjects where SI_CUID = ";

// Holds a SAFEARRAY's data open for reading and closes it on every path.
class ArrayDataAccess {
 public:
  explicit ArrayDataAccess(SAFEARRAY* array)
      : array_(array), open_(SUCCEEDED(SafeArrayAccessData(array_, &data_))) {}
  ~ArrayDataAccess() {
    if (open_) SafeArrayUnaccessData(array_);
  }
  ArrayDataAccess(const ArrayDataAccess&) = delete;
  ArrayDataAccess& operator=(const ArrayDataAccess&) = delete;

  bool open() const { return open_; }
  const char* bytes() const { return static_cast<const char*>(data_); }

 private:
  SAFEARRAY* array_;
  void* data_ = nullptr;
  bool open_;
};

// item := the one object `query` returns. A query that returns none, or
// several, is no answer and fails with the count step's text.
bool OnlyObject(ISInfoStore* store, const zq_utf8string& query, const session_query::FirstObjectSteps& steps,
                CComPtr<ISInfoObject>& item, zq_utf8string& err) {
  CComPtr<ISInfoObjects> found;
  LONG count = 0;
  if (!CountedQuery(store, query.c_str(), steps.query, steps.count, found, count, err)) return false;
  if (count != 1) {
    // The count was read: nothing failed in the SDK, the answer is just not one object.
    err.clear();
    return session_core::HandleOwnError(steps.count, "No single object has this CUID.", err);
  }
  if (!ItemAt(found, 1, item)) return NXSession::HandleError(steps.item, err);
  return true;
}

}  // namespace

bool NXSession::RetrieveDocumentContent(int32_t id, zq_utf8string& content, AnalyticImportInfo& info,
                                        zq_utf8string& err) {
  if (!_checkSessionValid(err)) return false;
  CComBSTR query((kContentColumns + std::string("SI_ID =") + std::to_string(id)).c_str());
  return _retrieveDocumentContent(query.m_str, content, info, err);
}

bool NXSession::RetrieveDocumentContent(int32_t id, zq_utf8string& content, zq_utf8string& err) {
  AnalyticImportInfo discarded;
  return RetrieveDocumentContent(id, content, discarded, err);
}

bool NXSession::RetrieveDocumentContent(zq_utf8string& cuid, zq_utf8string& content, zq_utf8string& err) {
  if (!_checkSessionValid(err)) return false;
  CComBSTR query((kContentColumns + std::string("SI_CUID = ") + session_query::QuotedLiteral(cuid).str()).c_str());
  AnalyticImportInfo discarded;
  return _retrieveDocumentContent(query.m_str, content, discarded, err);
}

bool NXSession::_retrieveDocumentContent(OLECHAR* query, zq_utf8string& content, AnalyticImportInfo& info,
                                         zq_utf8string& err) {
  if (!_checkInfoStore(err)) return false;
  CComPtr<ISInfoObject> item;
  const Lookup lookup = FirstObject(m_infoStore, query,
                                    {"queyr object failed in _retriveDocumentContent",
                                     "get info object count failed in _retriveDocumentContent",
                                     "get info object item failed in _retriveDocumentContent"},
                                    item, err);
  if (lookup == Lookup::NotFound) HandleError("info object count is zero in _retriveDocumentContent");
  if (lookup != Lookup::Found) return false;
  CComBSTR cuid;
  if (FAILED(item->get_CUID(&cuid))) return HandleError("get cuid failed in _retrieveDocumentContent", err);
  info.SetAnalyticCUID(WideToUtf8(cuid));
  CComBSTR progId;
  if (FAILED(item->get_ProgID(&progId))) return HandleError("get progid failed in _retriveDocumentContent", err);
  const DocumentType kind = _getDocTypeByProgID(progId.m_str);
  if (kind == DocTypeUnknown) {
    LogError("unknown document type in _retriveDocumentContent");
    return false;
  }

  if (kind == DocTypeAnalytic) {
    // A document without the flag is not universe based.
    bool unvBased = false;
    CComVariant flag;
    if (SUCCEEDED(item->GetPropertyValue(CComBSTR("SI_UNV_BASED"), &flag))) {
      if (FAILED(flag.ChangeType(VT_BOOL))) {
        return HandleError("SI_UNV_BASED cannot be changed to VT_BOOL", err);
      }
      unvBased = flag.boolVal != VARIANT_FALSE;
    }
    info.SetUnvBased(unvBased);
    CComPtr<ISFiles> files;
    if (FAILED(item->get_Files(&files)) || files == nullptr) {
      return HandleError("get files failed in _retrieveDocumentContent", err);
    }
    LONG fileCount = 0;
    if (FAILED(files->get_Count(&fileCount))) {
      return HandleError("get files count failed in _retrieveDocumentContent", err);
    }
    if (fileCount > 0) info.SetHasAttachedFile(true);
    // The content is the text of SI_DATA; a value that cannot become text
    // fails the read rather than being taken for one.
    CComVariant data;
    if (FAILED(item->GetPropertyValue(CComBSTR("SI_DATA"), &data)) || FAILED(data.ChangeType(VT_BSTR))) {
      return HandleError("get SI_DATA in _retriveDocumentContent", err);
    }
    content = WideToUtf8(data.bstrVal);
    return true;
  }

  if (kind == DocTypeHyperlink) {
    CComVariant link;
    if (FAILED(item->GetPropertyValue(CComBSTR("SI_HYPERLINK_STRING"), &link)) ||
        FAILED(link.ChangeType(VT_BSTR))) {
      return HandleError("get SI_HYPERLINK_STRING in _retriveDocumentContent", err);
    }
    content = WideToUtf8(link.bstrVal);
    return true;
  }

  // Every other kind: the bytes of the first attached file, as they are.
  CComPtr<ISFiles> files;
  if (FAILED(item->get_Files(&files)) || files == nullptr) {
    return HandleError("get files failed in _retriveDocumentContent", err);
  }
  LONG fileCount = 0;
  if (FAILED(files->get_Count(&fileCount))) {
    return HandleError("get files count failed in _retriveDocumentContent", err);
  }
  if (fileCount < 1) return HandleError("file count is zero in _retriveDocumentContent", err);
  CComPtr<ISFile> file;
  if (FAILED(files->get_Item(CComVariant(int32_t{1}), &file)) || file == nullptr) {
    return HandleError("get file item failed in _retriveDocumentContent", err);
  }
  // The copy fills the empty VARIANT with a byte array; anything else holds
  // no array to read.
  CComVariant bytes;
  if (FAILED(file->Copy(&bytes)) || bytes.vt != (VT_ARRAY | VT_UI1) || bytes.parray == nullptr) {
    return HandleError("get document bytes failed in _retriveDocumentContent", err);
  }
  LONG upper = 0;
  if (FAILED(SafeArrayGetUBound(bytes.parray, 1, &upper))) {
    return HandleError("get safeArray upper bound failed in _retriveDocumentContent", err);
  }
  LONG lower = 0;
  if (FAILED(SafeArrayGetLBound(bytes.parray, 1, &lower))) {
    return HandleError("get safeArray lower bound failed in _retriveDocumentContent", err);
  }
  const ArrayDataAccess access(bytes.parray);
  if (!access.open()) return HandleError("access safe array data  failed in _retriveDocumentContent", err);
  // An empty array (upper bound below the lower) is an empty file.
  const std::size_t size =
      upper >= lower ? static_cast<std::size_t>(static_cast<int64_t>(upper) - lower) + 1 : 0;
  content = size == 0 ? zq_utf8string() : zq_utf8string(access.bytes(), size);
  return true;
}

bool NXSession::RefreshDocument(int32_t id, zq_utf8string& err) {
  if (!_checkSessionValid(err) || !_checkInfoStore(err)) return false;
  const std::string query = kScheduleQuery + std::to_string(id);
  CComPtr<ISInfoObjects> found;
  CComPtr<ISInfoObject> item;
  const Lookup lookup =
      FirstObject(m_infoStore, query.c_str(),
                  {"queyr object failed in RefreshDocument", "get count failed in RefreshDocument",
                   "get info object item failed in RefreshDocument"},
                  found, item, err);
  if (lookup == Lookup::NotFound) HandleError("get count failed in RefreshDocument");
  if (lookup != Lookup::Found) return false;
  CComPtr<ISSchedulingInfo> schedule;
  if (FAILED(item->get_SchedulingInfo(&schedule)) || schedule == nullptr) {
    return HandleError("get scheduling info failed in RefreshDocument", err);
  }
  if (FAILED(schedule->put_RightNow(VARIANT_TRUE))) {
    return HandleError("set scheduling right now failed in RefreshDocument", err);
  }
  if (FAILED(m_infoStore->Commit(found))) {
    return HandleError("Commit scheduling right now failed in RefreshDocument", err);
  }
  if (FAILED(m_infoStore->Schedule(found))) return HandleError("schedule document failed in RefreshDocument", err);
  return true;
}

bool NXSession::GetLastUpdateDate(const zq_utf8string& cuid, double& date, zq_utf8string& err) {
  if (!_checkSessionValid(err) || !_checkInfoStore(err)) return false;
  CComPtr<ISInfoObject> item;
  const zq_utf8string query = kUpdateTimeQuery + session_query::QuotedLiteral(cuid);
  if (!OnlyObject(
          m_infoStore, query,
          {"query object failed in GetLastUpdateDate", "get info object count failed in GetLastUpdateDate",
           "get info object item failed in GetLastUpdateDate"},
          item, err)) {
    return false;
  }
  double updated = 0;
  if (!_getDateProperty(item, CComBSTR(WP_SI_UPDATE_TS_W), updated, err)) {
    // The read's report already took the SDK's description into err.
    return session_core::HandleOwnError("get last update timestamp failed in GetLastUpdateDate",
                                        "The update time stamp cannot be read.", err);
  }
  date = updated;
  return true;
}

bool NXSession::ImportAttachedFile(const zq_utf8string& cuid, const zq_utf8string& localPath, double& date,
                                   zq_utf8string& err) {
  if (!_checkSessionValid(err) || !_checkInfoStore(err)) return false;
  CComPtr<ISInfoObject> item;
  const zq_utf8string query = kAttachedFileQuery + session_query::QuotedLiteral(cuid);
  if (!OnlyObject(
          m_infoStore, query,
          {"query object failed in ImportAttachedFile", "get info object count failed in ImportAttachedFile",
           "get info object item failed in ImportAttachedFile"},
          item, err)) {
    return false;
  }
  double updated = 0;
  if (!_getDateProperty(item, CComBSTR(WP_SI_UPDATE_TS_W), updated, err)) {
    // The read's report already took the SDK's description into err.
    return session_core::HandleOwnError("get last update timestamp failed in ImportAttachedFile",
                                        "The update time stamp cannot be read.", err);
  }
  // The date is the caller's even when the copy then fails.
  date = updated;
  infostorhelper::FRSFileManager files;
  int first = 1;
  if (FAILED(files.ImportFile(item, first, localPath, err))) {
    return HandleError("import attached file failed in ImportAttachedFile", err);
  }
  return true;
}
