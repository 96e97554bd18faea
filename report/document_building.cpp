// Building and saving a document on the report server: the OVVelisca members
// that create a document on a universe, give it a query, answer its prompts,
// lay out its report and save it. Each takes the token of the step before and
// replaces it with the token of its own answer.
#include <string>
#include <vector>

#include "lqtools/log.h"
#include "lqtools/xml_text.h"
#include "report/ovvelisca.h"
#include "report/request_xml.h"
#include "tessaran/nxsession.h"
#include "tessaran/repository_records.h"
#include "tessaran/universe.h"

namespace {

using report_call::kBuildingTokenMode;
using report_call::kLogLevel;
using report_call::NoSessionKey;
using report_call::Octets;
using report_call::Reply;
using report_request::OutputModeUse;

// Every save call passes this document type, so the temporary, personal and corporate saves store
// the same kind of document.
constexpr OVVSKServer_SaveDocType kSaveType = OVVSKServer_SDT_VSKDocument;

// The text of the first "GROUP" that is not the answer's first character, or
// npos.
std::size_t FirstGroup(const zq_utf8string& answer) {
  // find gives only the first occurrence. When the answer begins with "GROUP" the result is npos
  // even if a later GROUP exists, and the caller then picks no group. For an answer starting
  // "<GROUPS>" the result is 1, inside that first tag.
  const std::size_t at = answer.find("GROUP");
  return at == std::string::npos || at == 0 ? std::string::npos : at;
}

}  // namespace

// This is the first step of the chain. The server answers with a new document's token and its data
// provider id, and both are stored in doc. UpdateQuery later sends its query to that dpId under
// that token. On failure doc is left as it was.
int OVVelisca::CreateEmptyDoc(const Universe& universe, sVSKDocInfo& doc) {
  const zq_utf8string description =
      report_request::UniverseDescription(universe.folderId, universe.cuid, universe.name, universe.longName);
  const Reply reply = report_call::Call(GetServer(), [&](OVVSKServer_OVVSK& vsk, ASFTypes_UTF8String*& answer) {
    return vsk.createDocument(NoSessionKey(), kBuildingTokenMode, Octets(description), Octets(""), answer);
  });
  if (!reply.succeeded()) {
    PXLogError(kLogLevel, "OVVelisca::CreateEmptyDoc", "Error %s", reply.answer.c_str());
    return -1;
  }
  doc.docToken = report_call::ValueAttribute(reply.answer);
  // The data provider id is read only here. UpdateQuery uses it to aim its query, and no later
  // step changes it.
  doc.dpId = report_call::AttributeValue("DPID", reply.answer);
  return 0;
}

// Only reads the document, so the token is not replaced. On failure out holds the server's error
// answer instead of an id, so only the return value tells the two apart.
int OVVelisca::GetDocumentId(const zq_utf8string& docToken, zq_utf8string& out) {
  const zq_utf8string mode = report_request::OutputMode(OutputModeUse::DocumentId);
  const Reply reply = report_call::Call(GetServer(), [&](OVVSKServer_OVVSK& vsk, ASFTypes_UTF8String*& answer) {
    return vsk.getDocumentInfosMDP(NoSessionKey(), Octets(docToken), Octets(mode), answer);
  });
  if (!reply.succeeded()) {
    out = reply.answer;
    return -1;
  }
  out = report_call::AttributeValue("OVDID", reply.answer);
  return 0;
}

// Never reports failure. A failed call, or an answer without a usable GROUP, leaves out empty and
// still returns 0, which lets SaveDocumentToCorporate go on without groups.
int OVVelisca::Get1VSKGroup(zq_utf8string& out) {
  out = "";
  const Reply reply = report_call::Call(GetServer(), [&](OVVSKServer_OVVSK& vsk, ASFTypes_UTF8String*& answer) {
    return vsk.getGroupsAndDomains(NoSessionKey(), answer);
  });
  if (!reply.succeeded()) return 0;
  PXLogInformation(kLogLevel, "OVVelisca::Get1VSKGroup", "return getGroupsAndDomains code: %i, xml: %s", 0,
                   reply.answer.c_str());
  const std::size_t group = FirstGroup(reply.answer);
  if (group == std::string::npos) return 0;
  const zq_utf8string name = GetAttributeString("NAME", reply.answer, group);
  const zq_utf8string uid = GetAttributeString("UID", reply.answer, group);
  out = report_request::ChosenGroups(name, uid);
  return 0;
}

