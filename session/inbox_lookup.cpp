// Finding the copy of a document in the session user's inbox.
//
// Documents sent to an inbox are copies with ids of their own and a link
// (SI_TARGETID) to the document they came from. The copy is found by that
// link (the newest copy when there are several) and, when nothing is
// linked, by its title ("<name> : <anything>") and its file extension.
#include <string>

#include "lqtools/text.h"
#include "session/document_kinds.h"
#include "session/document_reading.h"
#include "session/query_literal.h"
#include "session/store_query.h"
#include "session/text_conversion.h"
#include "tessaran/nxsession.h"

using session_query::CountedQuery;
using session_query::ItemAt;
using session_query::RunQuery;

namespace {

constexpr document_reading::PluginExtensionSteps kInboxPluginSteps{
    "get plugin file extensions failed in FindInboxDocument",
    "get plugin file extension count failed in FindInboxDocument",
    "get plugin file extension item failed in FindInboxDocument",
};

constexpr char kQueryFailed[] = "query objects failed in FindInboxDocument";
constexpr char kCountFailed[] = "get object count failed in FindInboxDocument";

#ifdef TESSARAN_LINE32
// progId := the object-kind identifier of the document `targetId`. This line
// looks for copies of exactly that kind. A document that cannot be read, or
// that the user cannot see, leaves nothing to look for and fails.
bool TargetKind(ISInfoStore* store, int32_t targetId, zq_utf8string& progId, zq_utf8string& err) {
  const std::string query = "select SI_PROGID from ci_infoobjects where SI_ID=" + std::to_string(targetId);
  CComPtr<ISInfoObjects> found;
  LONG count = 0;
  CComPtr<ISInfoObject> target;
  CComBSTR kind;
  if (!RunQuery(store, query.c_str(), found) || FAILED(found->get_Count(&count)) || count < 1 ||
      !ItemAt(found, 1, target) || FAILED(target->get_ProgID(&kind))) {
    return NXSession::HandleError("unable to get the progid of the original document", err);
  }
  progId = WideToUtf8(kind);
  return true;
}
#endif

}  // namespace

bool NXSession::FindInboxDocument(int32_t targetId, const zq_utf8string& name, const zq_utf8string& ext, Document& doc,
                                  zq_utf8string& err) {
  if (!_checkSessionValid(err) || !_checkInfoStore(err)) return false;
#ifdef TESSARAN_LINE32
  zq_utf8string targetProgId;
  if (!TargetKind(m_infoStore, targetId, targetProgId, err)) return false;
#endif
  CComBSTR userName;
  {
    // _getUserName empties the text it is given; a lookup that finds nothing
    // must leave the caller's err as it was.
    zq_utf8string nameErr;
    if (!_getUserName(userName, nameErr)) {
      err = nameErr;
      return false;
    }
  }
  CComPtr<ISInfoObject> inbox;
  if (!_getUserPersonalFolder(RepoTypeInbox, false, &inbox, WideToUtf8(userName), err)) return false;
  LONG inboxId = 0;
  if (inbox == nullptr || FAILED(inbox->get_ID(&inboxId))) {
    return HandleError("get parent ID failed in FindInboxDocument", err);
  }

#ifdef TESSARAN_LINE32
  // Direct children of the inbox of the target's own kind.
  const std::string place = "SI_PARENTID =" + std::to_string(inboxId);
  const std::string kinds = "SI_PROGID = " + session_query::QuotedLiteral(targetProgId).str();
#else
  // Anywhere below the inbox, of any kind the listing knows.
  const std::string place = "SI_ANCESTOR =" + std::to_string(inboxId);
  const std::string kinds = document_kinds::KindFilter();
#endif

  // By link, newest copy first.
  const std::string linkQuery = "select TOP 1000000 SI_ID, SI_NAME, SI_PROGID, SI_TARGETID from ci_infoobjects where  " +
                                place + " AND SI_TARGETID = " + std::to_string(targetId) + " AND " + kinds +
                                " ORDER BY SI_CREATION_TIME DESC";
  CComPtr<ISInfoObjects> linked;
  LONG count = 0;
  if (!CountedQuery(m_infoStore, linkQuery.c_str(), kQueryFailed, kCountFailed, linked, count, err)) {
    return false;
  }
  if (count >= 1) {
    CComPtr<ISInfoObject> newest;
    if (!ItemAt(linked, 1, newest)) return HandleError("get object item failed in FindInboxDocument", err);
    LONG id = 0;
    if (FAILED(newest->get_ID(&id))) return HandleError("get object ID failed in FindInboxDocument", err);
    doc.id = id;
    return true;
  }

  // By title and extension. The name's wildcards keep their LIKE meaning (the
  // extension test narrows the candidates); its quotes only match quotes.
  const zq_utf8string pattern = zq_utf8string(name.c_str()) + " : %";
  const std::string titleQuery = "select TOP 1000000 SI_ID, SI_NAME, SI_PROGID from ci_infoobjects where  " + place +
                                 " AND SI_NAME LIKE " + session_query::QuotedLiteral(pattern).str() + " AND " +
                                 kinds;
  CComPtr<ISInfoObjects> titled;
  if (!CountedQuery(m_infoStore, titleQuery.c_str(), kQueryFailed, kCountFailed, titled, count, err)) {
    return false;
  }
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<ISInfoObject> candidate;
    if (!ItemAt(titled, i, candidate)) return HandleError("get object item failed in FindInboxDocument", err);
    LONG id = 0;
    if (FAILED(candidate->get_ID(&id))) return HandleError("get object ID failed in FindInboxDocument", err);
    CComBSTR progId;
    if (FAILED(candidate->get_ProgID(&progId))) return HandleError("get progid failed in FindInboxDocument", err);
    const document_kinds::ExtensionRule rule = document_kinds::InboxExtension(_getDocTypeByProgID(progId));
    zq_utf8string candidateExt;
    if (rule.from == document_kinds::ExtensionFrom::Plugin) {
      // A plug-in that declares no extension gives the empty one.
      bool declared = false;
      if (!document_reading::ReadPluginExtension(candidate, kInboxPluginSteps, declared, candidateExt, err)) {
        return false;
      }
    } else {
      candidateExt = rule.fixed;
    }
    if (px_stricmp(candidateExt, ext) == 0) {
      doc.id = id;
      return true;
    }
  }
  return false;
}
