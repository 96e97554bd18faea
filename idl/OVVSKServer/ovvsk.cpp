/*
 * Client stubs for the report server's OVVSK interface, which derives from ASFTypes_Entity. Every
 * two-way method follows one pattern: build an OBStubCall named after the operation, marshal the
 * in parameters in declaration order, invoke, and on a forwarded reply call itself again with the
 * same arguments. Otherwise it reads the ULong return value and then the out parameter into
 * answer. The text-answer methods invoke through invokeTwoWayForTextAnswer and getBlobs through
 * plain invokeTwoWay, while postMessage is one-way and gets no reply. The build must define
 * TESSARAN_VSK_PREFIX, which becomes part of the repository id.
 */
#include "OVVSKServer/ovvsk.h"

#include "binding/ob_stub_call.h"

#ifndef TESSARAN_VSK_PREFIX
#error "TESSARAN_VSK_PREFIX (the repository-id prefix of module OVVSKServer) must be defined by the build"
#endif

// String-literal concatenation builds the repository id: with a prefix of "p" it reads
// "IDL:p/OVVSKServer/OVVSK:1.0". A prefix that differs from the server's yields a different id for
// the same interface.
TESSARAN_IDL_DEFINE_INTERFACE_MEMBERS(OVVSKServer_OVVSK, ASFTypes_Entity,
                                      "IDL:" TESSARAN_VSK_PREFIX "/OVVSKServer/OVVSK:1.0")
TESSARAN_IDL_DEFINE_INTERFACE_FUNCTIONS(OVVSKServer_OVVSK, OVVSKServer__tc_OVVSK)

CORBA_ULong OVVSKServer_OVVSK::addVariable(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                           OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                           const ASFTypes_UTF8String& in5, CORBA_ULong in6,
                                           ASFTypes_UTF8String*& answer) {
  // This text is sent as the operation name, so it must spell the server's operation exactly; the
  // same holds for every stub below.
  OBStubCall call(this, "addVariable");
  // Arguments go on the wire in this order, which must match the operation's parameter order. in1,
  // in2, in4 and in5 share one type, so swapping any two of them still compiles but sends the
  // wrong data.
  call.marshal(in1, in2, in3, in4, in5, in6);
  // A forwarded reply restarts the whole operation by recursion: a fresh OBStubCall marshals the
  // same const arguments again. Only the call whose reply is not forwarded writes answer.
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded) return addVariable(in1, in2, in3, in4, in5, in6, answer);
  // The reply carries the return value before the out parameter, so readResultAndOut first yields
  // the ULong result and then fills answer from what follows.
  return call.readResultAndOut(answer);
}

// The first two strings here are named token and docToken. The same pair leads the save, send,
// submit, getDPResults, getDocumentInfosMDP and processDPCommands stubs, while other stubs call
// these positions in1 and in2.
CORBA_ULong OVVSKServer_OVVSK::answerPrompts(const ASFTypes_UTF8String& token,
                                             const ASFTypes_UTF8String& docToken, OVVSKServer_TokenMode in3,
                                             const ASFTypes_UTF8String& in4, CORBA_Boolean in5,
                                             ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "answerPrompts");
  // The marshal list holds exactly the in parameters and never answer, which only comes back in
  // the reply.
  call.marshal(token, docToken, in3, in4, in5);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded)
    return answerPrompts(token, docToken, in3, in4, in5, answer);
  return call.readResultAndOut(answer);
}

// Same layout as answerPrompts except that the fifth in value is a string rather than a boolean,
// so the two request bodies differ in their last field.
CORBA_ULong OVVSKServer_OVVSK::answerPromptsLov(const ASFTypes_UTF8String& in1,
                                                const ASFTypes_UTF8String& in2, OVVSKServer_TokenMode in3,
                                                const ASFTypes_UTF8String& in4,
                                                const ASFTypes_UTF8String& in5,
                                                ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "answerPromptsLov");
  call.marshal(in1, in2, in3, in4, in5);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded) return answerPromptsLov(in1, in2, in3, in4, in5, answer);
  return call.readResultAndOut(answer);
}

