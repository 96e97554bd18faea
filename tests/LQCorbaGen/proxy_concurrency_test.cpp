// Sixteen threads calling through one retry proxy, with failures injected:
// every call ends as its own script says, whatever the others do at the same
// time. Run under ThreadSanitizer (TESSARAN_TSAN) to check that failing calls
// share the proxy's last-error text safely.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "LQCorbaGen/OVVSKServer_proxy.h"
#include "scripted_service.h"

namespace proxy_test {
namespace {

using idl_test::Text;
using idl_test::TextOf;
using QUASTEL_NS::CSmartRefCountPtr;
using RENDO_NS::IManagedService;
using RENDO_NS::ManagedService;
using RENDO_NS::RendoFrameworkException;

// How the calling thread's revalidations fail.
enum class RevalidationFailure { kFramework, kCorba, kUnknown, kNone };
thread_local RevalidationFailure tRevalidation = RevalidationFailure::kNone;

TEST(RetryProxyThreads, SixteenThreadsWithInjectedFailuresEachGetTheirOwnOutcome) {
  constexpr int kThreads = 16;
  constexpr int kCallsPerThread = 200;
  const int32_t savedBound = ManagedService::INVOKE_LOOP_INSANITY;
  ManagedService::INVOKE_LOOP_INSANITY = 3;

  OBObjVar<ScriptedStub> stub(new ScriptedStub);
  CSmartRefCountPtr<ScriptedService> service;
  service.attach(new ScriptedService(stub.in()));
  // The state is shared by all threads; revalidation never ends the retries,
  // so each call's outcome depends on its own script only.
  service->reValidateScript = [] {
    switch (tRevalidation) {
      case RevalidationFailure::kFramework:
        throw RendoFrameworkException(RendoFrameworkException::NO_LIVE_SERVER, "No live server", 61315);
      case RevalidationFailure::kCorba:
        throw CORBA_COMM_FAILURE("refused", 0, CORBA_COMPLETED_NO);
      case RevalidationFailure::kUnknown:
        throw 7;
      case RevalidationFailure::kNone:
        return;
    }
  };
  OBObjVar<OVVSKServer_OVVSKProxy> proxy(
      new OVVSKServer_OVVSKProxy(CSmartRefCountPtr<IManagedService>(service.get())));
  QUASTEL_NS::SetShouldAssert(false);  // the unknown failures would flood the report log

  std::atomic<int> wrongOutcomes{0};
  std::atomic<int> successes{0};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      tRevalidation = static_cast<RevalidationFailure>(t % 4);
      for (int i = 0; i < kCallsPerThread; ++i) {
        // Two calls in three succeed; the rest fail recoverably on every
        // attempt (then the thread's revalidation failure decides the
        // exception) or irrecoverably.
        const int kind = (t + i) % 6;
        const char* mode = kind < 4 ? "ok" : kind == 4 ? "transient" : "unknown";
        ASFTypes_UTF8String* answer = nullptr;
        int expectedCode = 0;
        if (kind == 4) {
          expectedCode = tRevalidation == RevalidationFailure::kNone ? 15 : 16;
        } else if (kind == 5) {
          expectedCode = 17;
        }
        try {
          const CORBA_ULong status = proxy->ping(Text(mode), Text(""), Text(""), answer);
          std::unique_ptr<ASFTypes_UTF8String> owned(answer);
          if (expectedCode != 0 || status != 7 || !owned || TextOf(*owned) != "pong") ++wrongOutcomes;
          ++successes;
        } catch (const RendoFrameworkException& e) {
          if (e.getErrorCode() != expectedCode || answer != nullptr) ++wrongOutcomes;
          ++failures;
        }
        if (i % 16 == 0) (void)proxy->lastError();  // readers alongside the writers
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  QUASTEL_NS::SetShouldAssert(true);
  ManagedService::INVOKE_LOOP_INSANITY = savedBound;

  EXPECT_EQ(0, wrongOutcomes.load());
  EXPECT_EQ(kThreads * kCallsPerThread, successes + failures);
  // Every failing call of a thread whose revalidation throws left a text.
  EXPECT_FALSE(proxy->lastError().isEmpty());
}

}  // namespace
}  // namespace proxy_test
