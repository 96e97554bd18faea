// OVVSKServer_OVVSKProxy: the object through which the library makes every
// report-server call.
//
// It is a local object of the report server's interface, so the report client
// holds it exactly like a server reference. Instead of a server reference of
// its own it holds a managed service of the client framework, and each
// operation runs the same call on the service's current stub under the
// service's session lock:
//   1. pulse() once; the attempt counter starts at 0.
//   2. An attempt: a reference to the service and its session lock are taken
//      (released lock first, reference second, however the attempt ends).
//      When checkState() is false the attempt ends at once; otherwise the
//      test exceptions are triggered (TESTS_ENABLED), and the call runs on the
//      lent stub and its result is returned.
//   3. A CORBA system exception of the attempt: a recoverable one is traced
//      ("recoverable exception:%1") and marks the service FAILED; any other is
//      traced ("Irrecovrable exception:%1") and ends the call with code 17.
//      Other exceptions leave the call unchanged, without revalidation.
//   4. reValidate() (no lock held, no attempt reference); while the retry
//      test passes, whatever it throws is swallowed and the next attempt
//      follows. Otherwise the call gives up with code 16 for a throw, or with
//      code 16 (service DEAD or SUSPENDED) or 15 after a normal return.
// The retry test: state is not DEAD, state is not SUSPENDED, and the counter
// (incremented whenever this last part is evaluated) was below
// INVOKE_LOOP_INSANITY. So a call makes at most INVOKE_LOOP_INSANITY + 1
// attempts and revalidates exactly once before each retry.
//
// The stub writes an operation's out answer only when it returns normally,
// so a failed attempt leaves the caller's pointer untouched.
//
// The last reconnection failure's text (m_lastError) survives from one call
// to the next and is a parameter of the later "dead" exceptions; it is read
// and replaced whole under its own small lock, so failing calls on several
// threads never write it at once.
//
// A proxy made without a managed service reports the assertion and fails
// every operation with code 16 (as a dead service) instead of calling
// through nothing; a stub that is missing or not of the report server's
// interface is reported and then treated as a recoverable failure of the
// attempt (CORBA_TRANSIENT, completed NO), so the service is revalidated.
#ifndef TESSARAN_LQCORBAGEN_OVVSKSERVER_PROXY_H
#define TESSARAN_LQCORBAGEN_OVVSKSERVER_PROXY_H

#include <cstdint>
#include <mutex>
#include <utility>

#include "OVVSKServer/ovvsk.h"
#include "quastelw/refcount.h"
#include "quastelw/swcharstring.h"
#include "rendohelper/managed_service.h"

class OVVSKServer_OVVSKProxy : public OVVSKServer_OVVSK {
 public:
  // Keeps its own reference to `managedSvc` when that is a ManagedService;
  // otherwise reports the assertion and holds no service.
  explicit OVVSKServer_OVVSKProxy(const QUASTEL_NS::CSmartRefCountPtr<RENDO_NS::IManagedService>& managedSvc);
  ~OVVSKServer_OVVSKProxy() override;
  OVVSKServer_OVVSKProxy(const OVVSKServer_OVVSKProxy&) = delete;
  OVVSKServer_OVVSKProxy& operator=(const OVVSKServer_OVVSKProxy&) = delete;

  // Whether the proxy holds a managed service (false only after a failed
  // construction).
  bool hasManagedService() const noexcept { return static_cast<bool>(m_managedSvc); }
  // The text of the last reconnection failure on this proxy; empty while none failed.
  QUASTEL_NS::SWCharString lastError() const;