// Takes an OVVSKServer_CancelMode in the third place, where most stubs take OVVSKServer_TokenMode.
// The enum is marshalled like any other argument.
CORBA_ULong OVVSKServer_OVVSK::cancelRequest(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                             OVVSKServer_CancelMode in3, ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "cancelRequest");
  call.marshal(in1, in2, in3);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded) return cancelRequest(in1, in2, in3, answer);
  return call.readResultAndOut(answer);
}

// Four in values: two strings, a token mode, then a string. executeDrillAction, loadStateMDP and
// setDocumentProperties use this same layout.
CORBA_ULong OVVSKServer_OVVSK::changeUserSettings(const ASFTypes_UTF8String& in1,
                                                  const ASFTypes_UTF8String& in2, OVVSKServer_TokenMode in3,
                                                  const ASFTypes_UTF8String& in4,
                                                  ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "changeUserSettings");
  call.marshal(in1, in2, in3, in4);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded) return changeUserSettings(in1, in2, in3, in4, answer);
  return call.readResultAndOut(answer);
}

// Only two strings and no mode, the smallest request apart from the six single-string stubs.
CORBA_ULong OVVSKServer_OVVSK::closeDocument(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                             ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "closeDocument");
  call.marshal(in1, in2);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded) return closeDocument(in1, in2, answer);
  return call.readResultAndOut(answer);
}

// One of six stubs that send a single string, along with getAvailableFunctions, getDataSourceList,
// getGroupsAndDomains, getServerConfiguration and initInstance.
CORBA_ULong OVVSKServer_OVVSK::closeInstance(const ASFTypes_UTF8String& in1, ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "closeInstance");
  call.marshal(in1);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded) return closeInstance(in1, answer);
  return call.readResultAndOut(answer);
}

// The token mode comes second, directly after token. openDocumentMDP uses this exact layout of
// token, mode and two strings.
CORBA_ULong OVVSKServer_OVVSK::createDocument(const ASFTypes_UTF8String& token, OVVSKServer_TokenMode in2,
                                              const ASFTypes_UTF8String& in3, const ASFTypes_UTF8String& in4,
                                              ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "createDocument");
  call.marshal(token, in2, in3, in4);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded) return createDocument(token, in2, in3, in4, answer);
  return call.readResultAndOut(answer);
}

CORBA_ULong OVVSKServer_OVVSK::executeDrillAction(const ASFTypes_UTF8String& in1,
                                                  const ASFTypes_UTF8String& in2, OVVSKServer_TokenMode in3,
                                                  const ASFTypes_UTF8String& in4,
                                                  ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "executeDrillAction");
  call.marshal(in1, in2, in3, in4);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded) return executeDrillAction(in1, in2, in3, in4, answer);
  return call.readResultAndOut(answer);
}

CORBA_ULong OVVSKServer_OVVSK::getAvailableFunctions(const ASFTypes_UTF8String& in1,
                                                     ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "getAvailableFunctions");
  call.marshal(in1);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded) return getAvailableFunctions(in1, answer);
  return call.readResultAndOut(answer);
}

// The only stub whose out value is OVVSKServer_BlobSeq, and the only one that sends a whole
// ASFTypes_UTF8StringSeq as an argument.
CORBA_ULong OVVSKServer_OVVSK::getBlobs(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8StringSeq& in2,
                                        OVVSKServer_BlobSeq*& answer) {
  OBStubCall call(this, "getBlobs");
  call.marshal(in1, in2);
  // Uses invokeTwoWay rather than invokeTwoWayForTextAnswer, which every other two-way stub uses,
  // matching its non-text answer.
  if (call.invokeTwoWay() == OBStubCall::kForwarded) return getBlobs(in1, in2, answer);
  // The same readResultAndOut name is picked for the BlobSeq out value by the type of answer.
  return call.readResultAndOut(answer);
}

