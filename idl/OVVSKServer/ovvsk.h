// OVVSKServer_OVVSK: the client class of the report server's interface
// OVVSKServer::OVVSK, which derives ASFTypes::Entity.
//
// Its 41 operations are virtual, in the order of their declaration (the
// retry proxy derives this class and overrides each of them), and each is a
// stub that calls the server:
//  - every text parameter and answer is UTF-8 in an ASFTypes_UTF8String
//    (OBFixSeq<unsigned char>): the length is the byte count, with no NUL;
//  - every two-way operation returns the server's result, 0 for success;
//    its `answer` receives a new sequence the caller deletes, also after a
//    non-zero result; when the call ends in an exception `answer` is not
//    written (callers set it to null first);
//  - postMessage is oneway: it returns once the request is sent;
//  - no operation declares a user exception: a user-exception reply is
//    CORBA_UNKNOWN; a reference without an invocation channel fails every
//    operation with CORBA_NO_IMPLEMENT; the ORB's system exceptions pass
//    through unchanged.
// Repository id: "IDL:<prefix>/OVVSKServer/OVVSK:1.0", with the build's
// repository-id prefix (TESSARAN_VSK_PREFIX). `_OB_narrowHelp` answers it and
// passes other ids to the ASFTypes_Entity part.
#ifndef TESSARAN_IDL_OVVSKSERVER_OVVSK_H
#define TESSARAN_IDL_OVVSKSERVER_OVVSK_H

#include "ASFTypes/base_interfaces.h"
#include "OVVSKServer/types.h"
#include "binding/ob_interface_support.h"

// Derives ASFTypes_Entity virtually, so a class that reaches ASFTypes_Entity along more than one
// path holds a single ASFTypes_Entity part.
class OVVSKServer_OVVSK : virtual public ASFTypes_Entity {
 public:
  // Expands to _OB_id, _duplicate, _nil, _narrow and the two overrides. _narrow first asks the
  // object's own _OB_narrowHelp for this id and returns that local object with one more count.
  // Only when that gives null does it ask the remote object with _is_a and wrap it in a new client
  // object, so a null result means neither test passed. _nil is null, so a nil reference is a
  // plain null pointer.
  TESSARAN_IDL_INTERFACE_MEMBERS(OVVSKServer_OVVSK)

