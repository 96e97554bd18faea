// How the library calls the report server: the one piece every report-server
// call of the report client and the document classes goes through.
//
//   const report_call::Reply reply = report_call::Call(GetServer(),
//       [&](OVVSKServer_OVVSK& vsk, ASFTypes_UTF8String*& answer) {
//         return vsk.processDPCommands(report_call::NoSessionKey(), report_call::Octets(docToken),
//                                      report_call::kBuildingTokenMode, report_call::Octets(command),
//                                      true, answer);
//       });
//   if (!reply.succeeded()) { PXLogError(report_call::kLogLevel, "OVVelisca::UpdateQuery",
//                                        "Error %s", reply.answer.c_str()); return -1; }
//   doc.docToken = report_call::ValueAttribute(reply.answer);
//
// The rules it carries:
//  - The server object comes from OVVelisca::GetServer; a caller that must
//    keep the server across several calls (the data reads) copies the holder,
//    which takes its own counted reference.
//  - Texts cross as octet sequences of their UTF-8 bytes, no NUL; an empty
//    text is an empty sequence. Booleans and enumerations go as values.
//  - The first argument of every operation but initInstance is the session
//    key: empty in the client's own calls (NoSessionKey).
//  - Token mode: TM_PERSISTENT while building documents, TM_MEMORY in the
//    data reads; the document classes choose their own.
//  - The out answer belongs to Call: it is turned into text and freed on
//    every path, exceptions included. CallForOctets is the form for an
//    answer that is parsed at once (the data reads' large results): it
//    keeps the answer as the octet sequence received, held by its reply,
//    which frees it on every path, so the answer never exists a second time
//    as text. Status 0 is success; any other status
//    is a failure whose answer holds the server's error text. Members answer
//    0 or -1, never the server's status.
//  - Exceptions (the retry proxy's RendoFrameworkException, the ORB's,
//    allocation failures) pass through Call unchanged.
//  - Plain-text values inside request texts are XML-escaped (the request
//    builders do that); XML given as XML and values copied from answers go
//    in unchanged.
//  - Logs: PXLogError for failures, PXLogInformation for traces of answers,
//    both at kLogLevel, caption "OVVelisca::<member>", values as "%s" data.
//    No record carries the logon token, the session key or a request text.
#ifndef TESSARAN_REPORT_VSK_CALL_H
#define TESSARAN_REPORT_VSK_CALL_H

#include <cstddef>
#include <utility>

#include "OVVSKServer/ovvsk.h"
#include "lqtools/log.h"
#include "talvoc/zq_utf8string.h"

namespace report_call {

constexpr int kLogLevel = lqtools::kLogLevelStandard;

// The token mode of the document-building calls and of the data reads.
constexpr OVVSKServer_TokenMode kBuildingTokenMode = OVVSKServer_TM_PERSISTENT;
constexpr OVVSKServer_TokenMode kReadingTokenMode = OVVSKServer_TM_MEMORY;

// A request text as the octet sequence of its bytes, as they stand.
ASFTypes_UTF8String Octets(const zq_utf8string& text);
// The session key of the client's own calls: an empty sequence.
const ASFTypes_UTF8String& NoSessionKey();

// Puts the bytes of `answer` into `text`. An empty or missing answer leaves
// `text` as it was: callers that want "" for it clear `text` first.
void AnswerToText(const ASFTypes_UTF8String* answer, zq_utf8string& text);

// What one call gave: the server's status and its answer as text ("" when
// the answer was empty).
struct Reply {
  CORBA_ULong status = 0;
  zq_utf8string answer;

  bool succeeded() const noexcept { return status == 0; }
};

// Runs one report-server operation on `server`:
// `operation(OVVSKServer_OVVSK&, ASFTypes_UTF8String*& answer)` makes the
// call with its in-arguments, passing `answer` as the operation's out answer,
// and returns the operation's status. Call owns the answer and frees it on
// every path; exceptions of the call pass through. `server` must hold an
// object (GetServer never hands out an empty holder).
template <class Operation>
Reply Call(const OBObjVar<OVVSKServer_OVVSK>& server, Operation&& operation);

// What one call gave, its answer kept as the octet sequence received. The
// reply owns the sequence and frees it when it goes.
struct OctetReply {
  CORBA_ULong status = 0;
  ASFTypes_UTF8String_var answer;  // null when the server sent none

  bool succeeded() const noexcept { return status == 0; }
  // The answer's bytes (not NUL-terminated; null or 0 when there are none).
  const char* data() const noexcept {
    return answer.ptr() != nullptr ? reinterpret_cast<const char*>(answer->data()) : nullptr;
  }
  std::size_t length() const noexcept { return answer.ptr() != nullptr ? answer->length() : 0; }
};

// Call, keeping the answer as its octet sequence instead of text.
template <class Operation>
OctetReply CallForOctets(const OBObjVar<OVVSKServer_OVVSK>& server, Operation&& operation) {
  OctetReply reply;
  reply.status = std::forward<Operation>(operation)(*server.in(), reply.answer.out());
  return reply;
}

template <class Operation>
Reply Call(const OBObjVar<OVVSKServer_OVVSK>& server, Operation&& operation) {
  const OctetReply received = CallForOctets(server, std::forward<Operation>(operation));
  Reply reply;
  reply.status = received.status;
  AnswerToText(received.answer.ptr(), reply.answer);
  return reply;
}

// Reading the document token (and other values) back from an answer.
// The value of the first `name` attribute of the answer ("" when none): the
// attribute reading of VALUE (the document token), DPID and OVDID.
zq_utf8string AttributeValue(const char* name, const zq_utf8string& answer);
inline zq_utf8string ValueAttribute(const zq_utf8string& answer) { return AttributeValue("VALUE", answer); }
// The VALUE attribute from the first "<DOCTOKEN " element on ("" when the
// answer has no such element or it has no VALUE).
zq_utf8string DocTokenElement(const zq_utf8string& answer);

}  // namespace report_call

#endif  // TESSARAN_REPORT_VSK_CALL_H
