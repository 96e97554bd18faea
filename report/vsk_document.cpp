// OVVSKDocument: a document of the report server, opened (Import), published,
// sent and refreshed there through the session's report client. Each member
// keeps its own counted reference to the server for the whole member and
// follows the client's calling convention, with token mode TM_MEMORY and the
// session's token (its logon token for a publish) as the session key.
#include <string>
#include <utility>

#include "lqtools/log.h"
#include "report/ovvelisca.h"
#include "report/request_xml.h"
#include "report/vsk_document_texts.h"
#include "tessaran/nxsession.h"
#include "tessaran/ov_document.h"

namespace {

using report_call::kLogLevel;
using report_call::Octets;
using report_call::Reply;
using ServerRef = OBObjVar<OVVSKServer_OVVSK>;

// Every server call of this class uses the memory token mode, whatever mode the client's own
// document-building calls use.
constexpr OVVSKServer_TokenMode kTokenMode = OVVSKServer_TM_MEMORY;
// The document type passed to both the publish and the send call.
constexpr OVVSKServer_SaveDocType kSaveType = OVVSKServer_SDT_VSKDocument;

// Widens the server status for the %ld format of the error logs; no member returns it.
long StatusOf(const Reply& reply) { return static_cast<long>(reply.status); }

// The session's report client, or null (logged under `caption`) when the
// session has none.
OVVelisca* ClientOf(NXSession* session, const char* caption) {
  // A null session is treated like a session without a client, so each member that starts with
  // ClientOf stops before it dereferences `session`.
  OVVelisca* client = session != nullptr ? session->getVSKServer() : nullptr;
  if (client == nullptr) PXLogError(kLogLevel, caption, "Can not init VSK Server");
  return client;
}

}  // namespace

OVVSKDocument::OVVSKDocument() = default;
// The constructors only pass their argument on to OVDocument.
OVVSKDocument::OVVSKDocument(const std::map<zq_utf8string, zq_utf8string>& values) : OVDocument(values) {}
OVVSKDocument::OVVSKDocument(const unsigned char* descriptor) : OVDocument(descriptor) {}
OVVSKDocument::~OVVSKDocument() = default;

// Opens the document named by docId, docName and repoName, then takes from the answer the
// data-provider id, document token, query block and properties that Refresh, Publish and
// SendToUsers later send back; on a failed status no field is changed.
bool OVVSKDocument::Import() {
  constexpr const char* kCaption = "Tessaran::ImportVSK";
  try {
    OVVelisca* client = ClientOf(session, "OVVSKDocument::Import");
    if (client == nullptr) return false;
    const ServerRef server = client->GetServer();
    const zq_utf8string sessionKey(session->GetToken());
    const zq_utf8string spec = report_request::DocSpec(docId, docName, repoName);
    const zq_utf8string mode = report_request::OutputMode(report_request::OutputModeUse::Import);
    const Reply reply = report_call::Call(server, [&](OVVSKServer_OVVSK& vsk, ASFTypes_UTF8String*& answer) {
      return vsk.openDocumentMDP(Octets(sessionKey), kTokenMode, Octets(spec), Octets(mode), answer);
    });
    if (!reply.succeeded()) {
      PXLogError(kLogLevel, kCaption, "Couldn't open document : error code %ld", StatusOf(reply));
      return false;
    }
    // DPID is read as the first such attribute anywhere in the answer; without one dpId becomes
    // empty, and Refresh then inserts that empty id unchanged into its command.
    dpId = report_call::AttributeValue("DPID", reply.answer);
    storageToken = report_call::DocTokenElement(reply.answer);
    query = vsk_document_texts::CutQuery(reply.answer, query);
    properties = vsk_document_texts::FilterProperties(reply.answer);
    return true;
  } catch (...) {
    PXLogError(kLogLevel, kCaption, "Couldn't import document");
    return false;
  }
}

// Throws a string literal on every call, so no document is ever saved through this class.
int OVVSKDocument::Save(bool) { throw "not implemented"; }

// Returns 1 on success, -1 on a failed status or any exception, and 0 when there is no client.
int OVVSKDocument::Publish(bool) {
  constexpr const char* kCaption = "Tessaran::PublishVSK";
  try {
    OVVelisca* client = ClientOf(session, "OVVSKDocument::Publish");
    if (client == nullptr) return 0;
    const ServerRef server = client->GetServer();
    const zq_utf8string sessionKey(session->GetRealLogonToken());
    const Reply reply = report_call::Call(server, [&](OVVSKServer_OVVSK& vsk, ASFTypes_UTF8String*& answer) {
      // The categories and groups lists go as empty elements, and the last text argument is an
      // empty octet sequence.
      return vsk.saveDocumentToCorporateMDP(Octets(sessionKey), Octets(storageToken), kTokenMode, kSaveType,
                                            Octets(properties), Octets("<CHOSENCATEGORIES></CHOSENCATEGORIES>"),
                                            Octets("<CHOSENGROUPS></CHOSENGROUPS>"), Octets(repoName), Octets(""),
                                            true, answer);
    });
    if (!reply.succeeded()) {
      PXLogError(kLogLevel, kCaption, "Error while exporting the document : error code %ld", StatusOf(reply));
      return -1;
    }
    // Replaced unconditionally: an answer without a DOCTOKEN element leaves storageToken empty,
    // whereas SendToUsers keeps the old token in that case.
    storageToken = report_call::DocTokenElement(reply.answer);
    return 1;
  } catch (...) {
    PXLogError(kLogLevel, kCaption, "Couldn't publish document");
    return -1;
  }
}

