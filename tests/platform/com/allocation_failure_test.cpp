// Out-of-memory paths, provoked with com_test::FailAllocationsAfter.
#include "com_test_support.h"

namespace {

using com_testing::ComTest;
using com_testing::TextOf;

using ComAllocationFailureTest = ComTest;

TEST_F(ComAllocationFailureTest, BstrAllocationsFailAfterTheBudgetUntilReset) {
  // A budget of 1 lets exactly one more allocation succeed, and every later one fails until the
  // reset below: the first SysAllocString gets memory, and the next three calls are refused.
  com_test::FailAllocationsAfter(1);
  BSTR first = SysAllocString(u"ok");
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(SysAllocString(u"no"), nullptr);
  EXPECT_EQ(SysAllocStringLen(u"no", 2), nullptr);
  BSTR kept = first;
  // SysReAllocString reports failure by returning 0 instead of an HRESULT.
  EXPECT_EQ(SysReAllocString(&kept, u"other"), 0);
  EXPECT_EQ(kept, first);  // a failed re-allocation keeps the old text
  // Once the reset is done, allocations succeed again without any limit.
  com_test::ResetAllocationFailures();
  BSTR later = SysAllocString(u"fine");
  EXPECT_NE(later, nullptr);
  SysFreeString(first);
  SysFreeString(later);
}

TEST_F(ComAllocationFailureTest, CComBSTRThrowsOutOfMemoryAndHoldsNoText) {
  // Allocated before the guard exists, so this text starts out valid.
  CComBSTR target(u"previous");
  // With a budget of 0, every allocation fails from here to the end of the test, because the guard
  // lives until the test's scope closes.
  com_test::ScopedAllocationFailure no_memory(0);
  try {
    CComBSTR made(u"text");
    ADD_FAILURE() << "no exception";
  } catch (const CAtlException& e) {
    // CAtlException converts to its HRESULT; the second catch below reads the same code through
    // m_hr.
    EXPECT_EQ(static_cast<HRESULT>(e), E_OUTOFMEMORY);
  }
  try {
    // Assigning into an existing CComBSTR throws just as constructing one does.
    target = u"new text";
    ADD_FAILURE() << "no exception";
  } catch (const CAtlException& e) {
    EXPECT_EQ(e.m_hr, E_OUTOFMEMORY);
  }
  EXPECT_EQ(target.m_str, nullptr);  // the old text is gone too: nothing stale remains
  // Append reports the failure as a return code, while += on the next line throws for the same
  // failure.
  EXPECT_EQ(target.Append(u"x"), E_OUTOFMEMORY);
  EXPECT_THROW(target += u"x", CAtlException);
  BSTR copy = nullptr;
  // The source is null, so copy stays null and there is nothing to free.
  EXPECT_EQ(CComBSTR().CopyTo(&copy), S_OK);  // copying null needs no memory
}

TEST_F(ComAllocationFailureTest, VariantCopyFailsCleanly) {
  CComVariant text(u"payload");
  // The destination holds an integer first, so the test can see what a failed copy does to it.
  CComVariant dest(5);
  {
    com_test::ScopedAllocationFailure no_memory(0);
    // The block ends the guard before the checks below run.
    EXPECT_EQ(VariantCopy(&dest, &text), E_OUTOFMEMORY);
  }
  // The old integer is not kept: the failed copy leaves the destination VT_EMPTY.
  EXPECT_EQ(dest.vt, VT_EMPTY);
  EXPECT_EQ(TextOf(text.bstrVal), u"payload");

  com_test::ScopedAllocationFailure no_memory(0);
  // The copy constructor cannot return a code, so it throws.
  EXPECT_THROW(CComVariant copy(text), CAtlException);
}

TEST_F(ComAllocationFailureTest, ConversionToTextFailsWithoutTouchingTheValue) {
  CComVariant number(42);
  com_test::ScopedAllocationFailure no_memory(0);
  // Source and destination are the same VARIANT; the failed conversion must leave the integer
  // intact.
  EXPECT_EQ(VariantChangeType(&number, &number, 0, VT_BSTR), E_OUTOFMEMORY);
  EXPECT_EQ(number.vt, VT_I4);
  EXPECT_EQ(number.lVal, 42);
}

TEST_F(ComAllocationFailureTest, ArrayCreationAndElementCopiesFail) {
  {
    com_test::ScopedAllocationFailure no_memory(0);
    // A 16-element byte vector still needs memory, so the call returns null.
    EXPECT_EQ(SafeArrayCreateVector(VT_UI1, 0, 16), nullptr);
  }
  // Created outside any guard so that the element calls below have a real array.
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 1);
  LONG index = 0;
  CComBSTR value(u"element");
  {
    com_test::ScopedAllocationFailure no_memory(0);
    // Storing a BSTR element copies the text, so it fails when no memory is left.
    EXPECT_EQ(SafeArrayPutElement(array, &index, value.m_str), E_OUTOFMEMORY);
  }
  // Without the guard the same call succeeds, and the array now owns its own copy.
  ASSERT_EQ(SafeArrayPutElement(array, &index, value.m_str), S_OK);
  {
    com_test::ScopedAllocationFailure no_memory(0);
    BSTR out = nullptr;
    // Reading a BSTR element also hands out a fresh copy, so it fails as well.
    EXPECT_EQ(SafeArrayGetElement(array, &index, &out), E_OUTOFMEMORY);
  }
  // Destroying the array frees the stored element, which the fixture's BSTR count confirms.
  SafeArrayDestroy(array);
}

