// SAFEARRAY bounds, locks and element ownership.
#include <cstring>

#include "com_test_support.h"

namespace {

using com_testing::ComTest;
using com_testing::Probe;
using com_testing::RefCount;
using com_testing::TextOf;

// Destroys the array at the end of a test, whatever happened in between.
struct ArrayHolder {
  // Takes ownership of a, which may be null.
  explicit ArrayHolder(SAFEARRAY* a) : array(a) {}
  ~ArrayHolder() {
    while (array != nullptr && array->cLocks > 0) SafeArrayUnlock(array);
    // A null array is accepted and returns S_OK.
    SafeArrayDestroy(array);
  }
  SAFEARRAY* array;
};

using ComSafeArrayTest = ComTest;

TEST_F(ComSafeArrayTest, BoundsFollowTheLowerBoundAndIndexesOutsideAreRefused) {
  // Three elements starting at 1 give indexes 1 to 3, because the upper bound is 1 + 3 − 1 = 3.
  const SAFEARRAYBOUND bound{3, 1};
  ArrayHolder holder(SafeArrayCreate(VT_VARIANT, 1, &bound));
  SAFEARRAY* array = holder.array;
  ASSERT_NE(array, nullptr);
  LONG lower = 0, upper = 0;
  ASSERT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
  ASSERT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, 3);
  EXPECT_EQ(SafeArrayGetDim(array), 1u);
  // The array has only one dimension, so dimension 2 is a bad index.
  EXPECT_EQ(SafeArrayGetLBound(array, 2, &lower), DISP_E_BADINDEX);
  VARTYPE vt = VT_EMPTY;
  ASSERT_EQ(SafeArrayGetVartype(array, &vt), S_OK);
  EXPECT_EQ(vt, VT_VARIANT);

  CComVariant value(42);
  // 0 is below the lower bound, 4 is above the upper bound, and −1 is below both.
  for (LONG index : {0, 4, -1}) {
    EXPECT_EQ(SafeArrayPutElement(array, &index, &value), DISP_E_BADINDEX) << index;
    VARIANT out;
    EXPECT_EQ(SafeArrayGetElement(array, &index, &out), DISP_E_BADINDEX) << index;
  }
  LONG last = 3;
  ASSERT_EQ(SafeArrayPutElement(array, &last, &value), S_OK);
  CComVariant out;
  ASSERT_EQ(SafeArrayGetElement(array, &last, &out), S_OK);
  EXPECT_TRUE(out == value);
}

TEST_F(ComSafeArrayTest, EmptyArrayHasUpperBoundBelowLowerBound) {
  // Zero elements from 0 give an upper bound of 0 + 0 − 1 = −1.
  ArrayHolder holder(SafeArrayCreateVector(VT_I4, 0, 0));
  ASSERT_NE(holder.array, nullptr);
  LONG upper = 0;
  ASSERT_EQ(SafeArrayGetUBound(holder.array, 1, &upper), S_OK);
  EXPECT_EQ(upper, -1);
}

TEST_F(ComSafeArrayTest, LockedArrayCannotBeDestroyedUntilEveryLockIsUndone) {
  // Kept outside a holder because the test destroys the array itself.
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 1);
  // The lock count goes 1 here, 2 after AccessData, back to 1 after UnaccessData, and to 0 after
  // Unlock.
  ASSERT_EQ(SafeArrayLock(array), S_OK);
  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);  // a second lock
  EXPECT_EQ(data, array->pvData);
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  ASSERT_EQ(SafeArrayUnaccessData(array), S_OK);
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  ASSERT_EQ(SafeArrayUnlock(array), S_OK);
  EXPECT_EQ(SafeArrayUnlock(array), E_UNEXPECTED);  // more unlocks than locks
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
  EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

TEST_F(ComSafeArrayTest, ByteVectorThroughAccessData) {
  const char content[] = {'P', 'K', 0, 3, 4};
  // sizeof content is 5, one byte per element.
  ArrayHolder holder(SafeArrayCreateVector(VT_UI1, 0, sizeof content));
  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(holder.array, &data), S_OK);
  std::memcpy(data, content, sizeof content);
  ASSERT_EQ(SafeArrayUnaccessData(holder.array), S_OK);
  EXPECT_EQ(SafeArrayGetElemsize(holder.array), 1u);
  LONG index = 3;
  BYTE byte = 0;
  // Element 3 holds the byte written at offset 3.
  ASSERT_EQ(SafeArrayGetElement(holder.array, &index, &byte), S_OK);
  EXPECT_EQ(byte, 3);

  // Held by a VARIANT, the array goes with VariantClear.
  CComVariant value;
  value.vt = VT_ARRAY | VT_UI1;
  // value takes over the array, and holder's pointer is cleared so the array is destroyed only
  // once, by the VARIANT.
  value.parray = holder.array;
  holder.array = nullptr;
}