// Sends the document to `users` in the domain built from repoName; returns 1, -1 on failure or
// exception, 0 without a client, and unlike the other members does not log a failed status.
int OVVSKDocument::SendToUsers(const std::vector<zq_utf8string>& users, bool) {
  try {
    OVVelisca* client = ClientOf(session, "OVVSKDocument::SendToUsers");
    if (client == nullptr) return 0;
    const ServerRef server = client->GetServer();
    const zq_utf8string sessionKey(session->GetToken());
    const zq_utf8string recipients = vsk_document_texts::ChosenRecipients(users);
    const zq_utf8string domain = vsk_document_texts::ChosenDomain(repoName);
    const Reply reply = report_call::Call(server, [&](OVVSKServer_OVVSK& vsk, ASFTypes_UTF8String*& answer) {
      return vsk.sendDocumentMDP(Octets(sessionKey), Octets(storageToken), kTokenMode, kSaveType,
                                 Octets(properties), Octets(recipients), Octets(domain), true, answer);
    });
    // A failed send leaves the document as it was on the server: its token
    // stays usable, and an error text holds none to replace it with.
    if (!reply.succeeded()) return -1;
    const zq_utf8string token = report_call::DocTokenElement(reply.answer);
    // An empty token means the answer held no usable one, so the current token is kept.
    if (!token.empty()) storageToken = token;
    return 1;
  } catch (...) {
    PXLogError(kLogLevel, "Tessaran::SendVSKToUsers", "Couldn't send document");
    return -1;
  }
}

// Replaces rather than merges the stored prompt answers, so answers from an earlier call are
// dropped; when a key repeats in `answers`, the map keeps the first value.
bool OVVSKDocument::Refresh(OVPromptsInfo answers) {
  promptAnswers = std::map<zq_utf8string, zq_utf8string>(answers.begin(), answers.end());
  return Refresh();
}

// Reruns the stored query on the data provider and, only when the answer carries a prompt
// dictionary, answers it from promptAnswers in a second call made with the token taken from the
// first answer.
bool OVVSKDocument::Refresh() {
  constexpr const char* kCaption = "Tessaran::RefreshVSK";
  try {
    OVVelisca* client = ClientOf(session, "OVVSKDocument::Refresh");
    if (client == nullptr) return false;
    const ServerRef server = client->GetServer();
    const zq_utf8string sessionKey(session->GetToken());
    const zq_utf8string command = report_request::RunQueryCommand(dpId, query);
    const Reply ran = report_call::Call(server, [&](OVVSKServer_OVVSK& vsk, ASFTypes_UTF8String*& answer) {
      return vsk.processDPCommands(Octets(sessionKey), Octets(storageToken), kTokenMode, Octets(command), true,
                                   answer);
    });
    if (!ran.succeeded()) {
      PXLogError(kLogLevel, kCaption, "Error in updateQuery : error code %ld", StatusOf(ran));
      return false;
    }
    storageToken = report_call::DocTokenElement(ran.answer);
    // Without a prompt dictionary the refresh is complete after the single query call.
    if (!vsk_document_texts::HasPromptDictionary(ran.answer)) return true;

    zq_utf8string dictionary;
    // A failure here ends the refresh before the second call, with storageToken already set from
    // the first answer.
    if (!vsk_document_texts::RebuildPromptDictionary(ran.answer, promptAnswers, dictionary)) {
      PXLogError(kLogLevel, kCaption, "Error while filling document prompts. Exiting");
      return false;
    }
    const Reply answered = report_call::Call(server, [&](OVVSKServer_OVVSK& vsk, ASFTypes_UTF8String*& answer) {
      return vsk.answerPrompts(Octets(sessionKey), Octets(storageToken), kTokenMode, Octets(dictionary), true,
                               answer);
    });
    if (!answered.succeeded()) {
      PXLogError(kLogLevel, kCaption, "Error while answering prompts : error code %ld", StatusOf(answered));
      return false;
    }
    storageToken = report_call::DocTokenElement(answered.answer);
    return true;
  } catch (...) {
    PXLogError(kLogLevel, kCaption, "Couldn't refresh document");
    return false;
  }
}
