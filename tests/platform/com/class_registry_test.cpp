// CoCreateInstance over the class registry.
#include <atomic>
#include <thread>
#include <vector>

#include "com_test_support.h"

namespace {

using com_testing::ComTest;
using com_testing::IPlain;
using com_testing::IProbe;
using com_testing::Probe;

constexpr CLSID kProbeClass = com::MakeGuid("{3C0F7A10-5E2B-4D8C-9A41-7B2E6F1C0D01}");
constexpr CLSID kBrokenClass = com::MakeGuid("{3C0F7A10-5E2B-4D8C-9A41-7B2E6F1C0D02}");

// The usual factory: make the object, hand out the asked interface.
HRESULT MakeProbe(IUnknown* outer, REFIID iid, void** out) {
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  // The holder from MakeComObject keeps its reference only until the end of this statement, so the
  // caller receives the one reference that is checked below.
  return com::MakeComObject<Probe>(11)->QueryInterface(iid, out);
}

using ComClassRegistryTest = ComTest;

TEST_F(ComClassRegistryTest, CreatesARegisteredClassWithOneReference) {
  com::ClassRegistration registration(kProbeClass, MakeProbe);
  CComPtr<IProbe> probe;
  // The IProbe pointer's address is passed as the out parameter for IProbe::iid.
  ASSERT_EQ(CoCreateInstance(kProbeClass, nullptr, CLSCTX_ALL, IProbe::iid, reinterpret_cast<void**>(&probe)),
            S_OK);
  ASSERT_NE(probe.p, nullptr);
  EXPECT_EQ(probe->Value(), 11);
  EXPECT_EQ(com_testing::RefCount(probe), 1u);

  CComPtr<IPlain> plain;
  // The member form takes its interface id from the pointer's type, here IPlain; Twice gives 2 ×
  // 11 = 22.
  ASSERT_EQ(plain.CoCreateInstance(kProbeClass), S_OK);
  EXPECT_EQ(plain->Twice(), 22);

  // An interface the class does not have: the factory's E_NOINTERFACE, null out.
  void* out = reinterpret_cast<void*>(0x1);
  // The object is made, but the query fails; its error code passes through and the out parameter
  // is nulled.
  EXPECT_EQ(CoCreateInstance(kProbeClass, nullptr, CLSCTX_ALL, com_testing::IBare::iid, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  // Aggregation refused by the class.
  EXPECT_EQ(CoCreateInstance(kProbeClass, probe, CLSCTX_ALL, IProbe::iid, &out), CLASS_E_NOAGGREGATION);
}

TEST_F(ComClassRegistryTest, UnknownClassesAndOutOfProcessContextsAreNotRegistered) {
  void* out = reinterpret_cast<void*>(0x1);
  // This runs before any registration, so the class is unknown and the marker is cleared to null.
  EXPECT_EQ(CoCreateInstance(kProbeClass, nullptr, CLSCTX_ALL, IUnknown::iid, &out), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(out, nullptr);
  com::ClassRegistration registration(kProbeClass, MakeProbe);
  // The class is registered only for in-process creation, so a local-server request is refused.
  EXPECT_EQ(CoCreateInstance(kProbeClass, nullptr, CLSCTX_LOCAL_SERVER, IUnknown::iid, &out),
            REGDB_E_CLASSNOTREG);
  // A null out parameter is refused with E_POINTER before any lookup.
  EXPECT_EQ(CoCreateInstance(kProbeClass, nullptr, CLSCTX_ALL, IUnknown::iid, nullptr), E_POINTER);
}

TEST_F(ComClassRegistryTest, RegistrationEndsWithItsScopeAndCanBeReplaced) {
  {
    com::ClassRegistration registration(kProbeClass, MakeProbe);
    // Registering the same class again returns S_FALSE and replaces the factory.
    EXPECT_EQ(com::RegisterClassFactory(kProbeClass, MakeProbe), S_FALSE);  // replaced
  }
  // The scoped registration removed the class when it closed, even though the factory had been
  // replaced in between.
  CComPtr<IUnknown> none;
  EXPECT_EQ(none.CoCreateInstance(kProbeClass), REGDB_E_CLASSNOTREG);
  // A second removal finds nothing to remove.
  EXPECT_EQ(com::UnregisterClassFactory(kProbeClass), REGDB_E_CLASSNOTREG);
}

TEST_F(ComClassRegistryTest, AFailingFactoryLeavesItsErrorObjectForTheCaller) {
  com::ClassRegistration registration(kBrokenClass, [](IUnknown*, REFIID, void**) {
    // SetErrorDescription returns the code it was given, so the factory fails with
    // CLASS_E_CLASSNOTAVAILABLE.
    return com::SetErrorDescription(CLASS_E_CLASSNOTAVAILABLE, u"server not installed");
  });
  CComPtr<IUnknown> object;
  // The factory's code reaches the caller unchanged, and the pointer stays empty.
  EXPECT_EQ(object.CoCreateInstance(kBrokenClass), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object.p, nullptr);
  CComPtr<IErrorInfo> info;
  // The factory's error object is still on this thread for the caller to take.
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  CComBSTR description;
  info->GetDescription(&description);
  EXPECT_TRUE(description == u"server not installed");
}

TEST_F(ComClassRegistryTest, ConcurrentCreationAndRegistration) {
  com::ClassRegistration registration(kProbeClass, MakeProbe);
  std::atomic<int> created{0};
  std::vector<std::thread> threads;
  // Four creators of 200 objects each; all 800 must succeed.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&created] {
      for (int i = 0; i < 200; ++i) {
        CComPtr<IProbe> probe;
        if (probe.CoCreateInstance(kProbeClass) == S_OK && probe->Value() == 11) ++created;
      }
    });
  }
  // Meanwhile another class comes and goes.
  threads.emplace_back([] {
    for (int i = 0; i < 200; ++i) {
      // Each pass registers the second class and removes it again, changing the registry while the
      // creators run.
      com::ClassRegistration other(kBrokenClass, MakeProbe);
    }
  });
  for (std::thread& thread : threads) thread.join();
  // 4 × 200 = 800, so no creation failed while the registry was changing.
  EXPECT_EQ(created.load(), 800);
}

}  // namespace