  // The operations of the report server's interface, in its slot order.
  CORBA_ULong addVariable(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                          OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                          const ASFTypes_UTF8String& in5, CORBA_ULong in6,
                          ASFTypes_UTF8String*& answer) override;
  CORBA_ULong answerPrompts(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                            OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4, CORBA_Boolean in5,
                            ASFTypes_UTF8String*& answer) override;
  CORBA_ULong answerPromptsLov(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                               OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                               const ASFTypes_UTF8String& in5, ASFTypes_UTF8String*& answer) override;
  CORBA_ULong cancelRequest(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                            OVVSKServer_CancelMode in3, ASFTypes_UTF8String*& answer) override;
  CORBA_ULong changeUserSettings(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                 OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                 ASFTypes_UTF8String*& answer) override;
  CORBA_ULong closeDocument(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                            ASFTypes_UTF8String*& answer) override;
  CORBA_ULong closeInstance(const ASFTypes_UTF8String& in1, ASFTypes_UTF8String*& answer) override;
  CORBA_ULong createDocument(const ASFTypes_UTF8String& token, OVVSKServer_TokenMode in2,
                             const ASFTypes_UTF8String& in3, const ASFTypes_UTF8String& in4,
                             ASFTypes_UTF8String*& answer) override;
  CORBA_ULong executeDrillAction(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                 OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                 ASFTypes_UTF8String*& answer) override;
  CORBA_ULong getAvailableFunctions(const ASFTypes_UTF8String& in1, ASFTypes_UTF8String*& answer) override;
  CORBA_ULong getBlobs(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8StringSeq& in2,
                       OVVSKServer_BlobSeq*& answer) override;
  CORBA_ULong getCategoriesAndDocuments(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                        const ASFTypes_UTF8String& in3, CORBA_ULong in4, CORBA_ULong in5,
                                        const ASFTypes_UTF8String& in6,
                                        ASFTypes_UTF8String*& answer) override;
  CORBA_ULong getDataSourceList(const ASFTypes_UTF8String& in1, ASFTypes_UTF8String*& answer) override;
  CORBA_ULong getDocumentInfosMDP(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                                  const ASFTypes_UTF8String& in3, ASFTypes_UTF8String*& answer) override;
  CORBA_ULong getDPResults(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                           const ASFTypes_UTF8String& in3, const ASFTypes_UTF8String& in4,
                           OVVSKServer_DPOutputFormat in5, ASFTypes_UTF8String*& answer) override;
  CORBA_ULong getDrillBar(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                          const ASFTypes_UTF8String& in3, ASFTypes_UTF8String*& answer) override;
  CORBA_ULong getGroupsAndDomains(const ASFTypes_UTF8String& in1, ASFTypes_UTF8String*& answer) override;
  CORBA_ULong getMap(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                     const ASFTypes_UTF8String& in3, CORBA_ULong in4, CORBA_ULong in5,
                     ASFTypes_UTF8String*& answer) override;
  CORBA_ULong getPages(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                       const ASFTypes_UTF8String& in3, const ASFTypes_UTF8String& in4, CORBA_Boolean in5,
                       CORBA_Boolean in6, OVVSKServer_GetPagesMode in7,
                       ASFTypes_UTF8String*& answer) override;
  CORBA_ULong getPromptList(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                            const ASFTypes_UTF8String& in3, ASFTypes_UTF8String*& answer) override;
  CORBA_ULong getRequestStatus(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                               CORBA_ULong in3, ASFTypes_UTF8String*& answer) override;
  CORBA_ULong getServerConfiguration(const ASFTypes_UTF8String& in1, ASFTypes_UTF8String*& answer) override;
  CORBA_ULong initInstance(const ASFTypes_UTF8String& userInfo, ASFTypes_UTF8String*& answer) override;
  CORBA_ULong loadDocumentFromTemporaryMDP(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                           const ASFTypes_UTF8String& in3, const ASFTypes_UTF8String& in4,
                                           OVVSKServer_TokenMode in5, const ASFTypes_UTF8String& in6,
                                           ASFTypes_UTF8String*& answer) override;
  CORBA_ULong loadStateMDP(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                           OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                           ASFTypes_UTF8String*& answer) override;
  CORBA_ULong openDocumentMDP(const ASFTypes_UTF8String& token, OVVSKServer_TokenMode in2,
                              const ASFTypes_UTF8String& in3, const ASFTypes_UTF8String& in4,
                              ASFTypes_UTF8String*& answer) override;
  CORBA_ULong ping(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                   const ASFTypes_UTF8String& in3, ASFTypes_UTF8String*& answer) override;
  void postMessage(const ASFTypes_UTF8String& in1, CORBA_ULong in2, const ASFTypes_UTF8String& in3) override;
  CORBA_ULong processDPCommands(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                                OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4, CORBA_Boolean in5,
                                ASFTypes_UTF8String*& answer) override;
  CORBA_ULong removeVariable(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                             OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4, CORBA_Boolean in5,
                             ASFTypes_UTF8String*& answer) override;
  CORBA_ULong retrieveListOfValues(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                   OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                   const ASFTypes_UTF8String& in5, const ASFTypes_UTF8String& in6,
                                   const ASFTypes_UTF8String& in7, CORBA_ULong in8,
                                   const ASFTypes_UTF8String& in9, CORBA_Boolean in10, CORBA_ULong in11,
                                   CORBA_ULong in12, ASFTypes_UTF8String*& answer) override;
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
  CORBA_ULong sendMessage(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                          OVVSKServer_TokenMode in3, CORBA_ULong in4, const ASFTypes_UTF8String& in5,
                          CORBA_ULong in6, ASFTypes_UTF8String*& answer) override;
  CORBA_ULong setDocumentProperties(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                    OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                    ASFTypes_UTF8String*& answer) override;
  CORBA_ULong setReportDrillMode(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                 OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                 OVVSKServer_DrillMode in5, ASFTypes_UTF8String*& answer) override;
  CORBA_ULong submitReport(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                           OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                           const ASFTypes_UTF8String& in5, const ASFTypes_UTF8String& in6, CORBA_Boolean in7,
                           CORBA_Boolean in8, OVVSKServer_GetPagesMode in9,
                           ASFTypes_UTF8String*& answer) override;
  CORBA_ULong updateFormula(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                            OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                            const ASFTypes_UTF8String& in5, const ASFTypes_UTF8String& in6, CORBA_ULong in7,
                            ASFTypes_UTF8String*& answer) override;
  CORBA_ULong validateFormula(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                              OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                              const ASFTypes_UTF8String& in5, CORBA_ULong in6,
                              ASFTypes_UTF8String*& answer) override;

  // The operations inherited from the base interfaces.
  ASFTypes_ObjectInfos* getObjectInfos() override;
  ASFTypes_ProcessLoad getProcessLoad() override;
  ASFTypes_LoadState isProcessOverloaded() override;
  ASFTypes_LoadState isObjectAvailable() override;
  char* getPpn() override;
  ASFTypes_EntityId* getEntityId() override;

 private:
  // Runs `operation` (a call on the stub) by the retry protocol above.
  template <class Operation>
  auto invoke(Operation&& operation) -> decltype(operation(std::declval<OVVSKServer_OVVSK&>()));
  // Step 4: returns when the next attempt is to be made, throws when the call gives up.
  void revalidate(RENDO_NS::ManagedService& service, int32_t& attempts);
  // The service, or (with the assertion) the failure of a proxy that holds none.
  RENDO_NS::ManagedService& managedService();
  void setLastError(const QUASTEL_NS::SWCharString& text);

  const QUASTEL_NS::CSmartRefCountPtr<RENDO_NS::ManagedService> m_managedSvc;
  QUASTEL_NS::SWCharString m_lastError;  // guarded by m_lastErrorMutex
  mutable std::mutex m_lastErrorMutex;
};

#endif  // TESSARAN_LQCORBAGEN_OVVSKSERVER_PROXY_H