  virtual CORBA_ULong addVariable(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                  OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                  const ASFTypes_UTF8String& in5, CORBA_ULong in6,
                                  ASFTypes_UTF8String*& answer);
  // answerPrompts, processDPCommands and removeVariable take the same parameter types in the same
  // order: two strings, a token mode, a string and a boolean. Arguments swapped between the string
  // parameters of these calls still compile.
  virtual CORBA_ULong answerPrompts(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                                    OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                    CORBA_Boolean in5, ASFTypes_UTF8String*& answer);
  // in3 here, and in the other operations that take an OVVSKServer_TokenMode, is TM_MEMORY,
  // TM_PERSISTENT or TM_FORCE_PERSISTENT, numbered 0, 1 and 2 in that order.
  virtual CORBA_ULong answerPromptsLov(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                       OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                       const ASFTypes_UTF8String& in5, ASFTypes_UTF8String*& answer);
  // in3 is CM_PARTIAL, CM_DISCARD, CM_RESTORE or CM_PARTIAL_NOCOMMIT (0 to 3); this is the only
  // operation that takes a CancelMode.
  virtual CORBA_ULong cancelRequest(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                    OVVSKServer_CancelMode in3, ASFTypes_UTF8String*& answer);
  // changeUserSettings, executeDrillAction, loadStateMDP and setDocumentProperties share one
  // parameter list: two strings, a token mode, a string and the answer.
  virtual CORBA_ULong changeUserSettings(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                         OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                         ASFTypes_UTF8String*& answer);
  virtual CORBA_ULong closeDocument(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                    ASFTypes_UTF8String*& answer);
  virtual CORBA_ULong closeInstance(const ASFTypes_UTF8String& in1, ASFTypes_UTF8String*& answer);
  // createDocument and openDocumentMDP take the same parameters: a string, then the token mode
  // second rather than third as in most operations, then two strings.
  virtual CORBA_ULong createDocument(const ASFTypes_UTF8String& token, OVVSKServer_TokenMode in2,
                                     const ASFTypes_UTF8String& in3, const ASFTypes_UTF8String& in4,
                                     ASFTypes_UTF8String*& answer);
  virtual CORBA_ULong executeDrillAction(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                         OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                         ASFTypes_UTF8String*& answer);
  // getAvailableFunctions, getDataSourceList, getGroupsAndDomains, getServerConfiguration,
  // closeInstance and initInstance each take a single string before the answer.
  virtual CORBA_ULong getAvailableFunctions(const ASFTypes_UTF8String& in1, ASFTypes_UTF8String*& answer);
  // The only operation whose answer is an OVVSKServer_BlobSeq rather than a UTF-8 string, and the
  // only one with a sequence of strings as input. Each returned blob carries a mimeType string and
  // a blobContent byte sequence; OVVSKServer_BlobSeq_var can hold the answer.
  virtual CORBA_ULong getBlobs(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8StringSeq& in2,
                               OVVSKServer_BlobSeq*& answer);
  // in4 and in5 are plain CORBA_ULong values, so the compiler checks no range on them.
  virtual CORBA_ULong getCategoriesAndDocuments(const ASFTypes_UTF8String& in1,
                                                const ASFTypes_UTF8String& in2,
                                                const ASFTypes_UTF8String& in3, CORBA_ULong in4,
                                                CORBA_ULong in5, const ASFTypes_UTF8String& in6,
                                                ASFTypes_UTF8String*& answer);
  virtual CORBA_ULong getDataSourceList(const ASFTypes_UTF8String& in1, ASFTypes_UTF8String*& answer);
  // getDocumentInfosMDP, getDrillBar, getPromptList and ping take three strings before the answer
  // and no token mode.
  virtual CORBA_ULong getDocumentInfosMDP(const ASFTypes_UTF8String& token,
                                          const ASFTypes_UTF8String& docToken, const ASFTypes_UTF8String& in3,
                                          ASFTypes_UTF8String*& answer);
  // in5 is DP_VSK (0) or DP_FC (1).
  virtual CORBA_ULong getDPResults(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                                   const ASFTypes_UTF8String& in3, const ASFTypes_UTF8String& in4,
                                   OVVSKServer_DPOutputFormat in5, ASFTypes_UTF8String*& answer);
  virtual CORBA_ULong getDrillBar(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                  const ASFTypes_UTF8String& in3, ASFTypes_UTF8String*& answer);
  virtual CORBA_ULong getGroupsAndDomains(const ASFTypes_UTF8String& in1, ASFTypes_UTF8String*& answer);
  // Takes three strings, then two unsigned longs.
  virtual CORBA_ULong getMap(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                             const ASFTypes_UTF8String& in3, CORBA_ULong in4, CORBA_ULong in5,
                             ASFTypes_UTF8String*& answer);
  // getPages and submitReport end with the same two booleans and a GetPagesMode, GPM_NORMAL (0) or
  // GPM_DRILL (1). Before them getPages has four strings, while submitReport has five strings and
  // a token mode in third place.
  virtual CORBA_ULong getPages(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                               const ASFTypes_UTF8String& in3, const ASFTypes_UTF8String& in4,
                               CORBA_Boolean in5, CORBA_Boolean in6, OVVSKServer_GetPagesMode in7,
                               ASFTypes_UTF8String*& answer);
  virtual CORBA_ULong getPromptList(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                    const ASFTypes_UTF8String& in3, ASFTypes_UTF8String*& answer);
  virtual CORBA_ULong getRequestStatus(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                       CORBA_ULong in3, ASFTypes_UTF8String*& answer);
  virtual CORBA_ULong getServerConfiguration(const ASFTypes_UTF8String& in1, ASFTypes_UTF8String*& answer);
  virtual CORBA_ULong initInstance(const ASFTypes_UTF8String& userInfo, ASFTypes_UTF8String*& answer);
  // Takes its token mode fifth, after four strings, and saveDocumentToTemporaryMDP takes it
  // fourth. All other operations with a token mode take it second or third.
  virtual CORBA_ULong loadDocumentFromTemporaryMDP(const ASFTypes_UTF8String& in1,
                                                   const ASFTypes_UTF8String& in2,
                                                   const ASFTypes_UTF8String& in3,
                                                   const ASFTypes_UTF8String& in4, OVVSKServer_TokenMode in5,
                                                   const ASFTypes_UTF8String& in6,
                                                   ASFTypes_UTF8String*& answer);
  virtual CORBA_ULong loadStateMDP(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                   OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                   ASFTypes_UTF8String*& answer);
  virtual CORBA_ULong openDocumentMDP(const ASFTypes_UTF8String& token, OVVSKServer_TokenMode in2,
                                      const ASFTypes_UTF8String& in3, const ASFTypes_UTF8String& in4,
                                      ASFTypes_UTF8String*& answer);
  virtual CORBA_ULong ping(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                           const ASFTypes_UTF8String& in3, ASFTypes_UTF8String*& answer);
  // The one operation with neither a result nor an answer, so the caller gets nothing back about
  // how the server handled it; in2 is an unsigned long between two strings.
  virtual void postMessage(const ASFTypes_UTF8String& in1, CORBA_ULong in2, const ASFTypes_UTF8String& in3);
  virtual CORBA_ULong processDPCommands(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                                        OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                        CORBA_Boolean in5, ASFTypes_UTF8String*& answer);
  virtual CORBA_ULong removeVariable(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                     OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                     CORBA_Boolean in5, ASFTypes_UTF8String*& answer);
  // The longest parameter list: twelve inputs, namely seven strings, a token mode, three unsigned
  // longs and one boolean, in the order declared.
  virtual CORBA_ULong retrieveListOfValues(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                           OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                           const ASFTypes_UTF8String& in5, const ASFTypes_UTF8String& in6,
                                           const ASFTypes_UTF8String& in7, CORBA_ULong in8,
                                           const ASFTypes_UTF8String& in9, CORBA_Boolean in10,
                                           CORBA_ULong in11, CORBA_ULong in12, ASFTypes_UTF8String*& answer);
  // The three save operations and sendDocumentMDP take a SaveDocType, SDT_VSKDocument (0) or
  // SDT_VSKTestXml (1), right after the token mode. Their last input before the answer is a
  // boolean, except in saveDocumentToTemporaryMDP, where it is a string.
  virtual CORBA_ULong saveDocumentToCorporateMDP(
      const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken, OVVSKServer_TokenMode in3,
      OVVSKServer_SaveDocType in4, const ASFTypes_UTF8String& in5, const ASFTypes_UTF8String& in6,
      const ASFTypes_UTF8String& in7, const ASFTypes_UTF8String& in8, const ASFTypes_UTF8String& in9,
      CORBA_Boolean in10, ASFTypes_UTF8String*& answer);
  virtual CORBA_ULong saveDocumentToPersonalMDP(const ASFTypes_UTF8String& token,
                                                const ASFTypes_UTF8String& docToken,
                                                OVVSKServer_TokenMode in3, OVVSKServer_SaveDocType in4,
                                                const ASFTypes_UTF8String& in5,
                                                const ASFTypes_UTF8String& in6, CORBA_Boolean in7,
                                                ASFTypes_UTF8String*& answer);
  virtual CORBA_ULong saveDocumentToTemporaryMDP(const ASFTypes_UTF8String& token,
                                                 const ASFTypes_UTF8String& docToken,
                                                 const ASFTypes_UTF8String& in3, OVVSKServer_TokenMode in4,
                                                 OVVSKServer_SaveDocType in5, const ASFTypes_UTF8String& in6,
                                                 ASFTypes_UTF8String*& answer);
  virtual CORBA_ULong sendDocumentMDP(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                                      OVVSKServer_TokenMode in3, OVVSKServer_SaveDocType in4,
                                      const ASFTypes_UTF8String& in5, const ASFTypes_UTF8String& in6,
                                      const ASFTypes_UTF8String& in7, CORBA_Boolean in8,
                                      ASFTypes_UTF8String*& answer);
  virtual CORBA_ULong sendMessage(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                  OVVSKServer_TokenMode in3, CORBA_ULong in4, const ASFTypes_UTF8String& in5,
                                  CORBA_ULong in6, ASFTypes_UTF8String*& answer);
  virtual CORBA_ULong setDocumentProperties(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                            OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                            ASFTypes_UTF8String*& answer);
  // in5 is DM_ON (0), DM_ON_WITHOUT_COPY (1) or DM_OFF (2).
  virtual CORBA_ULong setReportDrillMode(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                         OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                         OVVSKServer_DrillMode in5, ASFTypes_UTF8String*& answer);
  virtual CORBA_ULong submitReport(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                                   OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                   const ASFTypes_UTF8String& in5, const ASFTypes_UTF8String& in6,
                                   CORBA_Boolean in7, CORBA_Boolean in8, OVVSKServer_GetPagesMode in9,
                                   ASFTypes_UTF8String*& answer);
  virtual CORBA_ULong updateFormula(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                    OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                    const ASFTypes_UTF8String& in5, const ASFTypes_UTF8String& in6,
                                    CORBA_ULong in7, ASFTypes_UTF8String*& answer);
  // Has the same parameter types as addVariable: two strings, a token mode, two strings and an
  // unsigned long. updateFormula inserts a third string before that unsigned long.
  virtual CORBA_ULong validateFormula(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                      OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                      const ASFTypes_UTF8String& in5, CORBA_ULong in6,
                                      ASFTypes_UTF8String*& answer);
};

// The plain pointer form; _duplicate and _narrow return one of these with a count the caller owns.
typedef OVVSKServer_OVVSK* OVVSKServer_OVVSK_ptr;
// The holder form that OBUnmarshal fills for a reference read from a reply; _retn on it hands its
// count to the caller, as OBNewClientObject does.
typedef OBObjVar<OVVSKServer_OVVSK> OVVSKServer_OVVSK_var;
// Inserting with <<= and a plain pointer duplicates it, so the caller keeps its own count.
// Inserting through a pointer to pointer takes over the count and sets the caller's pointer to
// null. Extraction leaves the reference owned by the Any, so the caller must not release what >>=
// gives and must duplicate it to keep it beyond the Any.
TESSARAN_IDL_INTERFACE_FUNCTIONS(OVVSKServer_OVVSK)

#endif  // TESSARAN_IDL_OVVSKSERVER_OVVSK_H
