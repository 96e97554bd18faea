// The simulated report server in this process, as an object of the report
// server's client class: what the omniORB peer serves over IIOP, without a
// wire, for fast tests and the demo host.
//
// LocalServer derives the generated client class OVVSKServer_OVVSK and
// forwards each operation report_sim::Server answers (the document, query,
// report, prompt, save and instance operations) to it, converting only the
// arguments (octet sequences to byte strings, enumerations to integers) and
// the answer (a new octet sequence the caller frees, also after a failure
// status). Every other operation of the interface is not overridden and
// fails as on a reference without a server (CORBA_NO_IMPLEMENT). Counted like
// any ORB object; safe for concurrent calls, as the simulator is. Its
// operations are virtual, so a test can derive from it to record calls or
// replace an answer.
//
// LocalServerInstallation makes OVVelisca::GetServer find such a server:
// while it lives, the client framework's service manager answers every
// lookup of the "OVVSK" service, whatever server the logon token names, with
// a managed service lending this object, and the report client wraps that in
// its retry proxy as usual.
//
//   OBObjVar<report_sim::LocalServer> server = report_sim::LocalServer::FromDocuments(dir);
//   report_sim::LocalServerInstallation installed(server.in());
//   OVVelisca client("any-server@token");  // then InitInstance, reads, ...
#ifndef REPORT_SIM_LOCAL_SERVER_H
#define REPORT_SIM_LOCAL_SERVER_H

#include <memory>
#include <string>

#include "OVVSKServer/ovvsk.h"
#include "quastelw/refcount.h"
#include "rendohelper/rendohelper.h"
#include "report_sim/server.h"

namespace report_sim {

// The bytes of a text argument of the report server's operations.
std::string Bytes(const ASFTypes_UTF8String& text);
// `text` as an operation's out answer: a new sequence the caller frees.
ASFTypes_UTF8String* NewAnswer(const std::string& text);

// A managed service that always lends one in-process server object (counted
// while the service lives): it never fails, so it never moves to another
// server. What an in-process server is reached through behind the report
// client's retry proxy.
class LocalService : public RENDO_NS::ManagedService {
 public:
  explicit LocalService(OVVSKServer_OVVSK* server);
  ~LocalService() override;
  LocalService(const LocalService&) = delete;
  LocalService& operator=(const LocalService&) = delete;

  bool checkState() override { return true; }
  CORBA_Object* getStub() override { return server_; }
  void reValidate() override { state = ACTIVE; }

 private:
  OVVSKServer_OVVSK* const server_;
};

class LocalServer : public OVVSKServer_OVVSK {
 public:
  // Serves `simulator`, which the caller may keep to look at saves and counts.
  explicit LocalServer(std::shared_ptr<Server> simulator);
  // A new server over the store files of `directory` (documents/README.md);
  // throws StoreError naming the file for a store that does not load.
  static OBObjVar<LocalServer> FromDocuments(const std::string& directory,
                                             ServerOptions options = ServerOptions());

  Server& simulator() const noexcept { return *simulator_; }

  CORBA_ULong answerPrompts(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                            OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4, CORBA_Boolean in5,
                            ASFTypes_UTF8String*& answer) override;
  CORBA_ULong closeDocument(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                            ASFTypes_UTF8String*& answer) override;
  CORBA_ULong closeInstance(const ASFTypes_UTF8String& in1, ASFTypes_UTF8String*& answer) override;
  CORBA_ULong createDocument(const ASFTypes_UTF8String& token, OVVSKServer_TokenMode in2,
                             const ASFTypes_UTF8String& in3, const ASFTypes_UTF8String& in4,
                             ASFTypes_UTF8String*& answer) override;
  CORBA_ULong getDocumentInfosMDP(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                                  const ASFTypes_UTF8String& in3, ASFTypes_UTF8String*& answer) override;
  CORBA_ULong getDPResults(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                           const ASFTypes_UTF8String& in3, const ASFTypes_UTF8String& in4,
                           OVVSKServer_DPOutputFormat in5, ASFTypes_UTF8String*& answer) override;
  CORBA_ULong getGroupsAndDomains(const ASFTypes_UTF8String& in1, ASFTypes_UTF8String*& answer) override;
  CORBA_ULong initInstance(const ASFTypes_UTF8String& userInfo, ASFTypes_UTF8String*& answer) override;
  CORBA_ULong openDocumentMDP(const ASFTypes_UTF8String& token, OVVSKServer_TokenMode in2,
                              const ASFTypes_UTF8String& in3, const ASFTypes_UTF8String& in4,
                              ASFTypes_UTF8String*& answer) override;
  CORBA_ULong processDPCommands(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                                OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4, CORBA_Boolean in5,
                                ASFTypes_UTF8String*& answer) override;
  CORBA_ULong saveDocumentToCorporateMDP(const ASFTypes_UTF8String& token,
                                         const ASFTypes_UTF8String& docToken, OVVSKServer_TokenMode in3,
                                         OVVSKServer_SaveDocType in4, const ASFTypes_UTF8String& in5,
                                         const ASFTypes_UTF8String& in6, const ASFTypes_UTF8String& in7,
                                         const ASFTypes_UTF8String& in8, const ASFTypes_UTF8String& in9,
                                         CORBA_Boolean in10, ASFTypes_UTF8String*& answer) override;
  CORBA_ULong saveDocumentToPersonalMDP(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                                        OVVSKServer_TokenMode in3, OVVSKServer_SaveDocType in4,
                                        const ASFTypes_UTF8String& in5, const ASFTypes_UTF8String& in6,
                                        CORBA_Boolean in7, ASFTypes_UTF8String*& answer) override;
  CORBA_ULong saveDocumentToTemporaryMDP(const ASFTypes_UTF8String& token,
                                         const ASFTypes_UTF8String& docToken, const ASFTypes_UTF8String& in3,
                                         OVVSKServer_TokenMode in4, OVVSKServer_SaveDocType in5,
                                         const ASFTypes_UTF8String& in6,
                                         ASFTypes_UTF8String*& answer) override;
  CORBA_ULong sendDocumentMDP(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                              OVVSKServer_TokenMode in3, OVVSKServer_SaveDocType in4,
                              const ASFTypes_UTF8String& in5, const ASFTypes_UTF8String& in6,
                              const ASFTypes_UTF8String& in7, CORBA_Boolean in8,
                              ASFTypes_UTF8String*& answer) override;
  CORBA_ULong submitReport(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                           OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                           const ASFTypes_UTF8String& in5, const ASFTypes_UTF8String& in6, CORBA_Boolean in7,
                           CORBA_Boolean in8, OVVSKServer_GetPagesMode in9,
                           ASFTypes_UTF8String*& answer) override;

 private:
  const std::shared_ptr<Server> simulator_;
};

// Installs, for its own life, a service manager that lends `server` as the
// "OVVSK" service, and puts the previous manager back when destroyed. Make
// it before the clients that should reach `server` look their server up (a
// client keeps the proxy it found). One at a time per process.
class LocalServerInstallation {
 public:
  explicit LocalServerInstallation(OVVSKServer_OVVSK* server);
  ~LocalServerInstallation();
  LocalServerInstallation(const LocalServerInstallation&) = delete;
  LocalServerInstallation& operator=(const LocalServerInstallation&) = delete;

 private:
  QUASTEL_NS::CSmartRefCountPtr<RENDO_NS::IServiceMgr> previous_;
};

}  // namespace report_sim

#endif  // REPORT_SIM_LOCAL_SERVER_H