// Two CORBA_ULong values sit between the string arguments; each must stay in its position, after
// in3 and before in6.
CORBA_ULong OVVSKServer_OVVSK::getCategoriesAndDocuments(const ASFTypes_UTF8String& in1,
                                                         const ASFTypes_UTF8String& in2,
                                                         const ASFTypes_UTF8String& in3, CORBA_ULong in4,
                                                         CORBA_ULong in5, const ASFTypes_UTF8String& in6,
                                                         ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "getCategoriesAndDocuments");
  call.marshal(in1, in2, in3, in4, in5, in6);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded)
    return getCategoriesAndDocuments(in1, in2, in3, in4, in5, in6, answer);
  return call.readResultAndOut(answer);
}

CORBA_ULong OVVSKServer_OVVSK::getDataSourceList(const ASFTypes_UTF8String& in1,
                                                 ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "getDataSourceList");
  call.marshal(in1);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded) return getDataSourceList(in1, answer);
  return call.readResultAndOut(answer);
}

// One of four stubs sending exactly three strings, with getDrillBar, getPromptList and ping.
CORBA_ULong OVVSKServer_OVVSK::getDocumentInfosMDP(const ASFTypes_UTF8String& token,
                                                   const ASFTypes_UTF8String& docToken,
                                                   const ASFTypes_UTF8String& in3,
                                                   ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "getDocumentInfosMDP");
  call.marshal(token, docToken, in3);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded) return getDocumentInfosMDP(token, docToken, in3, answer);
  return call.readResultAndOut(answer);
}

// The only stub that takes an OVVSKServer_DPOutputFormat, placed last after two more strings.
CORBA_ULong OVVSKServer_OVVSK::getDPResults(const ASFTypes_UTF8String& token,
                                            const ASFTypes_UTF8String& docToken,
                                            const ASFTypes_UTF8String& in3, const ASFTypes_UTF8String& in4,
                                            OVVSKServer_DPOutputFormat in5, ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "getDPResults");
  call.marshal(token, docToken, in3, in4, in5);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded)
    return getDPResults(token, docToken, in3, in4, in5, answer);
  return call.readResultAndOut(answer);
}

CORBA_ULong OVVSKServer_OVVSK::getDrillBar(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                           const ASFTypes_UTF8String& in3, ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "getDrillBar");
  call.marshal(in1, in2, in3);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded) return getDrillBar(in1, in2, in3, answer);
  return call.readResultAndOut(answer);
}

CORBA_ULong OVVSKServer_OVVSK::getGroupsAndDomains(const ASFTypes_UTF8String& in1,
                                                   ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "getGroupsAndDomains");
  call.marshal(in1);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded) return getGroupsAndDomains(in1, answer);
  return call.readResultAndOut(answer);
}

// in4 and in5 are both CORBA_ULong, so exchanging them compiles without complaint but changes the
// request.
CORBA_ULong OVVSKServer_OVVSK::getMap(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                      const ASFTypes_UTF8String& in3, CORBA_ULong in4, CORBA_ULong in5,
                                      ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "getMap");
  call.marshal(in1, in2, in3, in4, in5);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded) return getMap(in1, in2, in3, in4, in5, answer);
  return call.readResultAndOut(answer);
}

// Two booleans followed by an OVVSKServer_GetPagesMode; submitReport ends with the same three
// types in the same order.
CORBA_ULong OVVSKServer_OVVSK::getPages(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                        const ASFTypes_UTF8String& in3, const ASFTypes_UTF8String& in4,
                                        CORBA_Boolean in5, CORBA_Boolean in6, OVVSKServer_GetPagesMode in7,
                                        ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "getPages");
  call.marshal(in1, in2, in3, in4, in5, in6, in7);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded)
    return getPages(in1, in2, in3, in4, in5, in6, in7, answer);
  return call.readResultAndOut(answer);
}

CORBA_ULong OVVSKServer_OVVSK::getPromptList(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                             const ASFTypes_UTF8String& in3, ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "getPromptList");
  call.marshal(in1, in2, in3);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded) return getPromptList(in1, in2, in3, answer);
  return call.readResultAndOut(answer);
}

