// The report-server object: every operation of OVVSKServer::OVVSK and those it
// inherits. Each call is logged, then answered from the script (a status and an
// answer, default 0 and empty) unless the script makes it fail. With a
// simulated report server, a two-way text operation the script gives no reply
// for is answered by the simulator instead (operations it does not simulate
// fail with its "not simulated" answer).
#ifndef REPORT_PEER_OVVSK_SERVANT_H
#define REPORT_PEER_OVVSK_SERVANT_H

#include <functional>
#include <string>

#include "OVVSKServer.hh"
#include "base_operations.h"
#include "report_sim/server.h"

namespace report_peer {

// Each operation has a script entry of the same name, and the answer kind that script.cpp's table
// gives the name decides which lines it accepts: two-way text operations take "reply <status>
// <answer>", getBlobs takes a status-only reply followed by "blob" lines, the base queries take
// "value", and postMessage, _is_a and getObjectInfos take only raise, forward and delay lines.
class OvvskServant : public POA_OVVSKServer::OVVSK {
 public:
  // `simulator` may be null (script only); it must outlive the servant.
  OvvskServant(CallContext& context, report_sim::Server* simulator);

  // The probe expects getObjectInfos to report this IOR as the object's own, together with the
  // peer's process id.
  void set_ior(const std::string& ior) { base_.set_ior(ior); }

  // The probe expects the call to be logged as "_is_a id=" followed by the repository id in hex,
  // and false for a type the report object lacks, such as IDL:ASFTypes/Service:1.0.
  CORBA::Boolean _is_a(const char* id) override;

  // ASFTypes::AbstractObject, ASFTypes::PersistentObject, ASFTypes::Entity
  ASFTypes::ObjectInfos* getObjectInfos() override { return base_.getObjectInfos(); }
  // A line such as "getProcessLoad value 0.5" sets the answer; the script parses it as a double
  // and this method returns a CORBA::Float.
  CORBA::Float getProcessLoad() override { return base_.getProcessLoad(); }
  // Takes a "value" of 1, true, 0 or false; with no value line the probe expects false.
  CORBA::Boolean isProcessOverloaded() override { return base_.isProcessOverloaded(); }
  CORBA::Boolean isObjectAvailable() override { return base_.isObjectAvailable(); }
  // The value is a payload (text:, hex:, gen: or empty); the probe scripts text:peer-a and reads
  // it back as a string.
  char* getPpn() override { return base_.getPpn(); }
  // Unlike the other base queries this is not passed to base_, and the script knows it only
  // without the "home." prefix; "getEntityId value hex:00ff" gives a two-octet id.
  ASFTypes::EntityId* getEntityId() override;  // default empty