int OVVelisca::UpdateQuery(const zq_utf8string& query, sVSKDocInfo& doc, zq_utf8string& out) {
  const zq_utf8string command = report_request::RunQueryCommand(doc.dpId, query);
  const Reply reply = report_call::Call(GetServer(), [&](OVVSKServer_OVVSK& vsk, ASFTypes_UTF8String*& answer) {
    return vsk.processDPCommands(NoSessionKey(), Octets(doc.docToken), kBuildingTokenMode, Octets(command), true,
                                 answer);
  });
  out = reply.answer;
  if (!reply.succeeded()) {
    PXLogError(kLogLevel, "OVVelisca::UpdateQuery", "Error %s", out.c_str());
    return -1;
  }
  doc.docToken = report_call::ValueAttribute(reply.answer);
  return 0;
}

int OVVelisca::UpdateQuery(const std::vector<int>& objects, const std::vector<int>& filters, int securedObjectId,
                           const zq_utf8string& securedCaption, const zq_utf8string& maxRows, sVSKDocInfo& doc,
                           zq_utf8string& out) {
  // The query text is built from the object and filter ids, the secured object and caption, and
  // the row limit. It is then sent through the overload above, so the token handling is the same.
  zq_utf8string query;
  report_request::CreateQuerySpec(objects, filters, securedObjectId, securedCaption, maxRows, query);
  return UpdateQuery(query, doc, out);
}

// docToken is both the input and the result. On success it becomes the answered document's token;
// on failure it is overwritten with the error answer. The earlier token is then lost, so a caller
// must keep its own copy to retry.
int OVVelisca::AnswerPrompts(const zq_utf8string& promptsXml, zq_utf8string& docToken) {
  const Reply reply = report_call::Call(GetServer(), [&](OVVSKServer_OVVSK& vsk, ASFTypes_UTF8String*& answer) {
    return vsk.answerPrompts(NoSessionKey(), Octets(docToken), kBuildingTokenMode, Octets(promptsXml), true,
                             answer);
  });
  if (!reply.succeeded()) {
    docToken = reply.answer;
    PXLogError(kLogLevel, "OVVelisca::AnswerPrompts", "Error %s", docToken.c_str());
    return -1;
  }
  docToken = report_call::ValueAttribute(reply.answer);
  return 0;
}

// Lays out the report from the object ids and the sort value. The media and report specification
// are built before the call, and docToken follows the same success and failure rules as
// AnswerPrompts.
int OVVelisca::SubmitDocument(const std::vector<int>& objects, const int& sort, zq_utf8string& docToken) {
  zq_utf8string media, specification;
  report_request::CreateDocMedia(media);
  report_request::CreateReportSpec(objects, sort, specification);
  const zq_utf8string selector = report_request::ReportSelector("2");
  const Reply reply = report_call::Call(GetServer(), [&](OVVSKServer_OVVSK& vsk, ASFTypes_UTF8String*& answer) {
    return vsk.submitReport(NoSessionKey(), Octets(docToken), kBuildingTokenMode, Octets(selector), Octets(media),
                            Octets(specification), true, false, OVVSKServer_GPM_NORMAL, answer);
  });
  if (!reply.succeeded()) {
    docToken = reply.answer;
    PXLogError(kLogLevel, "OVVelisca::SubmitDocument", "error %s", docToken.c_str());
    return -1;
  }
  docToken = report_call::ValueAttribute(reply.answer);
  return 0;
}

