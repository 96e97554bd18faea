// Publishing a document to users' inboxes: one new object in the first
// user's inbox, titled with its own id and linked to the document it came
// from, then a copy of it in every further user's inbox. With overwriting, a
// copy replaces an older object of the same title and kind in that inbox.
//
// The first object is one commit; each copy is one more (preceded, with
// overwriting, by the commit that removes the older object). A failure while
// copying leaves the objects already committed for the users before.
#include <string>

#include "session/query_literal.h"
#include "session/session_process.h"
#include "session/store_query.h"
#include "session/text_conversion.h"
#include "tessaran/nxsession.h"

using session_core::LogError;
using session_query::DoubledQuotes;

namespace {

// Sets a 32-bit integer property; false when the SDK refused.
bool SetInteger(ISInfoObject* object, const char* name, int32_t value) {
  return SUCCEEDED(object->SetPropertyValue(CComBSTR(name), CComVariant(value)));
}

}  // namespace

bool NXSession::PublishToUsersInbox(zq_utf8string content, Document& doc, std::vector<UserI>& users,
                                    bool overwrite, const AnalyticExportInfo& info, zq_utf8string& err) {
  if (users.empty()) return true;
  if (!_checkSessionValid(err) || !_checkInfoStore(err)) return false;

  CComPtr<ISInfoObject> inbox;
  if (!_getUserPersonalFolder(RepoTypeInbox, false, &inbox, users.front().name, err)) return false;
  LONG inboxId = 0;
  if (inbox == nullptr || FAILED(inbox->get_ID(&inboxId))) {
    return HandleError("get personal folder ID in PublishToUsersInbox", err);
  }

  CComBSTR progId;
  if (!_getProgIDFromDocType(doc.docType, progId)) {
    LogError("invalid doc type in PublishToUsersInbox");
    return false;
  }

  // The inbox object is always new; the document it came from is only linked.
  const int32_t sourceId = doc.id;
  doc.id = -1;
  CComPtr<ISInfoObject> object;
  CComPtr<ISInfoObjects> collection;
  if (!_createNewInfoObject(progId, inboxId, doc, &object, &collection, err, true)) return false;
  if (!_storeContent(PublishTarget::Inbox, object, content, doc, info, false, err)) return false;
  if (sourceId > 0 && !SetInteger(object, "SI_TARGETID", sourceId)) {
    return HandleError("put target ID failed in PublishToUsersInbox", err);
  }
  if (FAILED(m_infoStore->Commit(collection))) {
    return HandleError("Commit failed in PublishToUsersInbox", err);
  }

  for (std::size_t i = 1; i < users.size(); ++i) {
    if (!_copyDocumentToUserInbox(object, overwrite, users[i].name, err)) return false;
  }
  return true;
}

bool NXSession::_copyDocumentToUserInbox(ISInfoObject* source, bool overwrite, zq_utf8string& userName,
                                         zq_utf8string& err) {
  if (!_checkInfoStore(err)) return false;
  CComPtr<ISInfoObject> inbox;
  if (!_getUserPersonalFolder(RepoTypeInbox, false, &inbox, userName, err)) return false;
  LONG inboxId = 0;
  if (inbox == nullptr || FAILED(inbox->get_ID(&inboxId))) {
    return HandleError("get personal folder ID failed in _copyDocumentToUserInbox", err);
  }
  CComPtr<ISInfoObjects> copies;
  if (FAILED(m_infoStore->NewInfoObjectCollection(&copies)) || copies == nullptr) {
    return HandleError("create new info object colleciton failed in _copyDocumentToUserInbox", err);
  }
  // The copy keeps the source's kind, title, properties and files.
  constexpr LONG kCopyMode = 2;
  CComPtr<ISInfoObject> copy;
  if (source == nullptr || FAILED(copies->Copy(source, kCopyMode, &copy)) || copy == nullptr) {
    return HandleError("copy source object into new collection failed in _copyDocumentToUserInbox", err);
  }
  if (!SetInteger(copy, "SI_PARENTID", inboxId)) {
    return HandleError("set new object parent id failed in _copyDocumentToUserInbox", err);
  }
  if (!SetInteger(copy, "SI_PARENT_FOLDER", inboxId)) {
    return HandleError("set new object parent folder  failed in _copyDocumentToUserInbox", err);
  }
  if (!_performOverwrite(copy, inboxId, overwrite, err)) return false;
  if (FAILED(m_infoStore->Commit(copies))) {
    return HandleError("commit new info objects to CMS  failed in _copyDocument", err);
  }
  return true;
}

bool NXSession::_performOverwrite(ISInfoObject* object, int32_t parentId, bool overwrite,
                                  zq_utf8string& err) {
  if (!overwrite) return true;
  if (!_checkInfoStore(err)) return false;
  CComBSTR progId;
  if (object == nullptr || FAILED(object->get_ProgID(&progId))) {
    return HandleError("get prog id failed in _performOverwrite", err);
  }
  CComBSTR title;
  if (FAILED(object->get_Title(&title))) return HandleError("get name failed in _performOverwrite", err);
  const zq_utf8string query = "select SI_ID, SI_PARENTID, SI_PROGID from ci_infoobjects where SI_NAME = '" +
                              DoubledQuotes(WideToUtf8(title)) +
                              "' AND SI_PARENTID = " + zq_utf8string(std::to_string(parentId)) +
                              " AND SI_PROGID = '" + DoubledQuotes(WideToUtf8(progId)) + "'";
  CComPtr<ISInfoObjects> older;
  LONG count = 0;
  if (!session_query::CountedQuery(m_infoStore, query.c_str(),
                                   "query info object failed in _performOverwrite",
                                   "get info object count failed in _performOverwrite", older, count, err)) {
    return false;
  }
  if (count < 1) return true;
  // Only the first match goes; its removal is committed at once.
  if (FAILED(older->Remove(CComVariant(int32_t{1})))) {
    return HandleError("remove existing object from the collection failed in _performOverwrite", err);
  }
  if (FAILED(m_infoStore->Commit(older))) {
    return HandleError("commit remove objects failed in _performOverwrite", err);
  }
  return true;
}