// A CORBA_ULong in3 follows the two strings; the answer is read back the same way as for every
// text stub.
CORBA_ULong OVVSKServer_OVVSK::getRequestStatus(const ASFTypes_UTF8String& in1,
                                                const ASFTypes_UTF8String& in2, CORBA_ULong in3,
                                                ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "getRequestStatus");
  call.marshal(in1, in2, in3);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded) return getRequestStatus(in1, in2, in3, answer);
  return call.readResultAndOut(answer);
}

CORBA_ULong OVVSKServer_OVVSK::getServerConfiguration(const ASFTypes_UTF8String& in1,
                                                      ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "getServerConfiguration");
  call.marshal(in1);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded) return getServerConfiguration(in1, answer);
  return call.readResultAndOut(answer);
}

// Sends only the userInfo string with no token mode, like closeInstance.
CORBA_ULong OVVSKServer_OVVSK::initInstance(const ASFTypes_UTF8String& userInfo,
                                            ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "initInstance");
  call.marshal(userInfo);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded) return initInstance(userInfo, answer);
  return call.readResultAndOut(answer);
}

// Four strings come before the token mode here. In most stubs the mode comes second or third.
CORBA_ULong OVVSKServer_OVVSK::loadDocumentFromTemporaryMDP(
    const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2, const ASFTypes_UTF8String& in3,
    const ASFTypes_UTF8String& in4, OVVSKServer_TokenMode in5, const ASFTypes_UTF8String& in6,
    ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "loadDocumentFromTemporaryMDP");
  call.marshal(in1, in2, in3, in4, in5, in6);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded)
    return loadDocumentFromTemporaryMDP(in1, in2, in3, in4, in5, in6, answer);
  return call.readResultAndOut(answer);
}

CORBA_ULong OVVSKServer_OVVSK::loadStateMDP(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                            OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                            ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "loadStateMDP");
  call.marshal(in1, in2, in3, in4);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded) return loadStateMDP(in1, in2, in3, in4, answer);
  return call.readResultAndOut(answer);
}

CORBA_ULong OVVSKServer_OVVSK::openDocumentMDP(const ASFTypes_UTF8String& token, OVVSKServer_TokenMode in2,
                                               const ASFTypes_UTF8String& in3, const ASFTypes_UTF8String& in4,
                                               ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "openDocumentMDP");
  call.marshal(token, in2, in3, in4);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded) return openDocumentMDP(token, in2, in3, in4, answer);
  return call.readResultAndOut(answer);
}

// An ordinary two-way call with three strings and a text answer. It is subject to the same
// forwarding retry as the rest.
CORBA_ULong OVVSKServer_OVVSK::ping(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                    const ASFTypes_UTF8String& in3, ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "ping");
  call.marshal(in1, in2, in3);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded) return ping(in1, in2, in3, answer);
  return call.readResultAndOut(answer);
}

// The only stub that returns void, and the only one marshalling a ULong as its second argument.
void OVVSKServer_OVVSK::postMessage(const ASFTypes_UTF8String& in1, CORBA_ULong in2,
                                    const ASFTypes_UTF8String& in3) {
  OBStubCall call(this, "postMessage");
  call.marshal(in1, in2, in3);
  // invokeOneway returns no status to test, so there is no forwarding retry and no reply to read.
  // Nothing tells the caller whether the server handled the message.
  call.invokeOneway();
}

// Same types and order as answerPrompts: two strings, a token mode, a string and a boolean.
CORBA_ULong OVVSKServer_OVVSK::processDPCommands(const ASFTypes_UTF8String& token,
                                                 const ASFTypes_UTF8String& docToken,
                                                 OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                                 CORBA_Boolean in5, ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "processDPCommands");
  call.marshal(token, docToken, in3, in4, in5);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded)
    return processDPCommands(token, docToken, in3, in4, in5, answer);
  return call.readResultAndOut(answer);
}

