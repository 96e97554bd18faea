// The simulated report server in this process, recording what the data reads
// send it and the answers it gave, and letting a test change an operation's
// answer (its status and text) or make it throw, after the simulator has
// answered it. Texts are recorded in argument order, session key first;
// values (token modes, save types, enumerations, booleans) likewise.
#ifndef TESSARAN_TESTS_REPORT_RECORDING_LOCAL_SERVER_H
#define TESSARAN_TESTS_REPORT_RECORDING_LOCAL_SERVER_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "report_sim/local_server.h"

namespace data_reads_test {

using report_sim::Bytes;

// One call as the server saw it.
struct SeenCall {
  // The name that pass looks edits up by, so it must match the string given to edit() exactly.
  std::string operation;
  std::vector<std::string> texts;  // the text arguments, in order (session key first)
  std::vector<uint32_t> values;    // the enumeration and boolean arguments, in order
  // Holds the simulator's answer after any edit, which is the text the caller received. If the
  // edit throws, it holds whatever the edit had written to it before throwing.
  std::string answer;              // the answer text as sent back
};

// Every override calls LocalServer first, then hands the call, the answer pointer and the status
// to pass. One mutex guards both the edits and the recorded calls, so calls from several threads
// are recorded without tearing the vector.
class RecordingLocalServer : public report_sim::LocalServer {
 public:
  // Changes an answer: status and text may be rewritten, or the edit throws.
  using AnswerEdit = std::function<void(CORBA_ULong& status, std::string& answer)>;

  // The simulator is taken as a shared pointer, so a test can keep its own handle to the same
  // server the client talks to.
  explicit RecordingLocalServer(std::shared_ptr<report_sim::Server> simulator)
      : LocalServer(std::move(simulator)) {}

  // Replaces any earlier edit for the same operation. pass copies the edit at the start of each
  // call, so the change applies only to calls reaching pass afterwards. Setting an empty function
  // turns editing off, because pass skips an empty edit.
  void edit(const std::string& operation, AnswerEdit edit) {
    std::lock_guard<std::mutex> lock(mutex_);
    edits_[operation] = std::move(edit);
  }
  // Returns a copy taken under the lock, so a test can read it while other calls are still being
  // recorded.
  std::vector<SeenCall> calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  // Only the recorded calls are dropped; edits set earlier stay in force.
  void clearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
  }

  // The simulator's call is an argument of pass, so the simulator has answered before anything is
  // recorded or edited. The texts are the session key, in3 and in4. The token mode is the only
  // value.
  CORBA_ULong openDocumentMDP(const ASFTypes_UTF8String& token, OVVSKServer_TokenMode in2,
                              const ASFTypes_UTF8String& in3, const ASFTypes_UTF8String& in4,
                              ASFTypes_UTF8String*& answer) override {
    return pass({"openDocumentMDP", {Bytes(token), Bytes(in3), Bytes(in4)}, {in2}, {}}, answer,
                LocalServer::openDocumentMDP(token, in2, in3, in4, answer));
  }
  // docToken is the second text. The token mode and then the boolean are the values, in parameter
  // order.
  CORBA_ULong processDPCommands(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                                OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4, CORBA_Boolean in5,
                                ASFTypes_UTF8String*& answer) override {
    return pass({"processDPCommands", {Bytes(token), Bytes(docToken), Bytes(in4)}, {in3, in5}, {}}, answer,
                LocalServer::processDPCommands(token, docToken, in3, in4, in5, answer));
  }
  // The output format is the only value; the texts are the session key, docToken, in3 and in4.
  CORBA_ULong getDPResults(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                           const ASFTypes_UTF8String& in3, const ASFTypes_UTF8String& in4,
                           OVVSKServer_DPOutputFormat in5, ASFTypes_UTF8String*& answer) override {
    return pass({"getDPResults", {Bytes(token), Bytes(docToken), Bytes(in3), Bytes(in4)}, {in5}, {}}, answer,
                LocalServer::getDPResults(token, docToken, in3, in4, in5, answer));
  }
  // Four values in parameter order: the token mode, both booleans, then the pages mode.
  CORBA_ULong submitReport(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                           OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                           const ASFTypes_UTF8String& in5, const ASFTypes_UTF8String& in6, CORBA_Boolean in7,
                           CORBA_Boolean in8, OVVSKServer_GetPagesMode in9,
                           ASFTypes_UTF8String*& answer) override {
    return pass({"submitReport",
                 {Bytes(token), Bytes(docToken), Bytes(in4), Bytes(in5), Bytes(in6)},
                 {in3, in7, in8, in9},
                 {}},
                answer,
                LocalServer::submitReport(token, docToken, in3, in4, in5, in6, in7, in8, in9, answer));
  }

