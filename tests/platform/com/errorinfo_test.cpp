// The per-thread error object.
#include <thread>

#include "com_test_support.h"

namespace {

using com_testing::ComTest;
using com_testing::TextOf;

using ComErrorInfoTest = ComTest;

// The description of the thread's error object, taking it ("" when none).
std::u16string TakeDescription() {
  CComPtr<IErrorInfo> info;
  // GetErrorInfo takes the object off the thread, so each call to this helper empties the slot.
  if (GetErrorInfo(0, &info) != S_OK) return u"<none>";
  CComBSTR description;
  // description fills through CComBSTR's address-of form and frees its text when the helper
  // returns.
  if (info->GetDescription(&description) != S_OK) return u"<failed>";
  return TextOf(description);
}

TEST_F(ComErrorInfoTest, GetErrorInfoHandsTheObjectOverAndEmptiesTheSlot) {
  // SetErrorDescription returns the HRESULT it was given, so a caller can return it directly.
  EXPECT_EQ(com::SetErrorDescription(E_FAIL, u"no such object"), E_FAIL);
  CComPtr<IErrorInfo> info;
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(com_testing::RefCount(info), 1u);  // the thread kept no reference
  CComBSTR description;
  ASSERT_EQ(info->GetDescription(&description), S_OK);
  EXPECT_TRUE(description == u"no such object");

  // A second call finds nothing.
  IErrorInfo* again = reinterpret_cast<IErrorInfo*>(0x1);
  // An empty slot gives S_FALSE and clears the out parameter, as the marker value shows.
  EXPECT_EQ(GetErrorInfo(0, &again), S_FALSE);
  EXPECT_EQ(again, nullptr);
}

TEST_F(ComErrorInfoTest, CreatedErrorObjectCarriesItsFields) {
  CComPtr<ICreateErrorInfo> creator;
  ASSERT_EQ(CreateErrorInfo(&creator), S_OK);
  constexpr GUID kSource = com::MakeGuid("{87DA48D1-C79B-11D2-B329-00A0C9B04E87}");
  // The GUID, source and description are set through the creator interface and read back through
  // IErrorInfo on the same object.
  creator->SetGUID(kSource);
  creator->SetSource(u"InfoStore");
  creator->SetDescription(u"commit failed");
  // The creator object also answers for IErrorInfo.
  CComQIPtr<IErrorInfo> info(creator);
  ASSERT_NE(info, nullptr);
  // The slot keeps its own reference, so the two local releases below do not destroy the object.
  ASSERT_EQ(SetErrorInfo(0, info), S_OK);
  info.Release();
  creator.Release();

  CComPtr<IErrorInfo> taken;
  ASSERT_EQ(GetErrorInfo(0, &taken), S_OK);
  GUID guid = GUID_NULL;
  taken->GetGUID(&guid);
  EXPECT_EQ(guid, kSource);
  CComBSTR source, help;
  taken->GetSource(&source);
  EXPECT_TRUE(source == u"InfoStore");
  taken->GetHelpFile(&help);
  // Fields that were never set come back as null BSTRs.
  EXPECT_EQ(help.m_str, nullptr);  // never set
  // A nonzero reserved argument is refused with E_INVALIDARG.
  EXPECT_EQ(SetErrorInfo(1, nullptr), E_INVALIDARG);
}

TEST_F(ComErrorInfoTest, ANewErrorReplacesTheOldOne) {
  com::SetErrorDescription(E_FAIL, u"first");
  // The char overload takes UTF-8 and converts it to UTF-16, and this second object replaces the
  // first.
  com::SetErrorDescription(E_FAIL, "second, in UTF-8: \xC3\xA9");
  EXPECT_EQ(TakeDescription(), u"second, in UTF-8: \u00E9");
  // The first take emptied the slot, and the older object was already replaced.
  EXPECT_EQ(TakeDescription(), u"<none>");
}

TEST_F(ComErrorInfoTest, ThreadsNeverSeeEachOthersErrorObjects) {
  com::SetErrorDescription(E_FAIL, u"main thread");
  std::u16string seen_by_other;
  std::u16string other_after_own;
  std::thread other([&] {
    // The new thread starts with an empty slot even though the main thread has an error set.
    seen_by_other = TakeDescription();
    com::SetErrorDescription(E_FAIL, u"other thread");
    other_after_own = TakeDescription();
    com::SetErrorDescription(E_FAIL, u"left behind");  // released when the thread ends
  });
  other.join();
  EXPECT_EQ(seen_by_other, u"<none>");
  EXPECT_EQ(other_after_own, u"other thread");
  // The other thread's set and take did not touch this thread's object.
  EXPECT_EQ(TakeDescription(), u"main thread");
  // The fixture's object count shows the other thread's last error object was released.
}

TEST_F(ComErrorInfoTest, LeavingTheApartmentDropsTheErrorObject) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  // A repeated call in the same mode returns S_FALSE but still counts, which makes the depth 2.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
  // Switching mode is refused and does not raise the depth.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), RPC_E_CHANGED_MODE);
  EXPECT_EQ(com_test::ApartmentDepth(), 2);
  com::SetErrorDescription(E_FAIL, u"pending");
  // Depth 2 → 1.
  CoUninitialize();
  EXPECT_EQ(com_test::ApartmentDepth(), 1);
  CoUninitialize();
  EXPECT_EQ(com_test::ApartmentDepth(), 0);
  // After the last balancing call the pending error object is gone.
  EXPECT_EQ(TakeDescription(), u"<none>");
  CoUninitialize();  // unbalanced: no effect
  EXPECT_EQ(com_test::ApartmentDepth(), 0);
}

TEST_F(ComErrorInfoTest, ApartmentIsCountedPerThread) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  HRESULT other_first = E_FAIL;
  int other_depth = -1;
  std::thread other([&] {
    // The other thread has no apartment yet, so its first call succeeds with S_OK.
    other_first = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    other_depth = com_test::ApartmentDepth();
    CoUninitialize();
  });
  other.join();
  EXPECT_EQ(other_first, S_OK);
  EXPECT_EQ(other_depth, 1);
  // The other thread's CoUninitialize did not lower this thread's depth.
  EXPECT_EQ(com_test::ApartmentDepth(), 1);
  CoUninitialize();
}

}  // namespace