// Shares addVariable's first four argument types but ends with a boolean instead of a string and a
// ULong.
CORBA_ULong OVVSKServer_OVVSK::removeVariable(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                              OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                              CORBA_Boolean in5, ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "removeVariable");
  call.marshal(in1, in2, in3, in4, in5);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded) return removeVariable(in1, in2, in3, in4, in5, answer);
  return call.readResultAndOut(answer);
}

// Twelve in parameters, the most of any stub. in1, in2, in4 to in7 and in9 are strings, and in8,
// in11 and in12 are ULongs, so an argument moved within either group still compiles.
CORBA_ULong OVVSKServer_OVVSK::retrieveListOfValues(
    const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2, OVVSKServer_TokenMode in3,
    const ASFTypes_UTF8String& in4, const ASFTypes_UTF8String& in5, const ASFTypes_UTF8String& in6,
    const ASFTypes_UTF8String& in7, CORBA_ULong in8, const ASFTypes_UTF8String& in9, CORBA_Boolean in10,
    CORBA_ULong in11, CORBA_ULong in12, ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "retrieveListOfValues");
  call.marshal(in1, in2, in3, in4, in5, in6, in7, in8, in9, in10, in11, in12);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded)
    return retrieveListOfValues(in1, in2, in3, in4, in5, in6, in7, in8, in9, in10, in11, in12, answer);
  return call.readResultAndOut(answer);
}

// Argument order is token, docToken, token mode, save type, then five strings and a boolean.
// saveDocumentToPersonalMDP keeps the same head followed by two strings and a boolean.
CORBA_ULong OVVSKServer_OVVSK::saveDocumentToCorporateMDP(
    const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken, OVVSKServer_TokenMode in3,
    OVVSKServer_SaveDocType in4, const ASFTypes_UTF8String& in5, const ASFTypes_UTF8String& in6,
    const ASFTypes_UTF8String& in7, const ASFTypes_UTF8String& in8, const ASFTypes_UTF8String& in9,
    CORBA_Boolean in10, ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "saveDocumentToCorporateMDP");
  call.marshal(token, docToken, in3, in4, in5, in6, in7, in8, in9, in10);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded)
    return saveDocumentToCorporateMDP(token, docToken, in3, in4, in5, in6, in7, in8, in9, in10, answer);
  return call.readResultAndOut(answer);
}

CORBA_ULong OVVSKServer_OVVSK::saveDocumentToPersonalMDP(
    const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken, OVVSKServer_TokenMode in3,
    OVVSKServer_SaveDocType in4, const ASFTypes_UTF8String& in5, const ASFTypes_UTF8String& in6,
    CORBA_Boolean in7, ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "saveDocumentToPersonalMDP");
  call.marshal(token, docToken, in3, in4, in5, in6, in7);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded)
    return saveDocumentToPersonalMDP(token, docToken, in3, in4, in5, in6, in7, answer);
  return call.readResultAndOut(answer);
}

// Unlike the corporate and personal saves, a string in3 comes before the token mode and save type.
// A call written for one save stub therefore does not fit the others.
CORBA_ULong OVVSKServer_OVVSK::saveDocumentToTemporaryMDP(
    const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken, const ASFTypes_UTF8String& in3,
    OVVSKServer_TokenMode in4, OVVSKServer_SaveDocType in5, const ASFTypes_UTF8String& in6,
    ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "saveDocumentToTemporaryMDP");
  call.marshal(token, docToken, in3, in4, in5, in6);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded)
    return saveDocumentToTemporaryMDP(token, docToken, in3, in4, in5, in6, answer);
  return call.readResultAndOut(answer);
}

// Shares the head of the corporate and personal saves (token, docToken, mode, save type), then
// three strings and a boolean.
CORBA_ULong OVVSKServer_OVVSK::sendDocumentMDP(const ASFTypes_UTF8String& token,
                                               const ASFTypes_UTF8String& docToken, OVVSKServer_TokenMode in3,
                                               OVVSKServer_SaveDocType in4, const ASFTypes_UTF8String& in5,
                                               const ASFTypes_UTF8String& in6, const ASFTypes_UTF8String& in7,
                                               CORBA_Boolean in8, ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "sendDocumentMDP");
  call.marshal(token, docToken, in3, in4, in5, in6, in7, in8);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded)
    return sendDocumentMDP(token, docToken, in3, in4, in5, in6, in7, in8, answer);
  return call.readResultAndOut(answer);
}

