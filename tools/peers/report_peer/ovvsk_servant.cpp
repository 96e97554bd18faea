/*
 * Serves the OVVSKServer operations as a CORBA servant that stands in for the report server. Each
 * operation packs its arguments into a Call, in declaration order and under their parameter names,
 * and hands it to the shared CallContext, whose Plan decides the reply. Operations that return
 * text go through answer_text. There, a scripted Plan or a missing simulator yields the Plan's own
 * reply; otherwise a report_sim::Server computes the reply, through an operation-specific lambda
 * or its unsupported fallback. getBlobs builds its sequence only from the Plan, getEntityId uses
 * the Plan's value, and postMessage only enters the call.
 */
#include "ovvsk_servant.h"

#include "call.h"

namespace report_peer {

namespace {

// The bytes of a text argument, as the simulated server takes them.
std::string bytes(const ASFTypes::UTF8String& text) {
  // Copies exactly length() bytes from the buffer, so no terminator is needed and embedded zero
  // bytes are kept; an empty argument gives an empty std::string.
  return std::string(reinterpret_cast<const char*>(text.get_buffer()), text.length());
}

}  // namespace

// simulator may be null, and answer_text handles that by answering from the Plan. The servant
// keeps references to context, both directly in context_ and through base_, so the context must
// outlive it.
OvvskServant::OvvskServant(CallContext& context, report_sim::Server* simulator)
    : base_(context, ""), context_(context), simulator_(simulator) {}

CORBA::Boolean OvvskServant::_is_a(const char* id) {
  // base_ is handed the queried id first, but the Boolean returned to the caller comes only from
  // omniServant::_is_a below.
  base_.is_a(id);
  return omniServant::_is_a(id);
}

ASFTypes::EntityId* OvvskServant::getEntityId() {
  // getEntityId takes no arguments, so the Call carries only its name, and the Plan is read
  // through its value field rather than its reply.
  const Plan plan = context_.enter(Call("getEntityId"));
  // When the Plan has no value set, the EntityId is built from an empty byte string, so the caller
  // still receives a valid, empty sequence.
  return new_octets<ASFTypes::EntityId>(plan.value.is_set ? plan.value.bytes.bytes() : std::string());
}

CORBA::ULong OvvskServant::answer_text(const CallLine& call, ASFTypes::UTF8String_out answer,
                                       const Simulated& simulated) {
  // The call is entered before any branching, so the context sees every call, including those the
  // simulator later answers.
  const Plan plan = context_.enter(call);
  // A scripted Plan takes precedence over the simulator. When simulator_ is null, every call takes
  // this branch whatever the Plan says, so the Plan's reply must then carry a usable answer and
  // status.
  if (plan.scripted || simulator_ == nullptr) {
    answer = new_octets<ASFTypes::UTF8String>(plan.reply.answer.bytes());
    return plan.reply.status;
  }
  // An empty simulated function means this operation has no simulator model, and unsupported
  // supplies the reply. For example, ping passes no function, so a ping that is not scripted is
  // answered by simulator_->unsupported with the ping call's operation.
  const report_sim::Reply reply =
      simulated ? simulated(*simulator_) : simulator_->unsupported(call.operation());
  // On both paths, answer and the returned status come from the same reply object, so they always
  // describe one outcome.
  answer = new_octets<ASFTypes::UTF8String>(reply.answer);
  return reply.status;
}

CORBA::ULong OvvskServant::answer_blobs(const CallLine& call, OVVSKServer::BlobSeq_out answer) {
  // Unlike answer_text, there is no simulator path here: the Plan's reply is the only source of
  // both the blobs and the status, whether or not simulator_ is set.
  const Plan plan = context_.enter(call);
  // The _var owns the new sequence, so it is freed if anything below throws before _retn hands it
  // out.
  OVVSKServer::BlobSeq_var blobs = new OVVSKServer::BlobSeq;
  // The length comes from the Plan. With two scripted blobs the length is 2 and the loop runs for
  // i = 0 and 1; with none the caller gets an empty sequence plus the scripted status.
  blobs->length(static_cast<CORBA::ULong>(plan.reply.blobs.size()));
  for (CORBA::ULong i = 0; i < blobs->length(); ++i) {
    // i stays below the sequence length set from blobs.size(), so indexing the Plan's vector stays
    // within its elements.
    const Blob& blob = plan.reply.blobs[i];
    ASFTypes::UTF8String_var mime_type = new_octets<ASFTypes::UTF8String>(blob.mime_type);
    // Both members are first built through new_octets into _var holders, which release their own
    // sequences when each pass of the loop ends.
    OVVSKServer::blob_type_var content = new_octets<OVVSKServer::blob_type>(blob.content.bytes());
    blobs[i].mimeType = mime_type.in();
    blobs[i].blobContent = content.in();
  }
  // _retn gives ownership to the caller through answer, so the local _var no longer frees the
  // sequence when the function returns.
  answer = blobs._retn();
  return plan.reply.status;
}

CORBA::ULong OvvskServant::addVariable(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                                       OVVSKServer::TokenMode in3, const ASFTypes::UTF8String& in4,
                                       const ASFTypes::UTF8String& in5, CORBA::ULong in6,
                                       ASFTypes::UTF8String_out answer) {
  // The TokenMode in3 is recorded with ulong, like every enum argument in this servant. No
  // simulator function is passed, so a call that is not scripted gets the simulator's unsupported
  // reply.
  return answer_text(Call("addVariable")
                         .text("in1", in1)
                         .text("in2", in2)
                         .ulong("in3", in3)
                         .text("in4", in4)
                         .text("in5", in5)
                         .ulong("in6", in6),
                     answer);
}

CORBA::ULong OvvskServant::answerPrompts(const ASFTypes::UTF8String& token,
                                         const ASFTypes::UTF8String& docToken, OVVSKServer::TokenMode in3,
                                         const ASFTypes::UTF8String& in4, CORBA::Boolean in5,
                                         ASFTypes::UTF8String_out answer) {
  // The recorded names token and docToken match the parameter names, so a script or check that
  // looks at this call sees those keys rather than positional in-names.
  return answer_text(Call("answerPrompts")
                         .text("token", token)
                         .text("docToken", docToken)
                         .ulong("in3", in3)
                         .text("in4", in4)
                         .boolean("in5", in5),
                     answer, [&](report_sim::Server& sim) {
                       // The lambda captures the arguments by reference, which works because
                       // answer_text calls it before this method returns. The text arguments go
                       // through bytes, while in3 and in5 reach the simulator unchanged.
                       return sim.answerPrompts(bytes(token), bytes(docToken), in3, bytes(in4), in5);
                     });
}

CORBA::ULong OvvskServant::answerPromptsLov(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                                            OVVSKServer::TokenMode in3, const ASFTypes::UTF8String& in4,
                                            const ASFTypes::UTF8String& in5,
                                            ASFTypes::UTF8String_out answer) {
  // Five arguments are recorded and no simulator function is passed, so outside a script the reply
  // comes from unsupported.
  return answer_text(Call("answerPromptsLov")
                         .text("in1", in1)
                         .text("in2", in2)
                         .ulong("in3", in3)
                         .text("in4", in4)
                         .text("in5", in5),
                     answer);
}

CORBA::ULong OvvskServant::cancelRequest(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                                         OVVSKServer::CancelMode in3, ASFTypes::UTF8String_out answer) {
  // The CancelMode in3 is recorded as a ulong; only the Plan or the unsupported fallback answers.
  return answer_text(Call("cancelRequest").text("in1", in1).text("in2", in2).ulong("in3", in3), answer);
}

CORBA::ULong OvvskServant::changeUserSettings(const ASFTypes::UTF8String& in1,
                                              const ASFTypes::UTF8String& in2, OVVSKServer::TokenMode in3,
                                              const ASFTypes::UTF8String& in4,
                                              ASFTypes::UTF8String_out answer) {
  // The four arguments are recorded in order; the TokenMode sits third as a ulong.
  return answer_text(
      Call("changeUserSettings").text("in1", in1).text("in2", in2).ulong("in3", in3).text("in4", in4),
      answer);
}

CORBA::ULong OvvskServant::closeDocument(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                                         ASFTypes::UTF8String_out answer) {
  // Both text arguments reach the simulator as raw bytes, in the same order as they are recorded.
  return answer_text(Call("closeDocument").text("in1", in1).text("in2", in2), answer,
                     [&](report_sim::Server& sim) { return sim.closeDocument(bytes(in1), bytes(in2)); });
}

CORBA::ULong OvvskServant::closeInstance(const ASFTypes::UTF8String& in1, ASFTypes::UTF8String_out answer) {
  // With a single argument, the recorded call and the simulator call carry the same value.
  return answer_text(Call("closeInstance").text("in1", in1), answer,
                     [&](report_sim::Server& sim) { return sim.closeInstance(bytes(in1)); });
}

CORBA::ULong OvvskServant::createDocument(const ASFTypes::UTF8String& token, OVVSKServer::TokenMode in2,
                                          const ASFTypes::UTF8String& in3, const ASFTypes::UTF8String& in4,
                                          ASFTypes::UTF8String_out answer) {
  // in2 is recorded as a ulong but passed to the simulator as the original TokenMode, so the
  // recorded form and the simulated form differ only in type.
  return answer_text(
      Call("createDocument").text("token", token).ulong("in2", in2).text("in3", in3).text("in4", in4), answer,
      [&](report_sim::Server& sim) { return sim.createDocument(bytes(token), in2, bytes(in3), bytes(in4)); });
}

CORBA::ULong OvvskServant::executeDrillAction(const ASFTypes::UTF8String& in1,
                                              const ASFTypes::UTF8String& in2, OVVSKServer::TokenMode in3,
                                              const ASFTypes::UTF8String& in4,
                                              ASFTypes::UTF8String_out answer) {
  // executeDrillAction has no simulator model; its reply is scripted or comes from unsupported.
  return answer_text(
      Call("executeDrillAction").text("in1", in1).text("in2", in2).ulong("in3", in3).text("in4", in4),
      answer);
}

CORBA::ULong OvvskServant::getAvailableFunctions(const ASFTypes::UTF8String& in1,
                                                 ASFTypes::UTF8String_out answer) {
  // getAvailableFunctions has no simulator model either; one argument is recorded.
  return answer_text(Call("getAvailableFunctions").text("in1", in1), answer);
}

CORBA::ULong OvvskServant::getBlobs(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8StringSeq& in2,
                                    OVVSKServer::BlobSeq_out answer) {
  // texts records the whole in2 sequence as one argument. Because this goes through answer_blobs,
  // the result never comes from the simulator, even when one is configured.
  return answer_blobs(Call("getBlobs").text("in1", in1).texts("in2", in2), answer);
}

CORBA::ULong OvvskServant::getCategoriesAndDocuments(const ASFTypes::UTF8String& in1,
                                                     const ASFTypes::UTF8String& in2,
                                                     const ASFTypes::UTF8String& in3, CORBA::ULong in4,
                                                     CORBA::ULong in5, const ASFTypes::UTF8String& in6,
                                                     ASFTypes::UTF8String_out answer) {
  // The six arguments are recorded in declaration order, mixing text and ulong entries as the
  // signature does.
  return answer_text(Call("getCategoriesAndDocuments")
                         .text("in1", in1)
                         .text("in2", in2)
                         .text("in3", in3)
                         .ulong("in4", in4)
                         .ulong("in5", in5)
                         .text("in6", in6),
                     answer);
}

CORBA::ULong OvvskServant::getDataSourceList(const ASFTypes::UTF8String& in1,
                                             ASFTypes::UTF8String_out answer) {
  // getDataSourceList is answered by a script or by unsupported.
  return answer_text(Call("getDataSourceList").text("in1", in1), answer);
}

CORBA::ULong OvvskServant::getDocumentInfosMDP(const ASFTypes::UTF8String& token,
                                               const ASFTypes::UTF8String& docToken,
                                               const ASFTypes::UTF8String& in3,
                                               ASFTypes::UTF8String_out answer) {
  // Three text arguments are recorded and, when the simulator is used, passed on in the same
  // order.
  return answer_text(
      Call("getDocumentInfosMDP").text("token", token).text("docToken", docToken).text("in3", in3), answer,
      [&](report_sim::Server& sim) {
        // Each text argument is converted separately through bytes before the simulator sees it.
        return sim.getDocumentInfosMDP(bytes(token), bytes(docToken), bytes(in3));
      });
}

CORBA::ULong OvvskServant::getDPResults(const ASFTypes::UTF8String& token,
                                        const ASFTypes::UTF8String& docToken, const ASFTypes::UTF8String& in3,
                                        const ASFTypes::UTF8String& in4, OVVSKServer::DPOutputFormat in5,
                                        ASFTypes::UTF8String_out answer) {
  // The DPOutputFormat in5 is recorded as a ulong after the four text arguments.
  return answer_text(Call("getDPResults")
                         .text("token", token)
                         .text("docToken", docToken)
                         .text("in3", in3)
                         .text("in4", in4)
                         .ulong("in5", in5),
                     answer, [&](report_sim::Server& sim) {
                       // in5 reaches the simulator as the DPOutputFormat enum, not as the recorded
                       // ulong.
                       return sim.getDPResults(bytes(token), bytes(docToken), bytes(in3), bytes(in4), in5);
                     });
}

CORBA::ULong OvvskServant::getDrillBar(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                                       const ASFTypes::UTF8String& in3, ASFTypes::UTF8String_out answer) {
  // getDrillBar records three texts and has no simulator model.
  return answer_text(Call("getDrillBar").text("in1", in1).text("in2", in2).text("in3", in3), answer);
}

CORBA::ULong OvvskServant::getGroupsAndDomains(const ASFTypes::UTF8String& in1,
                                               ASFTypes::UTF8String_out answer) {
  // The simulator receives the single argument as bytes.
  return answer_text(Call("getGroupsAndDomains").text("in1", in1), answer,
                     [&](report_sim::Server& sim) { return sim.getGroupsAndDomains(bytes(in1)); });
}

CORBA::ULong OvvskServant::getMap(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                                  const ASFTypes::UTF8String& in3, CORBA::ULong in4, CORBA::ULong in5,
                                  ASFTypes::UTF8String_out answer) {
  // The two ULong arguments in4 and in5 are recorded as they are; no simulator model exists for
  // getMap.
  return answer_text(
      Call("getMap").text("in1", in1).text("in2", in2).text("in3", in3).ulong("in4", in4).ulong("in5", in5),
      answer);
}

CORBA::ULong OvvskServant::getPages(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                                    const ASFTypes::UTF8String& in3, const ASFTypes::UTF8String& in4,
                                    CORBA::Boolean in5, CORBA::Boolean in6, OVVSKServer::GetPagesMode in7,
                                    ASFTypes::UTF8String_out answer) {
  // Both Boolean flags are recorded with boolean, and the GetPagesMode in7 with ulong, keeping the
  // parameter order.
  return answer_text(Call("getPages")
                         .text("in1", in1)
                         .text("in2", in2)
                         .text("in3", in3)
                         .text("in4", in4)
                         .boolean("in5", in5)
                         .boolean("in6", in6)
                         .ulong("in7", in7),
                     answer);
}

CORBA::ULong OvvskServant::getPromptList(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                                         const ASFTypes::UTF8String& in3, ASFTypes::UTF8String_out answer) {
  // getPromptList is answered by a script or by unsupported.
  return answer_text(Call("getPromptList").text("in1", in1).text("in2", in2).text("in3", in3), answer);
}

CORBA::ULong OvvskServant::getRequestStatus(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                                            CORBA::ULong in3, ASFTypes::UTF8String_out answer) {
  // in3 is already a ULong and is recorded directly.
  return answer_text(Call("getRequestStatus").text("in1", in1).text("in2", in2).ulong("in3", in3), answer);
}

CORBA::ULong OvvskServant::getServerConfiguration(const ASFTypes::UTF8String& in1,
                                                  ASFTypes::UTF8String_out answer) {
  // One text argument is recorded; no simulator model exists for getServerConfiguration.
  return answer_text(Call("getServerConfiguration").text("in1", in1), answer);
}

CORBA::ULong OvvskServant::initInstance(const ASFTypes::UTF8String& userInfo,
                                        ASFTypes::UTF8String_out answer) {
  // The argument is recorded as userInfo and passed on as bytes when the simulator answers.
  return answer_text(Call("initInstance").text("userInfo", userInfo), answer,
                     [&](report_sim::Server& sim) { return sim.initInstance(bytes(userInfo)); });
}

CORBA::ULong OvvskServant::loadDocumentFromTemporaryMDP(
    const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2, const ASFTypes::UTF8String& in3,
    const ASFTypes::UTF8String& in4, OVVSKServer::TokenMode in5, const ASFTypes::UTF8String& in6,
    ASFTypes::UTF8String_out answer) {
  // Six arguments are recorded; the TokenMode comes fifth here, not third as in most operations.
  return answer_text(Call("loadDocumentFromTemporaryMDP")
                         .text("in1", in1)
                         .text("in2", in2)
                         .text("in3", in3)
                         .text("in4", in4)
                         .ulong("in5", in5)
                         .text("in6", in6),
                     answer);
}

CORBA::ULong OvvskServant::loadStateMDP(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                                        OVVSKServer::TokenMode in3, const ASFTypes::UTF8String& in4,
                                        ASFTypes::UTF8String_out answer) {
  // loadStateMDP records four arguments and has no simulator model.
  return answer_text(
      Call("loadStateMDP").text("in1", in1).text("in2", in2).ulong("in3", in3).text("in4", in4), answer);
}

CORBA::ULong OvvskServant::openDocumentMDP(const ASFTypes::UTF8String& token, OVVSKServer::TokenMode in2,
                                           const ASFTypes::UTF8String& in3, const ASFTypes::UTF8String& in4,
                                           ASFTypes::UTF8String_out answer) {
  // openDocumentMDP records the same arguments, in the same order, as createDocument.
  return answer_text(
      Call("openDocumentMDP").text("token", token).ulong("in2", in2).text("in3", in3).text("in4", in4),
      answer, [&](report_sim::Server& sim) {
        // in2 is passed to the simulator as the TokenMode enum; the text arguments go through
        // bytes.
        return sim.openDocumentMDP(bytes(token), in2, bytes(in3), bytes(in4));
      });
}

CORBA::ULong OvvskServant::ping(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                                const ASFTypes::UTF8String& in3, ASFTypes::UTF8String_out answer) {
  // Outside a script, ping takes the unsupported path described in answer_text.
  return answer_text(Call("ping").text("in1", in1).text("in2", in2).text("in3", in3), answer);
}

void OvvskServant::postMessage(const ASFTypes::UTF8String& in1, CORBA::ULong in2,
                               const ASFTypes::UTF8String& in3) {
  // postMessage returns nothing, so the Plan from enter is discarded: the call is recorded, but no
  // reply, scripted or simulated, is used.
  context_.enter(Call("postMessage").text("in1", in1).ulong("in2", in2).text("in3", in3));
}

CORBA::ULong OvvskServant::processDPCommands(const ASFTypes::UTF8String& token,
                                             const ASFTypes::UTF8String& docToken, OVVSKServer::TokenMode in3,
                                             const ASFTypes::UTF8String& in4, CORBA::Boolean in5,
                                             ASFTypes::UTF8String_out answer) {
  // The argument layout matches answerPrompts, so both calls are recorded with the same keys.
  return answer_text(Call("processDPCommands")
                         .text("token", token)
                         .text("docToken", docToken)
                         .ulong("in3", in3)
                         .text("in4", in4)
                         .boolean("in5", in5),
                     answer, [&](report_sim::Server& sim) {
                       // in3 and in5 reach the simulator unchanged, and the three text arguments
                       // as bytes.
                       return sim.processDPCommands(bytes(token), bytes(docToken), in3, bytes(in4), in5);
                     });
}

CORBA::ULong OvvskServant::removeVariable(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                                          OVVSKServer::TokenMode in3, const ASFTypes::UTF8String& in4,
                                          CORBA::Boolean in5, ASFTypes::UTF8String_out answer) {
  // removeVariable records five arguments and has no simulator model.
  return answer_text(Call("removeVariable")
                         .text("in1", in1)
                         .text("in2", in2)
                         .ulong("in3", in3)
                         .text("in4", in4)
                         .boolean("in5", in5),
                     answer);
}

CORBA::ULong OvvskServant::retrieveListOfValues(
    const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2, OVVSKServer::TokenMode in3,
    const ASFTypes::UTF8String& in4, const ASFTypes::UTF8String& in5, const ASFTypes::UTF8String& in6,
    const ASFTypes::UTF8String& in7, CORBA::ULong in8, const ASFTypes::UTF8String& in9, CORBA::Boolean in10,
    CORBA::ULong in11, CORBA::ULong in12, ASFTypes::UTF8String_out answer) {
  // All twelve arguments are recorded in declaration order; a script matching on position must
  // follow this sequence.
  return answer_text(Call("retrieveListOfValues")
                         .text("in1", in1)
                         .text("in2", in2)
                         .ulong("in3", in3)
                         .text("in4", in4)
                         .text("in5", in5)
                         .text("in6", in6)
                         .text("in7", in7)
                         .ulong("in8", in8)
                         .text("in9", in9)
                         .boolean("in10", in10)
                         .ulong("in11", in11)
                         .ulong("in12", in12),
                     answer);
}

CORBA::ULong OvvskServant::saveDocumentToCorporateMDP(
    const ASFTypes::UTF8String& token, const ASFTypes::UTF8String& docToken, OVVSKServer::TokenMode in3,
    OVVSKServer::SaveDocType in4, const ASFTypes::UTF8String& in5, const ASFTypes::UTF8String& in6,
    const ASFTypes::UTF8String& in7, const ASFTypes::UTF8String& in8, const ASFTypes::UTF8String& in9,
    CORBA::Boolean in10, ASFTypes::UTF8String_out answer) {
  // Both the TokenMode in3 and the SaveDocType in4 are recorded as ulong values.
  return answer_text(Call("saveDocumentToCorporateMDP")
                         .text("token", token)
                         .text("docToken", docToken)
                         .ulong("in3", in3)
                         .ulong("in4", in4)
                         .text("in5", in5)
                         .text("in6", in6)
                         .text("in7", in7)
                         .text("in8", in8)
                         .text("in9", in9)
                         .boolean("in10", in10),
                     answer, [&](report_sim::Server& sim) {
                       // The simulator receives in3 and in4 as their enum types, in10 as a
                       // Boolean, and the five remaining texts as bytes, in recorded order.
                       return sim.saveDocumentToCorporateMDP(bytes(token), bytes(docToken), in3, in4,
                                                             bytes(in5), bytes(in6), bytes(in7), bytes(in8),
                                                             bytes(in9), in10);
                     });
}

CORBA::ULong OvvskServant::saveDocumentToPersonalMDP(const ASFTypes::UTF8String& token,
                                                     const ASFTypes::UTF8String& docToken,
                                                     OVVSKServer::TokenMode in3, OVVSKServer::SaveDocType in4,
                                                     const ASFTypes::UTF8String& in5,
                                                     const ASFTypes::UTF8String& in6, CORBA::Boolean in7,
                                                     ASFTypes::UTF8String_out answer) {
  // The personal variant records seven arguments, ending with the Boolean in7.
  return answer_text(Call("saveDocumentToPersonalMDP")
                         .text("token", token)
                         .text("docToken", docToken)
                         .ulong("in3", in3)
                         .ulong("in4", in4)
                         .text("in5", in5)
                         .text("in6", in6)
                         .boolean("in7", in7),
                     answer, [&](report_sim::Server& sim) {
                       // The argument order passed to the simulator mirrors the recorded order
                       // exactly.
                       return sim.saveDocumentToPersonalMDP(bytes(token), bytes(docToken), in3, in4,
                                                            bytes(in5), bytes(in6), in7);
                     });
}

CORBA::ULong OvvskServant::saveDocumentToTemporaryMDP(
    const ASFTypes::UTF8String& token, const ASFTypes::UTF8String& docToken, const ASFTypes::UTF8String& in3,
    OVVSKServer::TokenMode in4, OVVSKServer::SaveDocType in5, const ASFTypes::UTF8String& in6,
    ASFTypes::UTF8String_out answer) {
  // Here in3 is text, and the TokenMode and SaveDocType follow as in4 and in5.
  return answer_text(Call("saveDocumentToTemporaryMDP")
                         .text("token", token)
                         .text("docToken", docToken)
                         .text("in3", in3)
                         .ulong("in4", in4)
                         .ulong("in5", in5)
                         .text("in6", in6),
                     answer, [&](report_sim::Server& sim) {
                       // in4 and in5 are passed to the simulator as enums, between the converted
                       // text arguments.
                       return sim.saveDocumentToTemporaryMDP(bytes(token), bytes(docToken), bytes(in3), in4,
                                                             in5, bytes(in6));
                     });
}

CORBA::ULong OvvskServant::sendDocumentMDP(const ASFTypes::UTF8String& token,
                                           const ASFTypes::UTF8String& docToken, OVVSKServer::TokenMode in3,
                                           OVVSKServer::SaveDocType in4, const ASFTypes::UTF8String& in5,
                                           const ASFTypes::UTF8String& in6, const ASFTypes::UTF8String& in7,
                                           CORBA::Boolean in8, ASFTypes::UTF8String_out answer) {
  // sendDocumentMDP records eight arguments, with the two enums third and fourth.
  return answer_text(Call("sendDocumentMDP")
                         .text("token", token)
                         .text("docToken", docToken)
                         .ulong("in3", in3)
                         .ulong("in4", in4)
                         .text("in5", in5)
                         .text("in6", in6)
                         .text("in7", in7)
                         .boolean("in8", in8),
                     answer, [&](report_sim::Server& sim) {
                       // Each of the five text arguments is converted through bytes; in8 reaches
                       // the simulator unchanged as a Boolean.
                       return sim.sendDocumentMDP(bytes(token), bytes(docToken), in3, in4, bytes(in5),
                                                  bytes(in6), bytes(in7), in8);
                     });
}

CORBA::ULong OvvskServant::sendMessage(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                                       OVVSKServer::TokenMode in3, CORBA::ULong in4,
                                       const ASFTypes::UTF8String& in5, CORBA::ULong in6,
                                       ASFTypes::UTF8String_out answer) {
  // sendMessage records a TokenMode and two ULongs as ulong values and has no simulator model.
  return answer_text(Call("sendMessage")
                         .text("in1", in1)
                         .text("in2", in2)
                         .ulong("in3", in3)
                         .ulong("in4", in4)
                         .text("in5", in5)
                         .ulong("in6", in6),
                     answer);
}

CORBA::ULong OvvskServant::setDocumentProperties(const ASFTypes::UTF8String& in1,
                                                 const ASFTypes::UTF8String& in2, OVVSKServer::TokenMode in3,
                                                 const ASFTypes::UTF8String& in4,
                                                 ASFTypes::UTF8String_out answer) {
  // setDocumentProperties records four arguments and falls back to unsupported when not scripted.
  return answer_text(
      Call("setDocumentProperties").text("in1", in1).text("in2", in2).ulong("in3", in3).text("in4", in4),
      answer);
}

CORBA::ULong OvvskServant::setReportDrillMode(const ASFTypes::UTF8String& in1,
                                              const ASFTypes::UTF8String& in2, OVVSKServer::TokenMode in3,
                                              const ASFTypes::UTF8String& in4, OVVSKServer::DrillMode in5,
                                              ASFTypes::UTF8String_out answer) {
  // The DrillMode in5 is recorded as a ulong after the fourth text argument.
  return answer_text(Call("setReportDrillMode")
                         .text("in1", in1)
                         .text("in2", in2)
                         .ulong("in3", in3)
                         .text("in4", in4)
                         .ulong("in5", in5),
                     answer);
}

CORBA::ULong OvvskServant::submitReport(const ASFTypes::UTF8String& token,
                                        const ASFTypes::UTF8String& docToken, OVVSKServer::TokenMode in3,
                                        const ASFTypes::UTF8String& in4, const ASFTypes::UTF8String& in5,
                                        const ASFTypes::UTF8String& in6, CORBA::Boolean in7,
                                        CORBA::Boolean in8, OVVSKServer::GetPagesMode in9,
                                        ASFTypes::UTF8String_out answer) {
  // The nine arguments are recorded in order: two booleans, then the GetPagesMode as a ulong.
  return answer_text(Call("submitReport")
                         .text("token", token)
                         .text("docToken", docToken)
                         .ulong("in3", in3)
                         .text("in4", in4)
                         .text("in5", in5)
                         .text("in6", in6)
                         .boolean("in7", in7)
                         .boolean("in8", in8)
                         .ulong("in9", in9),
                     answer, [&](report_sim::Server& sim) {
                       // The enums in3 and in9 and the flags in7 and in8 reach the simulator with
                       // their original types.
                       return sim.submitReport(bytes(token), bytes(docToken), in3, bytes(in4), bytes(in5),
                                               bytes(in6), in7, in8, in9);
                     });
}

CORBA::ULong OvvskServant::updateFormula(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                                         OVVSKServer::TokenMode in3, const ASFTypes::UTF8String& in4,
                                         const ASFTypes::UTF8String& in5, const ASFTypes::UTF8String& in6,
                                         CORBA::ULong in7, ASFTypes::UTF8String_out answer) {
  // updateFormula records seven arguments and has no simulator model.
  return answer_text(Call("updateFormula")
                         .text("in1", in1)
                         .text("in2", in2)
                         .ulong("in3", in3)
                         .text("in4", in4)
                         .text("in5", in5)
                         .text("in6", in6)
                         .ulong("in7", in7),
                     answer);
}

CORBA::ULong OvvskServant::validateFormula(const ASFTypes::UTF8String& in1, const ASFTypes::UTF8String& in2,
                                           OVVSKServer::TokenMode in3, const ASFTypes::UTF8String& in4,
                                           const ASFTypes::UTF8String& in5, CORBA::ULong in6,
                                           ASFTypes::UTF8String_out answer) {
  // validateFormula records the same first six arguments as updateFormula, under the same keys,
  // and is answered by a script or by unsupported.
  return answer_text(Call("validateFormula")
                         .text("in1", in1)
                         .text("in2", in2)
                         .ulong("in3", in3)
                         .text("in4", in4)
                         .text("in5", in5)
                         .ulong("in6", in6),
                     answer);
}

}  // namespace report_peer
