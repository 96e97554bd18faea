#include "report_sim/local_server.h"

#include <cstring>
#include <memory>
#include <utility>

#include "report_sim/document_store.h"

namespace report_sim {

namespace {

using QUASTEL_NS::CSmartRefCountPtr;
using QUASTEL_NS::SWCharString;

// The simulator's reply as the operation gives it: the status, and the
// answer in a new sequence that the caller frees.
CORBA_ULong Answer(const Reply& reply, ASFTypes_UTF8String*& answer) {
  answer = NewAnswer(reply.answer);
  return reply.status;
}

// Answers each lookup of the "OVVSK" service with a new service lending the
// one server (the framework makes one service per lookup too); any other
// service is not found.
class LocalServiceMgr : public RENDO_NS::IServiceMgr {
 public:
  explicit LocalServiceMgr(OVVSKServer_OVVSK* server) : server_(server) { OBDuplicate(server_); }
  ~LocalServiceMgr() override { OBRelease(server_); }
  LocalServiceMgr(const LocalServiceMgr&) = delete;
  LocalServiceMgr& operator=(const LocalServiceMgr&) = delete;

  void lookup(CSmartRefCountPtr<RENDO_NS::IManagedService>& service, int32_t, const SWCharString& serviceName,
              const CSmartRefCountPtr<RENDO_NS::ServerSpec>&, const SWCharString&, const SWCharString&,
              RENDO_NS::IManagedService::IHelperFactory*) override {
    service.reset();
    if (serviceName.str() == u"OVVSK") service.attach(new LocalService(server_));
  }

 private:
  OVVSKServer_OVVSK* const server_;
};

}  // namespace

std::string Bytes(const ASFTypes_UTF8String& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.length());
}

ASFTypes_UTF8String* NewAnswer(const std::string& text) {
  const CORBA_ULong length = static_cast<CORBA_ULong>(text.size());
  auto sequence = std::make_unique<ASFTypes_UTF8String>(length);
  sequence->length(length);
  if (length != 0) std::memcpy(sequence->data(), text.data(), length);
  return sequence.release();
}

LocalService::LocalService(OVVSKServer_OVVSK* server) : ManagedService(u"OVVSK", {}, {}), server_(server) {
  OBDuplicate(server_);
  state = ACTIVE;
}

LocalService::~LocalService() { OBRelease(server_); }

LocalServer::LocalServer(std::shared_ptr<Server> simulator) : simulator_(std::move(simulator)) {}

OBObjVar<LocalServer> LocalServer::FromDocuments(const std::string& directory, ServerOptions options) {
  auto store = std::make_shared<const DocumentStore>(DocumentStore::load_directory(directory));
  return OBObjVar<LocalServer>(new LocalServer(std::make_shared<Server>(std::move(store), options)));
}

CORBA_ULong LocalServer::answerPrompts(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                                       OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                       CORBA_Boolean in5, ASFTypes_UTF8String*& answer) {
  return Answer(simulator_->answerPrompts(Bytes(token), Bytes(docToken), in3, Bytes(in4), in5), answer);
}

CORBA_ULong LocalServer::closeDocument(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                       ASFTypes_UTF8String*& answer) {
  return Answer(simulator_->closeDocument(Bytes(in1), Bytes(in2)), answer);
}

CORBA_ULong LocalServer::closeInstance(const ASFTypes_UTF8String& in1, ASFTypes_UTF8String*& answer) {
  return Answer(simulator_->closeInstance(Bytes(in1)), answer);
}

CORBA_ULong LocalServer::createDocument(const ASFTypes_UTF8String& token, OVVSKServer_TokenMode in2,
                                        const ASFTypes_UTF8String& in3, const ASFTypes_UTF8String& in4,
                                        ASFTypes_UTF8String*& answer) {
  return Answer(simulator_->createDocument(Bytes(token), in2, Bytes(in3), Bytes(in4)), answer);
}

CORBA_ULong LocalServer::getDocumentInfosMDP(const ASFTypes_UTF8String& token,
                                             const ASFTypes_UTF8String& docToken,
                                             const ASFTypes_UTF8String& in3, ASFTypes_UTF8String*& answer) {
  return Answer(simulator_->getDocumentInfosMDP(Bytes(token), Bytes(docToken), Bytes(in3)), answer);
}

CORBA_ULong LocalServer::getDPResults(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                                      const ASFTypes_UTF8String& in3, const ASFTypes_UTF8String& in4,
                                      OVVSKServer_DPOutputFormat in5, ASFTypes_UTF8String*& answer) {
  return Answer(simulator_->getDPResults(Bytes(token), Bytes(docToken), Bytes(in3), Bytes(in4), in5), answer);
}

CORBA_ULong LocalServer::getGroupsAndDomains(const ASFTypes_UTF8String& in1, ASFTypes_UTF8String*& answer) {
  return Answer(simulator_->getGroupsAndDomains(Bytes(in1)), answer);
}

