// Counted pointers, the object base and GUIDs.
#include <sstream>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "com_test_support.h"

namespace {

using com_testing::ComTest;
using com_testing::IPlain;
using com_testing::IProbe;
using com_testing::Probe;
using com_testing::RefCount;

using ComPtrTest = ComTest;

TEST_F(ComPtrTest, CopiesCountMovesHandOverAndDestructionReleases) {
  auto probe = com::MakeComObject<Probe>();
  // Converting the holder to a raw pointer adds no reference, so the count stays 1.
  IProbe* raw = probe;
  EXPECT_EQ(RefCount(raw), 1u);
  {
    // Constructing from a raw pointer adds a reference.
    CComPtr<IProbe> copy(raw);
    EXPECT_EQ(RefCount(raw), 2u);
    CComPtr<IProbe> second = copy;
    EXPECT_EQ(RefCount(raw), 3u);
    // A move hands over the reference and empties the source, so the count stays 3.
    CComPtr<IProbe> moved(std::move(second));
    EXPECT_EQ(second.p, nullptr);
    EXPECT_EQ(RefCount(raw), 3u);
    moved = copy;  // same object: no change in count
    EXPECT_EQ(RefCount(raw), 3u);
    // Assigning null releases the held reference: 3 → 2.
    moved = nullptr;
    EXPECT_EQ(RefCount(raw), 2u);
    // Self-assignment must not release the only reference the pointer holds.
    copy = copy;
    EXPECT_EQ(RefCount(raw), 2u);
    CComPtr<IProbe> target(raw);
    EXPECT_EQ(RefCount(raw), 3u);
    // The target's own reference is released and copy's is taken over, so 3 → 2.
    target = std::move(copy);  // same object: one reference dropped, one handed over
    EXPECT_EQ(copy.p, nullptr);
    EXPECT_EQ(RefCount(raw), 2u);
  }
  // Leaving the block released target, the last copy, leaving only probe's reference.
  EXPECT_EQ(RefCount(raw), 1u);

  // Three counted copies raise the count from 1 to 4, and clear() drops it back to 1.
  std::vector<CComPtr<IProbe>> many(3, raw);
  EXPECT_EQ(RefCount(raw), 4u);
  many.clear();
  EXPECT_EQ(RefCount(raw), 1u);
}

TEST_F(ComPtrTest, AttachDetachAndTheOutParameterForm) {
  auto probe = com::MakeComObject<Probe>();
  IProbe* raw = probe;
  CComPtr<IProbe> holder;
  raw->AddRef();
  // Attach does not AddRef, so the count is 2 because of the manual AddRef above.
  holder.Attach(raw);  // takes the reference over
  EXPECT_EQ(RefCount(raw), 2u);
  // Detach hands the reference out without releasing it; the Release below balances the manual
  // AddRef.
  IProbe* detached = holder.Detach();
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(RefCount(raw), 2u);
  detached->Release();

  CComPtr<IProbe> filled(raw);
  // Taking the address for an out parameter releases the held object first: 2 → 1.
  IProbe** slot = &filled;  // drops what was held first
  EXPECT_EQ(*slot, nullptr);
  EXPECT_EQ(RefCount(raw), 1u);
  // QueryInterface fills the slot with a new reference: 1 → 2.
  ASSERT_EQ(probe.QueryInterface(slot), S_OK);
  EXPECT_EQ(RefCount(raw), 2u);
}

TEST_F(ComPtrTest, QueryInterfaceReachesEveryListedInterfaceOfOneObject) {
  auto probe = com::MakeComObject<Probe>(5);
  CComPtr<IPlain> plain;
  ASSERT_EQ(probe.QueryInterface(&plain), S_OK);
  EXPECT_EQ(plain->Twice(), 10);
  CComPtr<IDispatch> dispatch;
  // This works because IDispatch is a base of IProbe, and Probe lists IProbe.
  ASSERT_EQ(plain.QueryInterface(&dispatch), S_OK);  // IProbe derives from IDispatch
  CComPtr<IUnknown> unknown_a, unknown_b;
  ASSERT_EQ(plain.QueryInterface(&unknown_a), S_OK);
  ASSERT_EQ(dispatch.QueryInterface(&unknown_b), S_OK);
  EXPECT_EQ(unknown_a.p, unknown_b.p);  // one identity
  CComPtr<com_testing::IBare> bare;
  // IBare is not among Probe's interfaces, so the query fails and leaves the pointer null.
  EXPECT_EQ(plain.QueryInterface(&bare), E_NOINTERFACE);
  EXPECT_EQ(bare, nullptr);

  // CComQIPtr queries in its constructor and stays null when the interface is missing.
  CComQIPtr<IPlain> converted(dispatch.p);
  ASSERT_NE(converted.p, nullptr);
  EXPECT_EQ(converted->Twice(), 10);
  CComQIPtr<com_testing::IBare> missing(dispatch.p);
  EXPECT_EQ(missing.p, nullptr);

  CComPtr<IPlain> empty;
  // An empty pointer cannot be queried: E_POINTER.
  EXPECT_EQ(empty.QueryInterface(&unknown_a), E_POINTER);
}

TEST_F(ComPtrTest, ReleaseFromManyThreadsDestroysOnce) {
  auto probe = com::MakeComObject<Probe>();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Each thread captures its own counted copy, so the object has five references before probe is
    // cleared.
    threads.emplace_back([copy = CComPtr<IProbe>(probe)]() mutable {
      // Each pass adds and releases a reference while the other threads do the same.
      for (int i = 0; i < 1000; ++i) CComPtr<IProbe> again(copy);
    });
  }
  // Whichever thread releases last destroys the object.
  probe = nullptr;  // the threads' copies keep the object alive
  for (std::thread& thread : threads) thread.join();
  // The fixture checks that the object is gone, exactly once.
}