  // The document-building, saving and sending operations.
  CORBA_ULong createDocument(const ASFTypes_UTF8String& token, OVVSKServer_TokenMode in2,
                             const ASFTypes_UTF8String& in3, const ASFTypes_UTF8String& in4,
                             ASFTypes_UTF8String*& answer) override {
    return pass({"createDocument", {Bytes(token), Bytes(in3), Bytes(in4)}, {in2}, {}}, answer,
                LocalServer::createDocument(token, in2, in3, in4, answer));
  }
  // This operation has no enumeration or boolean argument, so values stays empty.
  CORBA_ULong getDocumentInfosMDP(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                                  const ASFTypes_UTF8String& in3, ASFTypes_UTF8String*& answer) override {
    return pass({"getDocumentInfosMDP", {Bytes(token), Bytes(docToken), Bytes(in3)}, {}, {}}, answer,
                LocalServer::getDocumentInfosMDP(token, docToken, in3, answer));
  }
  // in1 is the only text, so texts has one entry and values none.
  CORBA_ULong getGroupsAndDomains(const ASFTypes_UTF8String& in1, ASFTypes_UTF8String*& answer) override {
    return pass({"getGroupsAndDomains", {Bytes(in1)}, {}, {}}, answer, LocalServer::getGroupsAndDomains(in1, answer));
  }
  CORBA_ULong answerPrompts(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                            OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4, CORBA_Boolean in5,
                            ASFTypes_UTF8String*& answer) override {
    return pass({"answerPrompts", {Bytes(token), Bytes(docToken), Bytes(in4)}, {in3, in5}, {}}, answer,
                LocalServer::answerPrompts(token, docToken, in3, in4, in5, answer));
  }
  // in6 follows in3 among the texts even though two enumerations lie between them in the
  // signature; the values are the token mode then the save type.
  CORBA_ULong saveDocumentToTemporaryMDP(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                                         const ASFTypes_UTF8String& in3, OVVSKServer_TokenMode in4,
                                         OVVSKServer_SaveDocType in5, const ASFTypes_UTF8String& in6,
                                         ASFTypes_UTF8String*& answer) override {
    return pass({"saveDocumentToTemporaryMDP", {Bytes(token), Bytes(docToken), Bytes(in3), Bytes(in6)}, {in4, in5}, {}},
                answer, LocalServer::saveDocumentToTemporaryMDP(token, docToken, in3, in4, in5, in6, answer));
  }
  CORBA_ULong saveDocumentToPersonalMDP(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                                        OVVSKServer_TokenMode in3, OVVSKServer_SaveDocType in4,
                                        const ASFTypes_UTF8String& in5, const ASFTypes_UTF8String& in6,
                                        CORBA_Boolean in7, ASFTypes_UTF8String*& answer) override {
    // The texts skip over the three values, which are the token mode, the save type and the
    // boolean.
    return pass({"saveDocumentToPersonalMDP", {Bytes(token), Bytes(docToken), Bytes(in5), Bytes(in6)}, {in3, in4, in7}, {}},
                answer, LocalServer::saveDocumentToPersonalMDP(token, docToken, in3, in4, in5, in6, in7, answer));
  }
  CORBA_ULong saveDocumentToCorporateMDP(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                                         OVVSKServer_TokenMode in3, OVVSKServer_SaveDocType in4,
                                         const ASFTypes_UTF8String& in5, const ASFTypes_UTF8String& in6,
                                         const ASFTypes_UTF8String& in7, const ASFTypes_UTF8String& in8,
                                         const ASFTypes_UTF8String& in9, CORBA_Boolean in10,
                                         ASFTypes_UTF8String*& answer) override {
    // Seven texts and three values, each group kept in signature order.
    return pass({"saveDocumentToCorporateMDP",
                 {Bytes(token), Bytes(docToken), Bytes(in5), Bytes(in6), Bytes(in7), Bytes(in8), Bytes(in9)},
                 {in3, in4, in10},
                 {}},
                answer,
                LocalServer::saveDocumentToCorporateMDP(token, docToken, in3, in4, in5, in6, in7, in8, in9, in10,
                                                        answer));
  }
  CORBA_ULong sendDocumentMDP(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                              OVVSKServer_TokenMode in3, OVVSKServer_SaveDocType in4, const ASFTypes_UTF8String& in5,
                              const ASFTypes_UTF8String& in6, const ASFTypes_UTF8String& in7, CORBA_Boolean in8,
                              ASFTypes_UTF8String*& answer) override {
    return pass({"sendDocumentMDP", {Bytes(token), Bytes(docToken), Bytes(in5), Bytes(in6), Bytes(in7)}, {in3, in4, in8}, {}},
                answer, LocalServer::sendDocumentMDP(token, docToken, in3, in4, in5, in6, in7, in8, answer));
  }

 private:
  // Applies the operation's edit to the simulator's answer, records the call
  // with the answer sent, and gives the status.
  CORBA_ULong pass(SeenCall call, ASFTypes_UTF8String*& answer, CORBA_ULong status) {
    // Takes ownership of the simulator's answer, so it is freed when pass returns on either path.
    // Clearing answer means a caller that sees an exception never holds that freed object.
    std::unique_ptr<ASFTypes_UTF8String> simulated(answer);
    answer = nullptr;
    // The edit works on this copied text, never on the simulator's object.
    call.answer = Bytes(*simulated);
    AnswerEdit edit;
    {
      // The edit is copied out and run after the lock is released. std::mutex is not recursive, so
      // an edit that called edit(), calls() or clearCalls() would otherwise deadlock.
      std::lock_guard<std::mutex> lock(mutex_);
      const auto found = edits_.find(call.operation);
      if (found != edits_.end()) edit = found->second;
    }
    // Captures call by reference, so the recorded answer is the text as the edit left it.
    const auto record = [&] {
      std::lock_guard<std::mutex> lock(mutex_);
      calls_.push_back(call);
    };
    if (edit) {
      // A throwing edit still has its call recorded, and the exception is rethrown. answer then
      // stays null and no status is returned.
      try {
        edit(status, call.answer);
      } catch (...) {
        record();
        throw;
      }
    }
    // Recorded before returning, so a caller that reads calls() after this call returns sees it.
    record();
    // A fresh answer object is built from the possibly edited text. With no edit, it carries the
    // simulator's text unchanged.
    answer = report_sim::NewAnswer(call.answer);
    return status;
  }

  // mutable so that the const calls() can lock it.
  mutable std::mutex mutex_;
  // At most one edit per operation name.
  std::map<std::string, AnswerEdit> edits_;
  // Kept in the order the calls reached record inside pass.
  std::vector<SeenCall> calls_;
};

}  // namespace data_reads_test

#endif  // TESSARAN_TESTS_REPORT_RECORDING_LOCAL_SERVER_H