CORBA_ULong LocalServer::initInstance(const ASFTypes_UTF8String& userInfo, ASFTypes_UTF8String*& answer) {
  return Answer(simulator_->initInstance(Bytes(userInfo)), answer);
}

CORBA_ULong LocalServer::openDocumentMDP(const ASFTypes_UTF8String& token, OVVSKServer_TokenMode in2,
                                         const ASFTypes_UTF8String& in3, const ASFTypes_UTF8String& in4,
                                         ASFTypes_UTF8String*& answer) {
  return Answer(simulator_->openDocumentMDP(Bytes(token), in2, Bytes(in3), Bytes(in4)), answer);
}

CORBA_ULong LocalServer::processDPCommands(const ASFTypes_UTF8String& token,
                                           const ASFTypes_UTF8String& docToken, OVVSKServer_TokenMode in3,
                                           const ASFTypes_UTF8String& in4, CORBA_Boolean in5,
                                           ASFTypes_UTF8String*& answer) {
  return Answer(simulator_->processDPCommands(Bytes(token), Bytes(docToken), in3, Bytes(in4), in5), answer);
}

CORBA_ULong LocalServer::saveDocumentToCorporateMDP(
    const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken, OVVSKServer_TokenMode in3,
    OVVSKServer_SaveDocType in4, const ASFTypes_UTF8String& in5, const ASFTypes_UTF8String& in6,
    const ASFTypes_UTF8String& in7, const ASFTypes_UTF8String& in8, const ASFTypes_UTF8String& in9,
    CORBA_Boolean in10, ASFTypes_UTF8String*& answer) {
  return Answer(simulator_->saveDocumentToCorporateMDP(Bytes(token), Bytes(docToken), in3, in4, Bytes(in5),
                                                       Bytes(in6), Bytes(in7), Bytes(in8), Bytes(in9), in10),
                answer);
}

CORBA_ULong LocalServer::saveDocumentToPersonalMDP(const ASFTypes_UTF8String& token,
                                                   const ASFTypes_UTF8String& docToken,
                                                   OVVSKServer_TokenMode in3, OVVSKServer_SaveDocType in4,
                                                   const ASFTypes_UTF8String& in5,
                                                   const ASFTypes_UTF8String& in6, CORBA_Boolean in7,
                                                   ASFTypes_UTF8String*& answer) {
  return Answer(simulator_->saveDocumentToPersonalMDP(Bytes(token), Bytes(docToken), in3, in4, Bytes(in5),
                                                      Bytes(in6), in7),
                answer);
}

CORBA_ULong LocalServer::saveDocumentToTemporaryMDP(const ASFTypes_UTF8String& token,
                                                    const ASFTypes_UTF8String& docToken,
                                                    const ASFTypes_UTF8String& in3, OVVSKServer_TokenMode in4,
                                                    OVVSKServer_SaveDocType in5,
                                                    const ASFTypes_UTF8String& in6,
                                                    ASFTypes_UTF8String*& answer) {
  return Answer(
      simulator_->saveDocumentToTemporaryMDP(Bytes(token), Bytes(docToken), Bytes(in3), in4, in5, Bytes(in6)),
      answer);
}

CORBA_ULong LocalServer::sendDocumentMDP(const ASFTypes_UTF8String& token,
                                         const ASFTypes_UTF8String& docToken, OVVSKServer_TokenMode in3,
                                         OVVSKServer_SaveDocType in4, const ASFTypes_UTF8String& in5,
                                         const ASFTypes_UTF8String& in6, const ASFTypes_UTF8String& in7,
                                         CORBA_Boolean in8, ASFTypes_UTF8String*& answer) {
  return Answer(simulator_->sendDocumentMDP(Bytes(token), Bytes(docToken), in3, in4, Bytes(in5), Bytes(in6),
                                            Bytes(in7), in8),
                answer);
}

CORBA_ULong LocalServer::submitReport(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                                      OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                      const ASFTypes_UTF8String& in5, const ASFTypes_UTF8String& in6,
                                      CORBA_Boolean in7, CORBA_Boolean in8, OVVSKServer_GetPagesMode in9,
                                      ASFTypes_UTF8String*& answer) {
  return Answer(simulator_->submitReport(Bytes(token), Bytes(docToken), in3, Bytes(in4), Bytes(in5),
                                         Bytes(in6), in7, in8, in9),
                answer);
}

LocalServerInstallation::LocalServerInstallation(OVVSKServer_OVVSK* server) {
  CSmartRefCountPtr<RENDO_NS::IServiceMgr> manager;
  manager.attach(new LocalServiceMgr(server));
  previous_ = RENDO_NS::ServiceMgrFactory::setServiceMgr(manager);
}

LocalServerInstallation::~LocalServerInstallation() { RENDO_NS::ServiceMgrFactory::setServiceMgr(previous_); }

}  // namespace report_sim
