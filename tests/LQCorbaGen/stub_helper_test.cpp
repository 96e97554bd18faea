// The report-server stub helper and its factory.
#include <gtest/gtest.h>

#include "LQCorbaGen/OVVSKServer_proxy.h"
#include "LQCorbaGen/OVVSK_helper.h"
#include "scripted_service.h"

namespace proxy_test {
namespace {

using QUASTEL_NS::CSmartRefCountPtr;
using RENDO_NS::IManagedService;

// A report-server object that says when it is destroyed.
class WatchedStub : public ScriptedStub {
 public:
  explicit WatchedStub(bool& destroyed) : destroyed_(destroyed) {}
  // The flag is written through a reference, so the bool must outlive the stub; in the test it is
  // a local declared before the stub is created.
  ~WatchedStub() override { destroyed_ = true; }

 private:
  bool& destroyed_;
};

// attach is used so that the one count handed out by create ends up held by the returned pointer,
// and the helper goes away with it.
CSmartRefCountPtr<IManagedService::IStubHelper> MakeHelper() {
  OVVSK_HelperFactory factory;
  CSmartRefCountPtr<IManagedService::IStubHelper> helper;
  helper.attach(factory.create());
  return helper;
}

TEST(StubHelper, FactoryMakesAHelperWithOneCountThatTheCallerTakesOver) {
  OVVSK_HelperFactory factory;
  IManagedService::IStubHelper* made = factory.create();
  ASSERT_NE(nullptr, dynamic_cast<OVVSK_Helper*>(made));
  EXPECT_EQ(1, made->getRefCount());
  // release returns the count that remains, so 0 shows the caller's count was the only one.
  EXPECT_EQ(0, made->release());
}

TEST(StubHelper, NarrowGivesLocalReportServerObjectsWithOneMoreCountAndNullOtherwise) {
  auto helper = MakeHelper();
  CORBA_Object* none = nullptr;
  EXPECT_EQ(nullptr, helper->narrow(none));

  OBObjVar<ScriptedStub> stub(new ScriptedStub);
  CORBA_Object* asObject = stub.in();
  CORBA_Object* narrowed = helper->narrow(asObject);
  EXPECT_EQ(static_cast<CORBA_Object*>(stub.in()), narrowed);
  // The OBObjVar holds one count and narrow added the second. releaseStub must bring it back to 1
  // and set the local pointer to null.
  EXPECT_EQ(2, stub->_OB_getRef());
  helper->releaseStub(narrowed);
  EXPECT_EQ(nullptr, narrowed);
  EXPECT_EQ(1, stub->_OB_getRef());

  // A retry proxy is a report-server object too.
  CSmartRefCountPtr<ScriptedService> service;
  service.attach(new ScriptedService);
  // The proxy is built around the scripted service, whose steps all default to usable, so
  // constructing it needs no script.
  OBObjVar<OVVSKServer_OVVSKProxy> proxy(
      new OVVSKServer_OVVSKProxy(CSmartRefCountPtr<IManagedService>(service.get())));
  CORBA_Object* proxyObject = proxy.in();
  CORBA_Object* narrowedProxy = helper->narrow(proxyObject);
  EXPECT_EQ(proxyObject, narrowedProxy);
  EXPECT_EQ(2, proxy->_OB_getRef());
  helper->releaseStub(narrowedProxy);
  EXPECT_EQ(1, proxy->_OB_getRef());
  // Remote references, whose server answers for the interface, are narrowed
  // against the report peer (proxy_operations_test.cpp).
}

TEST(StubHelper, ReleaseStubDropsOneCountOfReportServerObjectsAndAlwaysNullsThePointer) {
  auto helper = MakeHelper();
  bool destroyed = false;
  // No holder owns this stub, so releaseStub drops its only count and the destructor sets the
  // flag.
  CORBA_Object* last = new WatchedStub(destroyed);
  helper->releaseStub(last);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(nullptr, last);

  CORBA_Object* none = nullptr;
  helper->releaseStub(none);
  EXPECT_EQ(nullptr, none);

  // A plain CORBA_Object stands for an object of another interface. The helper nulls the caller's
  // pointer but keeps its hands off the count.
  OBObjVar<CORBA_Object> plain(new CORBA_Object);
  CORBA_Object* foreign = plain.in();
  helper->releaseStub(foreign);
  EXPECT_EQ(nullptr, foreign);
  EXPECT_EQ(1, plain->_OB_getRef());  // not a report-server object: not released
}

TEST(StubHelper, ProbesTheServerWhenNarrowing) {
  auto helper = MakeHelper();
  // Asked twice to show that the answer stays the same across calls.
  EXPECT_TRUE(helper->narrowProbesServer());
  EXPECT_TRUE(helper->narrowProbesServer());
}

}  // namespace
}  // namespace proxy_test
