// VariantChangeType: the conversion table and its failures.
#include <cmath>
#include <limits>
#include <string>

#include "com_test_support.h"

namespace {

using com_testing::ComTest;
using com_testing::TextOf;

using ComVariantChangeTest = ComTest;

CComVariant Text(const char16_t* text) { return CComVariant(text); }
// Builds a VT_DATE variant from a count of days. The table pairs Date(2.0) with "1900-01-01" and
// Date(45000.5) with "2023-03-15 12:00:00", so day 0 is 1899-12-30 and the fraction is the time of
// day (0.5 gives 12:00).
CComVariant Date(double days) { return CComVariant(days, VT_DATE); }

// Source value, target type, expected value (compared with CComVariant's ==).
struct Conversion {
  // Passed to SCOPED_TRACE, so a failing check names its row.
  const char* name;
  CComVariant source;
  VARTYPE target;
  // Checked twice: once for its type tag and once with ==, so a right value of the wrong type
  // still fails.
  CComVariant expected;
};

TEST_F(ComVariantChangeTest, ConvertsBetweenNumbersBooleansTextsAndDates) {
  // Integer targets round half to even (2.5 gives 2, 3.5 gives 4, -2.5 gives -2). True becomes -1
  // both as I4 and as text, and EMPTY becomes 0 or empty text. Whole days print only a date, and
  // values below 1 print only a time. For negative dates the fraction still counts forward from
  // the day: -1.25 is day -1, which is 1899-12-29, plus 0.25 of a day, which is 06:00.
  const Conversion table[] = {
      {"text to I4", Text(u"600"), VT_I4, CComVariant(600)},
      {"text with blanks and sign", Text(u"  -42 "), VT_I4, CComVariant(-42)},
      {"text with fraction rounds half to even", Text(u"2.5"), VT_I4, CComVariant(2)},
      {"text with exponent", Text(u"1.5e3"), VT_I4, CComVariant(1500)},
      {"text to R8", Text(u"12.5"), VT_R8, CComVariant(12.5)},
      {"text to UI1", Text(u"255"), VT_UI1, CComVariant(BYTE{255})},
      {"text to I8 at the limit", Text(u"9223372036854775807"), VT_I8,
       CComVariant(std::int64_t{9223372036854775807})},
      {"I4 to text", CComVariant(-17), VT_BSTR, Text(u"-17")},
      {"UI4 to text", CComVariant(4000000000u), VT_BSTR, Text(u"4000000000")},
      {"R8 to text", CComVariant(12.5), VT_BSTR, Text(u"12.5")},
      {"R8 one tenth to text", CComVariant(0.1), VT_BSTR, Text(u"0.1")},
      {"R8 large to text", CComVariant(1e20), VT_BSTR, Text(u"1E+20")},
      {"R4 to text", CComVariant(0.1f), VT_BSTR, Text(u"0.1")},
      {"BOOL true to text", CComVariant(true), VT_BSTR, Text(u"-1")},
      {"BOOL false to text", CComVariant(false), VT_BSTR, Text(u"0")},
      {"EMPTY to text", CComVariant(), VT_BSTR, Text(u"")},
      {"EMPTY to I4", CComVariant(), VT_I4, CComVariant(0)},
      {"I4 to BOOL", CComVariant(5), VT_BOOL, CComVariant(true)},
      {"zero to BOOL", CComVariant(0), VT_BOOL, CComVariant(false)},
      {"BOOL to I4", CComVariant(true), VT_I4, CComVariant(-1)},
      {"text True to BOOL", Text(u"True"), VT_BOOL, CComVariant(true)},
      {"text false any case to BOOL", Text(u"fAlSe"), VT_BOOL, CComVariant(false)},
      {"text number to BOOL", Text(u"-1"), VT_BOOL, CComVariant(true)},
      {"text zero to BOOL", Text(u"0"), VT_BOOL, CComVariant(false)},
      {"R8 to I4 rounds half to even", CComVariant(3.5), VT_I4, CComVariant(4)},
      {"R8 negative half to even", CComVariant(-2.5), VT_I4, CComVariant(-2)},
      {"I4 to R8", CComVariant(7), VT_R8, CComVariant(7.0)},
      {"I4 to DATE", CComVariant(2), VT_DATE, Date(2.0)},
      {"DATE to R8", Date(45000.25), VT_R8, CComVariant(45000.25)},
      {"DATE to text", Date(45000.5), VT_BSTR, Text(u"2023-03-15 12:00:00")},
      {"DATE without time to text", Date(2.0), VT_BSTR, Text(u"1900-01-01")},
      {"time of day 0 to text", Date(0.25), VT_BSTR, Text(u"06:00:00")},
      {"date before 1899-12-30 to text", Date(-1.25), VT_BSTR, Text(u"1899-12-29 06:00:00")},
      {"text to DATE", Text(u"2023-03-15 12:00:00"), VT_DATE, Date(45000.5)},
      {"text with T to DATE", Text(u"2023-03-15T06:00"), VT_DATE, Date(45000.25)},
      {"time text to DATE", Text(u"18:00"), VT_DATE, Date(0.75)},
      {"old date text", Text(u"1899-12-29 06:00:00"), VT_DATE, Date(-1.25)},
      {"anything to EMPTY", Text(u"x"), VT_EMPTY, CComVariant()},
  };
  // Rows run in table order inside one test, each with its own trace.
  for (const Conversion& row : table) {
    SCOPED_TRACE(row.name);
    // Starts as VT_EMPTY for every row, so nothing is carried over from the row before.
    CComVariant result;
    // ASSERT leaves the test body, so a failing HRESULT ends the loop and the later rows are not
    // checked.
    ASSERT_EQ(VariantChangeType(&result, &row.source, 0, row.target), S_OK);
    EXPECT_EQ(result.vt, row.expected.vt);
    // Prints the text only for VT_BSTR results; any other type streams an empty message.
    EXPECT_TRUE(result == row.expected)
        << (result.vt == VT_BSTR ? com_testing::Printable(result.bstrVal) : "");
  }
}

// Without the flag, true becomes "-1" (see the table); VARIANT_ALPHABOOL writes the word instead.
TEST_F(ComVariantChangeTest, AlphaBoolFlagWritesTrueAndFalse) {
  CComVariant result;
  const CComVariant yes(true);
  ASSERT_EQ(VariantChangeType(&result, &yes, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
  EXPECT_EQ(TextOf(result.bstrVal), u"True");
}

TEST_F(ComVariantChangeTest, DateTextRoundTrips) {
  // Each value goes DATE to text and back to DATE. 45000.999988425926 is 45000 days plus
  // 86399/86400 of a day, the last whole second before midnight.
  for (double days : {0.0, 1.0, 45000.5, 45000.999988425926, -1.25, -657434.0, 2958465.0}) {
    SCOPED_TRACE(days);
    CComVariant text;
    const CComVariant date = Date(days);
    ASSERT_EQ(VariantChangeType(&text, &date, 0, VT_BSTR), S_OK);
    CComVariant back;
    ASSERT_EQ(VariantChangeType(&back, &text, 0, VT_DATE), S_OK);
    // A tolerance of one second, since the text form is checked only to whole seconds.
    EXPECT_NEAR(back.date, days, 1.0 / 86400.0);
  }
}

struct Failure {
  const char* name;
  CComVariant source;
  VARTYPE target;
  // Expected return code; the destination must stay unchanged for every row.
  HRESULT expected;
};

TEST_F(ComVariantChangeTest, ReportsMismatchOverflowAndBadTypes) {
  CComVariant null_value;
  // Marked VT_NULL by setting the tag directly on an empty variant.
  null_value.vt = VT_NULL;
  // A VT_ERROR variant carrying the code 5.
  CComVariant error_value(5, VT_ERROR);
  // DISP_E_TYPEMISMATCH covers text that does not parse as a whole: "12abc", "inf", a non-ASCII
  // digit and an impossible day such as 2023-02-30. It also covers NULL, ERROR and object targets.
  // DISP_E_OVERFLOW covers values that parse but do not fit the target, NaN to an integer
  // included. DISP_E_BADVARTYPE covers targets that are not handled at all.
  const Failure table[] = {
      {"non-numeric text", Text(u"abc"), VT_I4, DISP_E_TYPEMISMATCH},
      {"empty text to number", Text(u""), VT_I4, DISP_E_TYPEMISMATCH},
      {"number with trailing letters", Text(u"12abc"), VT_R8, DISP_E_TYPEMISMATCH},
      {"text n/a to R8", Text(u"n/a"), VT_R8, DISP_E_TYPEMISMATCH},
      {"inf is not a number text", Text(u"inf"), VT_R8, DISP_E_TYPEMISMATCH},
      {"text neither boolean nor number", Text(u"yes"), VT_BOOL, DISP_E_TYPEMISMATCH},
      {"malformed date", Text(u"2023-02-30"), VT_DATE, DISP_E_TYPEMISMATCH},
      {"date text garbage", Text(u"tomorrow"), VT_DATE, DISP_E_TYPEMISMATCH},
      {"non-ASCII digits", Text(u"\u0661"), VT_I4, DISP_E_TYPEMISMATCH},
      {"I4 range", Text(u"2147483648"), VT_I4, DISP_E_OVERFLOW},
      {"UI1 range", CComVariant(256), VT_UI1, DISP_E_OVERFLOW},
      {"negative to unsigned", CComVariant(-1), VT_UI4, DISP_E_OVERFLOW},
      {"R8 to I2 range", CComVariant(40000.0), VT_I2, DISP_E_OVERFLOW},
      {"NaN to integer", CComVariant(std::numeric_limits<double>::quiet_NaN()), VT_I4, DISP_E_OVERFLOW},
      {"R8 to R4 range", CComVariant(1e300), VT_R4, DISP_E_OVERFLOW},
      {"huge text", Text(u"1e400"), VT_R8, DISP_E_OVERFLOW},
      {"number past the last date", CComVariant(3e6), VT_DATE, DISP_E_OVERFLOW},
      {"stored date out of range to text", Date(1e7), VT_BSTR, DISP_E_OVERFLOW},
      {"NULL to text", null_value, VT_BSTR, DISP_E_TYPEMISMATCH},
      {"NULL to number", null_value, VT_I4, DISP_E_TYPEMISMATCH},
      {"ERROR to text", error_value, VT_BSTR, DISP_E_TYPEMISMATCH},
      {"text to DISPATCH", Text(u"x"), VT_DISPATCH, DISP_E_TYPEMISMATCH},
      {"EMPTY to DISPATCH", CComVariant(), VT_DISPATCH, DISP_E_TYPEMISMATCH},
      {"I4 to array", CComVariant(1), VT_ARRAY | VT_I4, DISP_E_TYPEMISMATCH},
      {"to CY is not held", CComVariant(1), VT_CY, DISP_E_BADVARTYPE},
      {"to VARIANT is not a value type", CComVariant(1), VT_VARIANT, DISP_E_BADVARTYPE},
  };
  for (const Failure& row : table) {
    SCOPED_TRACE(row.name);
    // Preset to I4 99 so the checks after the call can tell an untouched destination from a
    // cleared or partly written one.
    CComVariant result(99);
    // EXPECT rather than ASSERT, so every row is checked even after one fails.
    EXPECT_EQ(VariantChangeType(&result, &row.source, 0, row.target), row.expected);
    // A failed conversion leaves the destination as it was.
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 99);
  }
}

TEST_F(ComVariantChangeTest, InPlaceConversionFreesTheOldValueOnlyOnSuccess) {
  CComVariant value(u"600");
  // Source and destination are the same variant, so the BSTR has to be read before it is released.
  ASSERT_EQ(VariantChangeType(&value, &value, 0, VT_I4), S_OK);  // the text is freed (leak check)
  EXPECT_EQ(value.vt, VT_I4);
  EXPECT_EQ(value.lVal, 600);

  CComVariant text(u"not a number");
  // In place, a failed parse must keep the source text, because the source is also the
  // destination.
  EXPECT_EQ(VariantChangeType(&text, &text, 0, VT_I4), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(text.vt, VT_BSTR);
  EXPECT_EQ(TextOf(text.bstrVal), u"not a number");
}

TEST_F(ComVariantChangeTest, ReadsThroughReferences) {
  LONG number = 41;
  VARIANT by_ref;
  VariantInit(&by_ref);
  // A by-reference I4 pointing at a local; the LONG behind the pointer is what gets converted.
  by_ref.vt = VT_BYREF | VT_I4;
  by_ref.plVal = &number;
  CComVariant text;
  ASSERT_EQ(VariantChangeType(&text, &by_ref, 0, VT_BSTR), S_OK);
  EXPECT_EQ(TextOf(text.bstrVal), u"41");

  // VT_BYREF|VT_VARIANT: the referenced VARIANT is read, not copied.
  CComVariant inner(u"7");
  VARIANT by_variant;
  VariantInit(&by_variant);
  by_variant.vt = VT_BYREF | VT_VARIANT;
  by_variant.pvarVal = &inner;
  // The whole by-reference variant is replaced by a plain VT_I4, while the VARIANT it pointed to
  // keeps its text.
  ASSERT_EQ(VariantChangeType(&by_variant, &by_variant, 0, VT_I4), S_OK);
  EXPECT_EQ(by_variant.vt, VT_I4);
  EXPECT_EQ(by_variant.lVal, 7);
  EXPECT_EQ(inner.vt, VT_BSTR);  // the referenced value is untouched

  VARIANT dangling;
  VariantInit(&dangling);
  dangling.vt = VT_BYREF | VT_I4;
  dangling.plVal = nullptr;
  // A by-reference variant with a null pointer is rejected as an argument error, not as a type
  // mismatch.
  EXPECT_EQ(VariantChangeType(&text, &dangling, 0, VT_BSTR), E_INVALIDARG);
}

TEST_F(ComVariantChangeTest, ObjectsConvertThroughQueryInterface) {
  auto probe = com::MakeComObject<com_testing::Probe>();
  // The IUnknown is reached through IPlain, so the variant holds a different interface pointer
  // from the IDispatch expected below.
  CComVariant unknown(static_cast<IUnknown*>(static_cast<com_testing::IPlain*>(probe)));
  ASSERT_EQ(unknown.vt, VT_UNKNOWN);

  CComVariant dispatch;
  ASSERT_EQ(VariantChangeType(&dispatch, &unknown, 0, VT_DISPATCH), S_OK);
  ASSERT_EQ(dispatch.vt, VT_DISPATCH);
  // The same object, reached through its automation interface, with its own reference.
  EXPECT_EQ(dispatch.pdispVal, static_cast<IDispatch*>(static_cast<com_testing::IProbe*>(probe)));
  // Three references: the one held by probe, the one held by unknown, and the new one held by
  // dispatch.
  EXPECT_EQ(com_testing::RefCount(static_cast<com_testing::IProbe*>(probe)), 3u);

  // Objects have no value to convert to text here (no late binding).
  CComVariant text;
  // The text conversion is refused even though the object does support IDispatch.
  EXPECT_EQ(VariantChangeType(&text, &dispatch, 0, VT_BSTR), DISP_E_TYPEMISMATCH);

  // An object without IDispatch cannot become VT_DISPATCH.
  auto bare = com::MakeComObject<com_testing::Bare>();
  CComVariant bare_unknown(static_cast<IUnknown*>(bare));
  EXPECT_EQ(VariantChangeType(&text, &bare_unknown, 0, VT_DISPATCH), DISP_E_TYPEMISMATCH);
  // The failed conversion leaves no extra reference on the object.
  EXPECT_EQ(com_testing::RefCount(bare), 2u);  // the pointer and the VARIANT, nothing more
}

}  // namespace