  // OVVSKServer::OVVSK, in declaration order
  CORBA::ULong addVariable(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                           OVVSKServer::TokenMode in3, const ASFTypes::UTF8String& in4,
                           const ASFTypes::UTF8String& in5, CORBA::ULong in6,
                           ASFTypes::UTF8String_out answer) override;
  CORBA::ULong answerPrompts(const ASFTypes::UTF8String& token, const ASFTypes::UTF8String& docToken,
                             OVVSKServer::TokenMode in3, const ASFTypes::UTF8String& in4, CORBA::Boolean in5,
                             ASFTypes::UTF8String_out answer) override;
  CORBA::ULong answerPromptsLov(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                                OVVSKServer::TokenMode in3, const ASFTypes::UTF8String& in4,
                                const ASFTypes::UTF8String& in5, ASFTypes::UTF8String_out answer) override;
  CORBA::ULong cancelRequest(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                             OVVSKServer::CancelMode in3, ASFTypes::UTF8String_out answer) override;
  // The probe expects omniORB to refuse an out-of-range TokenMode such as 3 with MARSHAL before
  // this method runs, so no log line appears for it.
  CORBA::ULong changeUserSettings(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                                  OVVSKServer::TokenMode in3, const ASFTypes::UTF8String& in4,
                                  ASFTypes::UTF8String_out answer) override;
  CORBA::ULong closeDocument(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                             ASFTypes::UTF8String_out answer) override;
  // Several reply lines are used one per call in script order, and the last then answers every
  // later call; the probe scripts status 7, then 0 with an empty answer.
  CORBA::ULong closeInstance(const ASFTypes::UTF8String& in1, ASFTypes::UTF8String_out answer) override;
  CORBA::ULong createDocument(const ASFTypes::UTF8String& token, OVVSKServer::TokenMode in2,
                              const ASFTypes::UTF8String& in3, const ASFTypes::UTF8String& in4,
                              ASFTypes::UTF8String_out answer) override;
  CORBA::ULong executeDrillAction(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                                  OVVSKServer::TokenMode in3, const ASFTypes::UTF8String& in4,
                                  ASFTypes::UTF8String_out answer) override;
  CORBA::ULong getAvailableFunctions(const ASFTypes::UTF8String& in1,
                                     ASFTypes::UTF8String_out answer) override;
  // The status comes from a "getBlobs reply" line, and each following "getBlobs blob <media type>
  // <payload>" adds one blob in order. The probe expects a string sequence to be logged as its
  // length in brackets and then its elements in hex joined by commas, such as "[2]78," for "x" and
  // an empty string.
  CORBA::ULong getBlobs(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8StringSeq& in2,
                        OVVSKServer::BlobSeq_out answer) override;
  CORBA::ULong getCategoriesAndDocuments(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                                         const ASFTypes::UTF8String& in3, CORBA::ULong in4, CORBA::ULong in5,
                                         const ASFTypes::UTF8String& in6,
                                         ASFTypes::UTF8String_out answer) override;
  CORBA::ULong getDataSourceList(const ASFTypes::UTF8String& in1, ASFTypes::UTF8String_out answer) override;
  CORBA::ULong getDocumentInfosMDP(const ASFTypes::UTF8String& token, const ASFTypes::UTF8String& docToken,
                                   const ASFTypes::UTF8String& in3, ASFTypes::UTF8String_out answer) override;
  CORBA::ULong getDPResults(const ASFTypes::UTF8String& token, const ASFTypes::UTF8String& docToken,
                            const ASFTypes::UTF8String& in3, const ASFTypes::UTF8String& in4,
                            OVVSKServer::DPOutputFormat in5, ASFTypes::UTF8String_out answer) override;
  // The probe scripts a forward here and expects the call to be logged both by this peer and by
  // the peer the reference moves to.
  CORBA::ULong getDrillBar(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                           const ASFTypes::UTF8String& in3, ASFTypes::UTF8String_out answer) override;
  CORBA::ULong getGroupsAndDomains(const ASFTypes::UTF8String& in1, ASFTypes::UTF8String_out answer) override;
  // With "getMap raise COMM_FAILURE 1 MAYBE 9", the first call raises COMM_FAILURE with minor code
  // 9 and COMPLETED_MAYBE instead of answering.
  CORBA::ULong getMap(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                      const ASFTypes::UTF8String& in3, CORBA::ULong in4, CORBA::ULong in5,
                      ASFTypes::UTF8String_out answer) override;
  // The probe expects the booleans to be logged as true or false and the GetPagesMode as its
  // number, with GPM_DRILL shown as 1, and a "gen:16M" answer of 16777216 bytes to arrive whole.
  CORBA::ULong getPages(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                        const ASFTypes::UTF8String& in3, const ASFTypes::UTF8String& in4, CORBA::Boolean in5,
                        CORBA::Boolean in6, OVVSKServer::GetPagesMode in7,
                        ASFTypes::UTF8String_out answer) override;
  CORBA::ULong getPromptList(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                             const ASFTypes::UTF8String& in3, ASFTypes::UTF8String_out answer) override;
  // The status is a full 32-bit value: "reply 4294967295" is the largest the script accepts, and
  // the probe sends the same value as in3.
  CORBA::ULong getRequestStatus(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                                CORBA::ULong in3, ASFTypes::UTF8String_out answer) override;
  CORBA::ULong getServerConfiguration(const ASFTypes::UTF8String& in1,
                                      ASFTypes::UTF8String_out answer) override;
  // The probe expects the argument to be logged under its declared name, as "initInstance
  // userInfo=<hex>".
  CORBA::ULong initInstance(const ASFTypes::UTF8String& userInfo, ASFTypes::UTF8String_out answer) override;
  CORBA::ULong loadDocumentFromTemporaryMDP(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                                            const ASFTypes::UTF8String& in3, const ASFTypes::UTF8String& in4,
                                            OVVSKServer::TokenMode in5, const ASFTypes::UTF8String& in6,
                                            ASFTypes::UTF8String_out answer) override;
  CORBA::ULong loadStateMDP(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                            OVVSKServer::TokenMode in3, const ASFTypes::UTF8String& in4,
                            ASFTypes::UTF8String_out answer) override;
  CORBA::ULong openDocumentMDP(const ASFTypes::UTF8String& token, OVVSKServer::TokenMode in2,
                               const ASFTypes::UTF8String& in3, const ASFTypes::UTF8String& in4,
                               ASFTypes::UTF8String_out answer) override;
  // With "ping raise TRANSIENT 2 NO 5" ahead of a ping reply, the first two calls raise TRANSIENT
  // and the third gets the reply.
  CORBA::ULong ping(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                    const ASFTypes::UTF8String& in3, ASFTypes::UTF8String_out answer) override;
  // A oneway with no status or answer: the script can give it only faults and delays, and the
  // probe, which gets no reply, waits for its log line instead.
  void postMessage(const ASFTypes::UTF8String& in1, CORBA::ULong in2,
                   const ASFTypes::UTF8String& in3) override;
  CORBA::ULong processDPCommands(const ASFTypes::UTF8String& token, const ASFTypes::UTF8String& docToken,
                                 OVVSKServer::TokenMode in3, const ASFTypes::UTF8String& in4,
                                 CORBA::Boolean in5, ASFTypes::UTF8String_out answer) override;
  CORBA::ULong removeVariable(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                              OVVSKServer::TokenMode in3, const ASFTypes::UTF8String& in4, CORBA::Boolean in5,
                              ASFTypes::UTF8String_out answer) override;
  CORBA::ULong retrieveListOfValues(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                                    OVVSKServer::TokenMode in3, const ASFTypes::UTF8String& in4,
                                    const ASFTypes::UTF8String& in5, const ASFTypes::UTF8String& in6,
                                    const ASFTypes::UTF8String& in7, CORBA::ULong in8,
                                    const ASFTypes::UTF8String& in9, CORBA::Boolean in10, CORBA::ULong in11,
                                    CORBA::ULong in12, ASFTypes::UTF8String_out answer) override;
  CORBA::ULong saveDocumentToCorporateMDP(const ASFTypes::UTF8String& token,
                                          const ASFTypes::UTF8String& docToken, OVVSKServer::TokenMode in3,
                                          OVVSKServer::SaveDocType in4, const ASFTypes::UTF8String& in5,
                                          const ASFTypes::UTF8String& in6, const ASFTypes::UTF8String& in7,
                                          const ASFTypes::UTF8String& in8, const ASFTypes::UTF8String& in9,
                                          CORBA::Boolean in10, ASFTypes::UTF8String_out answer) override;
  CORBA::ULong saveDocumentToPersonalMDP(const ASFTypes::UTF8String& token,
                                         const ASFTypes::UTF8String& docToken, OVVSKServer::TokenMode in3,
                                         OVVSKServer::SaveDocType in4, const ASFTypes::UTF8String& in5,
                                         const ASFTypes::UTF8String& in6, CORBA::Boolean in7,
                                         ASFTypes::UTF8String_out answer) override;
  CORBA::ULong saveDocumentToTemporaryMDP(const ASFTypes::UTF8String& token,
                                          const ASFTypes::UTF8String& docToken,
                                          const ASFTypes::UTF8String& in3, OVVSKServer::TokenMode in4,
                                          OVVSKServer::SaveDocType in5, const ASFTypes::UTF8String& in6,
                                          ASFTypes::UTF8String_out answer) override;
  CORBA::ULong sendDocumentMDP(const ASFTypes::UTF8String& token, const ASFTypes::UTF8String& docToken,
                               OVVSKServer::TokenMode in3, OVVSKServer::SaveDocType in4,
                               const ASFTypes::UTF8String& in5, const ASFTypes::UTF8String& in6,
                               const ASFTypes::UTF8String& in7, CORBA::Boolean in8,
                               ASFTypes::UTF8String_out answer) override;
  CORBA::ULong sendMessage(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                           OVVSKServer::TokenMode in3, CORBA::ULong in4, const ASFTypes::UTF8String& in5,
                           CORBA::ULong in6, ASFTypes::UTF8String_out answer) override;
  CORBA::ULong setDocumentProperties(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                                     OVVSKServer::TokenMode in3, const ASFTypes::UTF8String& in4,
                                     ASFTypes::UTF8String_out answer) override;
  CORBA::ULong setReportDrillMode(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                                  OVVSKServer::TokenMode in3, const ASFTypes::UTF8String& in4,
                                  OVVSKServer::DrillMode in5, ASFTypes::UTF8String_out answer) override;
  CORBA::ULong submitReport(const ASFTypes::UTF8String& token, const ASFTypes::UTF8String& docToken,
                            OVVSKServer::TokenMode in3, const ASFTypes::UTF8String& in4,
                            const ASFTypes::UTF8String& in5, const ASFTypes::UTF8String& in6,
                            CORBA::Boolean in7, CORBA::Boolean in8, OVVSKServer::GetPagesMode in9,
                            ASFTypes::UTF8String_out answer) override;
  CORBA::ULong updateFormula(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                             OVVSKServer::TokenMode in3, const ASFTypes::UTF8String& in4,
                             const ASFTypes::UTF8String& in5, const ASFTypes::UTF8String& in6,
                             CORBA::ULong in7, ASFTypes::UTF8String_out answer) override;
  CORBA::ULong validateFormula(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                               OVVSKServer::TokenMode in3, const ASFTypes::UTF8String& in4,
                               const ASFTypes::UTF8String& in5, CORBA::ULong in6,
                               ASFTypes::UTF8String_out answer) override;

 private:
  // The simulated server's answer to one operation.
  using Simulated = std::function<report_sim::Reply(report_sim::Server&)>;

  // Answers a two-way text operation from the script for the logged call. The default, an empty
  // Simulated, means the simulator offers nothing for this operation; because a Simulated takes
  // the server by reference, it can only run while simulator_ is not null.
  CORBA::ULong answer_text(const CallLine& call, ASFTypes::UTF8String_out answer,
                           const Simulated& simulated = Simulated());
  // Builds getBlobs' answer from the scripted blobs; it takes no Simulated.
  CORBA::ULong answer_blobs(const CallLine& call, OVVSKServer::BlobSeq_out answer);

  // Serves the inherited ASFTypes queries and keeps the IOR given to set_ior.
  BaseOperations base_;
  // Not owned; the caller keeps it alive.
  CallContext& context_;
  // Null when only the script answers; not owned.
  report_sim::Server* simulator_;
};

}  // namespace report_peer

#endif  // REPORT_PEER_OVVSK_SERVANT_H
