// VARIANT life cycle, VariantCopy and VarBstrCmp.
#include "com_test_support.h"

namespace {

using com_testing::ComTest;
using com_testing::Probe;
using com_testing::RefCount;
using com_testing::TextOf;

using ComVariantTest = ComTest;

TEST_F(ComVariantTest, CopyOfATextIsIndependentAndKeepsEmbeddedNuls) {
  // Three UTF-16 units with a NUL in the middle.
  const OLECHAR text[] = {u'a', 0, u'b'};
  VARIANT source;
  VariantInit(&source);
  source.vt = VT_BSTR;
  // The explicit length 3 keeps the NUL and the 'b' after it in the BSTR.
  source.bstrVal = SysAllocStringLen(text, 3);

  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
  // A separate allocation, so the copy is a deep copy of the text.
  EXPECT_NE(copy.bstrVal, source.bstrVal);
  // Compared with all three units, so the copy's length has to reach past the NUL.
  EXPECT_EQ(TextOf(copy.bstrVal), std::u16string(text, 3));

  // Clearing the source frees only its own string and resets it to VT_EMPTY.
  ASSERT_EQ(VariantClear(&source), S_OK);
  EXPECT_EQ(source.vt, VT_EMPTY);
  EXPECT_EQ(TextOf(copy.bstrVal), std::u16string(text, 3));  // still readable
  ASSERT_EQ(VariantClear(&copy), S_OK);
}

TEST_F(ComVariantTest, CopyOfAnObjectAddsAReferenceAndClearDropsIt) {
  auto probe = com::MakeComObject<Probe>();
  // The IDispatch reached through IProbe; probe keeps one reference of its own.
  IDispatch* dispatch = static_cast<com_testing::IProbe*>(probe);
  {
    CComVariant held(dispatch);
    // 2 counts probe and held.
    EXPECT_EQ(RefCount(dispatch), 2u);
    // The copy shares the same pointer and takes its own reference, which makes 3.
    CComVariant copy(held);
    EXPECT_EQ(copy.pdispVal, dispatch);
    EXPECT_EQ(RefCount(dispatch), 3u);
  }
  // Both variants released their references at the end of the scope, leaving only probe's.
  EXPECT_EQ(RefCount(dispatch), 1u);
}

TEST_F(ComVariantTest, CopyOfAnArrayIsDeep) {
  // Lower bound 1 and two elements, so index 1 is the first element.
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 1, 2);
  LONG index = 1;
  const CComBSTR one(u"one");
  ASSERT_EQ(SafeArrayPutElement(array, &index, one.m_str), S_OK);
  CComVariant source;
  source.vt = VT_ARRAY | VT_BSTR;
  source.parray = array;  // owned by the variant from here

  // The copy duplicates the array and its strings, rather than sharing the SAFEARRAY.
  CComVariant copy(source);
  ASSERT_EQ(copy.vt, VT_ARRAY | VT_BSTR);
  EXPECT_NE(copy.parray, array);
  BSTR first = nullptr;
  ASSERT_EQ(SafeArrayGetElement(copy.parray, &index, &first), S_OK);
  EXPECT_EQ(TextOf(first), u"one");
  // SafeArrayGetElement hands back its own copy of the BSTR, which the caller frees.
  SysFreeString(first);
  LONG upper = 0;
  ASSERT_EQ(SafeArrayGetUBound(copy.parray, 1, &upper), S_OK);
  // Upper bound 2 is the lower bound 1 plus two elements, minus one.
  EXPECT_EQ(upper, 2);
}

TEST_F(ComVariantTest, ReferencesAreCopiedAsPointersAndNeverFreed) {
  CComVariant target(u"owned elsewhere");
  VARIANT by_ref;
  VariantInit(&by_ref);
  by_ref.vt = VT_BYREF | VT_VARIANT;
  by_ref.pvarVal = &target;

  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &by_ref), S_OK);
  // The reference itself is copied, so the copy points at the same VARIANT.
  EXPECT_EQ(copy.pvarVal, &target);
  ASSERT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(target.vt, VT_BSTR);  // not freed through the reference

  // VariantCopyInd copies the referenced value instead.
  ASSERT_EQ(VariantCopyInd(&copy, &by_ref), S_OK);
  EXPECT_EQ(copy.vt, VT_BSTR);
  // A new BSTR, not the one that target still owns.
  EXPECT_NE(copy.bstrVal, target.bstrVal);
  VariantClear(&copy);
}

TEST_F(ComVariantTest, ClearRefusesALockedArrayAndKeepsIt) {
  CComVariant value;
  value.vt = VT_ARRAY | VT_UI1;
  value.parray = SafeArrayCreateVector(VT_UI1, 0, 4);
  // The lock must come first: clearing is what is being refused.
  ASSERT_EQ(SafeArrayLock(value.parray), S_OK);
  EXPECT_EQ(VariantClear(&value), DISP_E_ARRAYISLOCKED);
  // The refusal leaves the variant's type and array in place.
  EXPECT_EQ(value.vt, VT_ARRAY | VT_UI1);
  ASSERT_EQ(SafeArrayUnlock(value.parray), S_OK);
  // Clearing works once the lock count is back to zero.
  EXPECT_EQ(VariantClear(&value), S_OK);  // the array is freed now (leak check)
}

TEST_F(ComVariantTest, UnknownTypesAreRefused) {
  VARIANT odd;
  VariantInit(&odd);
  // A type tag that neither VariantCopy nor VariantClear accepts.
  odd.vt = 0x0FFF;
  VARIANT copy;
  VariantInit(&copy);
  EXPECT_EQ(VariantCopy(&copy, &odd), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantClear(&odd), DISP_E_BADVARTYPE);
  odd.vt = VT_VARIANT;  // only meaningful by reference or as an array element
  EXPECT_EQ(VariantClear(&odd), DISP_E_BADVARTYPE);
}