TEST_F(ComSafeArrayTest, ElementsAreCopiedInAndOutAndFreedWithTheArray) {
  ArrayHolder texts(SafeArrayCreateVector(VT_BSTR, 0, 2));
  LONG index = 0;
  CComBSTR first(u"first");
  // The array stores its own copy, and first keeps its text.
  ASSERT_EQ(SafeArrayPutElement(texts.array, &index, first.m_str), S_OK);
  // The temporary CComBSTR frees its text at the end of the statement, and the array keeps a copy.
  ASSERT_EQ(SafeArrayPutElement(texts.array, &index, CComBSTR(u"second").m_str), S_OK);  // replaces, frees
  BSTR out = nullptr;
  // Getting an element returns a copy that the caller must free.
  ASSERT_EQ(SafeArrayGetElement(texts.array, &index, &out), S_OK);
  EXPECT_EQ(TextOf(out), u"second");
  SysFreeString(out);
  index = 1;
  ASSERT_EQ(SafeArrayGetElement(texts.array, &index, &out), S_OK);
  EXPECT_EQ(out, nullptr);  // elements start null

  auto probe = com::MakeComObject<Probe>();
  // Probe reaches IUnknown through both IProbe and IPlain, so a cast through one path is needed to
  // pick a base.
  IUnknown* unknown = static_cast<com_testing::IPlain*>(probe);
  {
    ArrayHolder objects(SafeArrayCreateVector(VT_UNKNOWN, 0, 1));
    index = 0;
    // Storing the object adds a reference: 1 → 2.
    ASSERT_EQ(SafeArrayPutElement(objects.array, &index, unknown), S_OK);
    EXPECT_EQ(RefCount(unknown), 2u);
    IUnknown* fetched = nullptr;
    // Reading it adds another: 2 → 3.
    ASSERT_EQ(SafeArrayGetElement(objects.array, &index, &fetched), S_OK);
    EXPECT_EQ(fetched, unknown);
    EXPECT_EQ(RefCount(unknown), 3u);
    fetched->Release();
  }
  EXPECT_EQ(RefCount(unknown), 1u);  // the destroyed array released its element
}

TEST_F(ComSafeArrayTest, CopyIsDeep) {
  // Two elements from lower bound 1 have indexes 1 and 2, so index 2 is data offset 1.
  ArrayHolder source(SafeArrayCreateVector(VT_VARIANT, 1, 2));
  LONG index = 2;
  CComVariant text(u"kept");
  ASSERT_EQ(SafeArrayPutElement(source.array, &index, &text), S_OK);
  SAFEARRAY* raw_copy = nullptr;
  ASSERT_EQ(SafeArrayCopy(source.array, &raw_copy), S_OK);
  ArrayHolder copy(raw_copy);
  void* source_data = nullptr;
  void* copy_data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(source.array, &source_data), S_OK);
  ASSERT_EQ(SafeArrayAccessData(copy.array, &copy_data), S_OK);
  const VARIANT* a = static_cast<const VARIANT*>(source_data) + 1;
  const VARIANT* b = static_cast<const VARIANT*>(copy_data) + 1;
  // The copy has its own BSTR with the same text.
  EXPECT_NE(a->bstrVal, b->bstrVal);
  EXPECT_EQ(TextOf(b->bstrVal), u"kept");
  // Both arrays are unlocked again here, though the holders would also undo any remaining locks.
  SafeArrayUnaccessData(source.array);
  SafeArrayUnaccessData(copy.array);
}

TEST_F(ComSafeArrayTest, RefusesWhatItDoesNotHold) {
  const SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
  // A two-dimensional request is refused.
  EXPECT_EQ(SafeArrayCreate(VT_I4, 2, bounds), nullptr);  // one dimension only
  // VT_EMPTY is refused as an element type.
  EXPECT_EQ(SafeArrayCreate(VT_EMPTY, 1, bounds), nullptr);
  // The upper bound would be 0x7FFFFFFF + 2 − 1, which is one past the largest LONG.
  EXPECT_EQ(SafeArrayCreateVector(VT_I4, 0x7FFFFFFF, 2), nullptr);  // upper bound past LONG
}

}  // namespace