// Two ULongs, in4 and in6, separated by the string in5. Compare postMessage, which sends one ULong
// and gets no answer.
CORBA_ULong OVVSKServer_OVVSK::sendMessage(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                           OVVSKServer_TokenMode in3, CORBA_ULong in4,
                                           const ASFTypes_UTF8String& in5, CORBA_ULong in6,
                                           ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "sendMessage");
  call.marshal(in1, in2, in3, in4, in5, in6);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded) return sendMessage(in1, in2, in3, in4, in5, in6, answer);
  return call.readResultAndOut(answer);
}

CORBA_ULong OVVSKServer_OVVSK::setDocumentProperties(const ASFTypes_UTF8String& in1,
                                                     const ASFTypes_UTF8String& in2,
                                                     OVVSKServer_TokenMode in3,
                                                     const ASFTypes_UTF8String& in4,
                                                     ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "setDocumentProperties");
  call.marshal(in1, in2, in3, in4);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded) return setDocumentProperties(in1, in2, in3, in4, answer);
  return call.readResultAndOut(answer);
}

// The only stub taking an OVVSKServer_DrillMode, which goes last, after the same four leading
// types as setDocumentProperties.
CORBA_ULong OVVSKServer_OVVSK::setReportDrillMode(const ASFTypes_UTF8String& in1,
                                                  const ASFTypes_UTF8String& in2, OVVSKServer_TokenMode in3,
                                                  const ASFTypes_UTF8String& in4, OVVSKServer_DrillMode in5,
                                                  ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "setReportDrillMode");
  call.marshal(in1, in2, in3, in4, in5);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded)
    return setReportDrillMode(in1, in2, in3, in4, in5, answer);
  return call.readResultAndOut(answer);
}

// Nine in parameters: the shared token, docToken and mode head, three strings, two booleans and a
// GetPagesMode, matching getPages' tail.
CORBA_ULong OVVSKServer_OVVSK::submitReport(const ASFTypes_UTF8String& token,
                                            const ASFTypes_UTF8String& docToken, OVVSKServer_TokenMode in3,
                                            const ASFTypes_UTF8String& in4, const ASFTypes_UTF8String& in5,
                                            const ASFTypes_UTF8String& in6, CORBA_Boolean in7,
                                            CORBA_Boolean in8, OVVSKServer_GetPagesMode in9,
                                            ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "submitReport");
  call.marshal(token, docToken, in3, in4, in5, in6, in7, in8, in9);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded)
    return submitReport(token, docToken, in3, in4, in5, in6, in7, in8, in9, answer);
  return call.readResultAndOut(answer);
}

// Like validateFormula but with one more string (in6) before the ULong, so the two requests differ
// in length and in the position of the ULong.
CORBA_ULong OVVSKServer_OVVSK::updateFormula(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                             OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                             const ASFTypes_UTF8String& in5, const ASFTypes_UTF8String& in6,
                                             CORBA_ULong in7, ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "updateFormula");
  call.marshal(in1, in2, in3, in4, in5, in6, in7);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded)
    return updateFormula(in1, in2, in3, in4, in5, in6, in7, answer);
  return call.readResultAndOut(answer);
}

// Same six argument types in the same order as addVariable: two strings, a token mode, two
// strings, a ULong.
CORBA_ULong OVVSKServer_OVVSK::validateFormula(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                               OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                               const ASFTypes_UTF8String& in5, CORBA_ULong in6,
                                               ASFTypes_UTF8String*& answer) {
  OBStubCall call(this, "validateFormula");
  call.marshal(in1, in2, in3, in4, in5, in6);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded)
    return validateFormula(in1, in2, in3, in4, in5, in6, answer);
  return call.readResultAndOut(answer);
}