TEST(ComGuidTest, ParsesTheRegistryFormAtCompileAndRunTime) {
  constexpr GUID kPage = com::MakeGuid("{F237B6CE-0A0D-425D-95C5-984F4085FB61}");
  static_assert(kPage.Data1 == 0xF237B6CE && kPage.Data2 == 0x0A0D && kPage.Data3 == 0x425D);
  static_assert(kPage.Data4[0] == 0x95 && kPage.Data4[1] == 0xC5 && kPage.Data4[7] == 0x61);

  GUID parsed{};
  const std::string lower = "{f237b6ce-0a0d-425d-95c5-984f4085fb61}";
  // Lower-case hex parses to the same GUID as the upper-case constant.
  ASSERT_TRUE(com::ParseGuid(lower.data(), lower.size(), parsed));
  EXPECT_EQ(parsed, kPage);

  for (const char* bad :
       {"F237B6CE-0A0D-425D-95C5-984F4085FB61", "{F237B6CE-0A0D-425D-95C5-984F4085FB6}",
        "{F237B6CE-0A0D-425D-95C5_984F4085FB61}", "{G237B6CE-0A0D-425D-95C5-984F4085FB61}", ""}) {
    GUID out = GUID_NULL;
    EXPECT_FALSE(com::ParseGuid(bad, std::char_traits<char>::length(bad), out)) << bad;
    // A failed parse leaves the output untouched.
    EXPECT_EQ(out, GUID_NULL);
  }

  // 38 characters: 2 braces, 32 hex digits and 4 dashes, plus a NUL, makes 39.
  OLECHAR text[39];
  // The returned count includes the terminating NUL.
  ASSERT_EQ(StringFromGUID2(kPage, text, 39), 39);
  EXPECT_EQ(std::u16string(text), u"{F237B6CE-0A0D-425D-95C5-984F4085FB61}");
  CLSID back{};
  ASSERT_EQ(CLSIDFromString(text, &back), S_OK);
  EXPECT_EQ(back, kPage);
  // A name without braces is not a GUID string, so it gives CO_E_CLASSSTRING.
  EXPECT_EQ(CLSIDFromString(u"Some.ClassName", &back), CO_E_CLASSSTRING);
  // A 38-character buffer has no room for the NUL, so the call returns 0.
  EXPECT_EQ(StringFromGUID2(kPage, text, 38), 0);

  std::ostringstream printed;
  printed << kPage;
  EXPECT_EQ(printed.str(), "{F237B6CE-0A0D-425D-95C5-984F4085FB61}");
  // GUIDs hash and compare by value, so the repeated kPage is stored once.
  std::unordered_set<GUID> set{kPage, IUnknown::iid, kPage};
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