// The token rules are the same as in the other steps, but a failure here is not logged. Only the
// return value and the error answer left in docToken show it.
int OVVelisca::SaveDocumentToTemporary(const zq_utf8string& createdBy, const zq_utf8string& name,
                                       const zq_utf8string& description, const zq_utf8string& date,
                                       const zq_utf8string& title, bool refreshOnOpen, zq_utf8string& docToken) {
  zq_utf8string properties;
  report_request::CreatePropertiesForDoc(createdBy, name, description, date, title, refreshOnOpen, properties);
  const zq_utf8string mode = report_request::OutputMode(OutputModeUse::Report);
  const Reply reply = report_call::Call(GetServer(), [&](OVVSKServer_OVVSK& vsk, ASFTypes_UTF8String*& answer) {
    return vsk.saveDocumentToTemporaryMDP(NoSessionKey(), Octets(docToken), Octets(mode), kBuildingTokenMode,
                                          kSaveType, Octets(properties), answer);
  });
  if (!reply.succeeded()) {
    docToken = reply.answer;
    return -1;
  }
  docToken = report_call::ValueAttribute(reply.answer);
  return 0;
}

// Saved without a session key, like the steps before it; flag is passed straight to the server
// call.
int OVVelisca::SaveDocumentToPersonal(const zq_utf8string& createdBy, const zq_utf8string& name,
                                      const zq_utf8string& description, const zq_utf8string& date,
                                      const zq_utf8string& title, bool refreshOnOpen, bool flag,
                                      zq_utf8string& docToken) {
  zq_utf8string properties;
  report_request::CreatePropertiesForDoc(createdBy, name, description, date, title, refreshOnOpen, properties);
  const Reply reply = report_call::Call(GetServer(), [&](OVVSKServer_OVVSK& vsk, ASFTypes_UTF8String*& answer) {
    return vsk.saveDocumentToPersonalMDP(NoSessionKey(), Octets(docToken), kBuildingTokenMode, kSaveType,
                                         Octets(properties), Octets(""), flag, answer);
  });
  if (!reply.succeeded()) {
    docToken = reply.answer;
    PXLogError(kLogLevel, "OVVelisca::SaveDocumentToPersonal", "error %s", docToken.c_str());
    return -1;
  }
  docToken = report_call::ValueAttribute(reply.answer);
  return 0;
}

// Needs a live session: its user becomes the document's creator and its token the session key of
// the call, unlike the other saves, which send none.
int OVVelisca::SaveDocumentToCorporate(NXSession* session, const zq_utf8string& name,
                                       const zq_utf8string& description, const zq_utf8string& date,
                                       const zq_utf8string& title, bool refreshOnOpen, bool flag,
                                       zq_utf8string& docToken) {
  constexpr const char* kCaption = "OVVelisca::SaveDocumentToCorporate";
  if (session == nullptr) {
    PXLogError(kLogLevel, kCaption, "error %s", "no session to save the document with");
    return -1;
  }
  const zq_utf8string createdBy(reinterpret_cast<const char*>(session->GetUserNameW()));
  zq_utf8string properties;
  report_request::CreatePropertiesForDoc(createdBy, name, description, date, title, refreshOnOpen, properties);
  zq_utf8string groups;
  // The result is not checked: with no group found, groups stays empty and the save is still
  // attempted.
  Get1VSKGroup(groups);

  std::vector<Folder> domains;
  zq_utf8string err;
  if (!session->GetCorporateDomains(domains, err)) {
    PXLogError(kLogLevel, kCaption, "error %s", err.c_str());
    return -1;
  }
  // The save needs a domain: without one there is nothing to save into.
  if (domains.empty()) {
    PXLogError(kLogLevel, kCaption, "error %s", "the repository has no corporate domain");
    return -1;
  }
  // With several domains the first one listed is used; the caller cannot choose another.
  const zq_utf8string domain = domains.front().name;
  const zq_utf8string sessionKey(session->GetToken());

  const Reply reply = report_call::Call(GetServer(), [&](OVVSKServer_OVVSK& vsk, ASFTypes_UTF8String*& answer) {
    return vsk.saveDocumentToCorporateMDP(Octets(sessionKey), Octets(docToken), kBuildingTokenMode, kSaveType,
                                          Octets(properties), Octets(""), Octets(groups), Octets(domain),
                                          Octets(""), flag, answer);
  });
  if (!reply.succeeded()) {
    docToken = reply.answer;
    PXLogError(kLogLevel, kCaption, "error %s", docToken.c_str());
    return -1;
  }
  docToken = report_call::ValueAttribute(reply.answer);
  return 0;
}