TEST_F(ComAllocationFailureTest, ErrorDescriptionCannotBeHandedOutWithoutMemory) {
  // The error object is set and taken before the guard, so only GetDescription runs without
  // memory.
  com::SetErrorDescription(E_FAIL, u"described");
  CComPtr<IErrorInfo> info;
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  com_test::ScopedAllocationFailure no_memory(0);
  // A non-null marker, so the test can see that the call clears the out parameter on failure.
  BSTR description = reinterpret_cast<BSTR>(0x2);
  EXPECT_EQ(info->GetDescription(&description), E_OUTOFMEMORY);
  EXPECT_EQ(description, nullptr);
}

// A deep copy makes several allocations; whichever of them fails, the copy
// reports E_OUTOFMEMORY and leaves nothing behind (the fixture counts).
TEST_F(ComAllocationFailureTest, DeepCopyOfAnArrayFailsCleanlyAtEveryAllocation) {
  CComVariant source;
  source.vt = VT_ARRAY | VT_VARIANT;
  // Three VARIANT slots, each filled below with its own text.
  source.parray = SafeArrayCreateVector(VT_VARIANT, 0, 3);
  for (LONG i = 0; i < 3; ++i) {
    CComVariant element(u"text");
    // The array stores a copy, and each loop's element frees its own text when it goes out of
    // scope.
    ASSERT_EQ(SafeArrayPutElement(source.parray, &i, &element), S_OK);
  }
  bool succeeded = false;
  // Budget b lets b allocations succeed: budgets 0 to 3 must fail cleanly, budget 4 must succeed,
  // and the loop stops there or after 10 tries.
  for (int budget = 0; budget < 10 && !succeeded; ++budget) {
    SCOPED_TRACE(budget);
    // A fresh empty destination on every pass, declared before the guard so the guard ends first.
    CComVariant copy;
    com_test::ScopedAllocationFailure limited(budget);
    const HRESULT hr = VariantCopy(&copy, &source);
    if (hr == S_OK) {
      succeeded = true;
      EXPECT_EQ(budget, 4);  // the array and its three texts
    } else {
      EXPECT_EQ(hr, E_OUTOFMEMORY);
      EXPECT_EQ(copy.vt, VT_EMPTY);
    }
  }
  EXPECT_TRUE(succeeded);
}

}  // namespace