TEST_F(ComVariantTest, CComVariantPicksTheTypeFromTheArgument) {
  EXPECT_EQ(CComVariant(true).boolVal, VARIANT_TRUE);
  EXPECT_EQ(CComVariant(true).vt, VT_BOOL);
  EXPECT_EQ(CComVariant(3).vt, VT_I4);
  EXPECT_EQ(CComVariant(3u).vt, VT_UI4);
  // The second argument overrides the type that would be picked from the argument, here VT_UI4;
  // VT_DATE on a double works the same way.
  EXPECT_EQ(CComVariant(3u, VT_UINT).vt, VT_UINT);
  EXPECT_EQ(CComVariant(std::int64_t{3}).vt, VT_I8);
  EXPECT_EQ(CComVariant(2.0).vt, VT_R8);
  EXPECT_EQ(CComVariant(2.0, VT_DATE).vt, VT_DATE);
  EXPECT_EQ(CComVariant(u"x").vt, VT_BSTR);
  // A narrow string argument is converted to UTF-16 text: here two bytes become the one unit the
  // test expects.
  EXPECT_EQ(TextOf(CComVariant("\xC3\xA9").bstrVal), u"\u00E9");

  CComVariant value(5);
  value = u"text";  // assignment frees nothing it should keep (leak check)
  EXPECT_EQ(value.vt, VT_BSTR);
  // "text" is neither a boolean word nor a number, so the conversion is refused.
  ASSERT_EQ(value.ChangeType(VT_BOOL), DISP_E_TYPEMISMATCH);

  VARIANT out;
  VariantInit(&out);
  // Detach moves the value into out and leaves value VT_EMPTY.
  ASSERT_EQ(value.Detach(&out), S_OK);
  EXPECT_EQ(value.vt, VT_EMPTY);
  CComVariant again;
  // Attach moves the value back out of out, leaving out VT_EMPTY, so the string has one owner at
  // any time.
  ASSERT_EQ(again.Attach(&out), S_OK);
  EXPECT_EQ(out.vt, VT_EMPTY);
  // The text survived both moves unchanged.
  EXPECT_TRUE(again == CComVariant(u"text"));
}

struct Comparison {
  const char16_t* left;
  const char16_t* right;
  ULONG flags;
  HRESULT expected;
};

TEST_F(ComVariantTest, VarBstrCmpOrdersByCodePointWithOptionalCaseFolding) {
  // With flags 0, units are compared as numbers, so 'k' (0x6B) sorts after 'K' (0x4B).
  // NORM_IGNORECASE also folds Latin-1 and Cyrillic letters. In the last row U+1F600 is stored as
  // a surrogate pair whose first unit, 0xD83D, is below 0xFFFD, yet it must compare greater.
  const Comparison table[] = {
      {u"Korvel", u"Korvel", 0, VARCMP_EQ},
      {u"korvel", u"Korvel", 0, VARCMP_GT},  // letter case counts with flags 0
      {u"korvel", u"Korvel", NORM_IGNORECASE, VARCMP_EQ},
      {u"Quenmar", u"Korvel", 0, VARCMP_GT},
      {u"Kor", u"Korvel", 0, VARCMP_LT},  // a prefix sorts first
      {u"", u"a", 0, VARCMP_LT},
      {u"\u00C9T\u00C9", u"\u00E9t\u00E9", NORM_IGNORECASE, VARCMP_EQ},  // Latin-1
      {u"\u0416", u"\u0436", NORM_IGNORECASE, VARCMP_EQ},                // Cyrillic
      {u"\u0416", u"\u0436", 0, VARCMP_LT},
      {u"\U0001F600", u"\uFFFD", 0, VARCMP_GT},  // by code point, not by UTF-16 unit
  };
  for (const Comparison& row : table) {
    CComBSTR left(row.left);
    CComBSTR right(row.right);
    // The row is identified in the failure message by its index, taken as its distance from the
    // start of the table.
    EXPECT_EQ(VarBstrCmp(left, right, LOCALE_USER_DEFAULT, row.flags), row.expected)
        << "row " << (&row - table);
  }
}

TEST_F(ComVariantTest, VarBstrCmpTreatsNullAsEmptyAndComparesEmbeddedNuls) {
  CComBSTR empty(u"");
  // A null BSTR counts as empty text, so it equals another null and an empty string, and it sorts
  // before "a".
  EXPECT_EQ(VarBstrCmp(nullptr, nullptr, LOCALE_USER_DEFAULT, 0), VARCMP_EQ);
  EXPECT_EQ(VarBstrCmp(nullptr, empty, LOCALE_USER_DEFAULT, 0), VARCMP_EQ);
  EXPECT_EQ(VarBstrCmp(nullptr, CComBSTR(u"a"), LOCALE_USER_DEFAULT, 0), VARCMP_LT);
  const OLECHAR with_nul[] = {u'a', 0, u'b'};
  // Built with an explicit length of 3, so the NUL and 'b' are part of the string.
  CComBSTR longer(3, with_nul);
  // "a" is a prefix of "a", NUL, "b" and sorts first, so the embedded NUL is compared rather than
  // ending the string.
  EXPECT_EQ(VarBstrCmp(CComBSTR(u"a"), longer, LOCALE_SYSTEM_DEFAULT, 0), VARCMP_LT);
}

}  // namespace
