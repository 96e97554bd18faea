// BSTR storage and CComBSTR ownership.
#include <cstring>
#include <utility>

#include "com_test_support.h"

namespace {

using com_testing::ComTest;
using com_testing::TextOf;

using ComBstrTest = ComTest;

TEST_F(ComBstrTest, LengthPrefixCountsEmbeddedNulsAndTextEndsWithNul) {
  const OLECHAR text[] = {u'a', 0, u'b', 0, u'c'};
  BSTR b = SysAllocStringLen(text, 5);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringLen(b), 5u);
  EXPECT_EQ(SysStringByteLen(b), 10u);
  EXPECT_EQ(TextOf(b), std::u16string(text, 5));
  EXPECT_EQ(b[5], 0);  // terminated after the counted text
  SysFreeString(b);

  // SysAllocString stops at the first NUL.
  b = SysAllocString(text);
  EXPECT_EQ(SysStringLen(b), 1u);
  SysFreeString(b);
}

TEST_F(ComBstrTest, NullAndEmptyAreDistinctButBothHaveLengthZero) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  SysFreeString(nullptr);  // no effect

  BSTR empty = SysAllocString(u"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  EXPECT_EQ(empty[0], 0);
  SysFreeString(empty);

  // A null source with a length gives zeroed characters.
  BSTR zeros = SysAllocStringLen(nullptr, 3);
  EXPECT_EQ(TextOf(zeros), std::u16string(3, u'\0'));
  SysFreeString(zeros);
}

TEST_F(ComBstrTest, ByteLengthKeepsOddByteCounts) {
  BSTR b = SysAllocStringByteLen("abc", 3);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringByteLen(b), 3u);
  EXPECT_EQ(SysStringLen(b), 1u);
  EXPECT_EQ(std::memcmp(b, "abc", 4), 0);  // bytes plus a NUL
  SysFreeString(b);
}

TEST_F(ComBstrTest, ReAllocMayCopyFromTheStringItReplaces) {
  BSTR b = SysAllocString(u"hello world");
  ASSERT_EQ(SysReAllocString(&b, b + 6), 1);
  EXPECT_EQ(TextOf(b), u"world");
  ASSERT_EQ(SysReAllocStringLen(&b, b, 3), 1);
  EXPECT_EQ(TextOf(b), u"wor");
  ASSERT_EQ(SysReAllocString(&b, nullptr), 1);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(SysStringLen(b), 0u);
  SysFreeString(b);
}

TEST_F(ComBstrTest, CComBSTRCopiesMovesAttachesAndDetaches) {
  CComBSTR a(u"alpha");
  CComBSTR copy(a);
  EXPECT_NE(copy.m_str, a.m_str);  // its own storage
  EXPECT_TRUE(copy == a);

  CComBSTR moved(std::move(copy));
  EXPECT_EQ(copy.m_str, nullptr);
  EXPECT_TRUE(moved == u"alpha");

  BSTR raw = moved.Detach();
  EXPECT_EQ(moved.m_str, nullptr);
  CComBSTR owner;
  owner.Attach(raw);  // takes ownership: freed by owner's destructor
  EXPECT_EQ(owner.m_str, raw);

  // Copy() gives the caller an independent BSTR.
  BSTR out = nullptr;
  ASSERT_EQ(owner.CopyTo(&out), S_OK);
  EXPECT_NE(out, owner.m_str);
  SysFreeString(out);

  a = a;  // self-assignment keeps the text
  EXPECT_TRUE(a == u"alpha");
  CComBSTR target(u"dropped");
  target = std::move(a);  // the old text is freed (leak check), the new one handed over
  EXPECT_EQ(a.m_str, nullptr);
  EXPECT_TRUE(target == u"alpha");
}

TEST_F(ComBstrTest, CComBSTRAddressOfFreesTheOldTextForOutParameters) {
  CComBSTR b(u"old");
  BSTR* slot = &b;
  EXPECT_EQ(*slot, nullptr);  // old text freed (the leak check would catch it otherwise)
  *slot = SysAllocString(u"new");
  EXPECT_TRUE(b == u"new");
}

TEST_F(ComBstrTest, CComBSTRKeepsEmbeddedNulsThroughCopyAndAppend) {
  const OLECHAR text[] = {u'x', 0, u'y'};
  CComBSTR b(3, text);
  EXPECT_EQ(b.Length(), 3u);
  CComBSTR copy(b);
  EXPECT_EQ(copy.Length(), 3u);
  ASSERT_EQ(copy.AppendBSTR(b), S_OK);
  EXPECT_EQ(TextOf(copy), std::u16string(text, 3) + std::u16string(text, 3));
  // A text with the same characters up to the NUL is not equal.
  EXPECT_FALSE(b == u"x");
}

TEST_F(ComBstrTest, CComBSTRAppendsToItselfAndFromNull) {
  CComBSTR b(u"ab");
  ASSERT_EQ(b.Append(b), S_OK);
  EXPECT_TRUE(b == u"abab");
  ASSERT_EQ(b.Append(b.m_str + 1, 2), S_OK);  // a part of itself
  EXPECT_TRUE(b == u"ababba");

  CComBSTR empty;
  ASSERT_EQ(empty.Append(u"x"), S_OK);
  EXPECT_TRUE(empty == u"x");
  empty += CComBSTR("y");
  EXPECT_TRUE(empty == u"xy");
}

TEST_F(ComBstrTest, CComBSTRComparesNullEqualToEmptyExceptAgainstNullptr) {
  CComBSTR null_text;
  CComBSTR empty_text(u"");
  EXPECT_TRUE(null_text == empty_text);
  EXPECT_TRUE(null_text == nullptr);
  EXPECT_FALSE(empty_text == nullptr);
  EXPECT_TRUE(!null_text);
  EXPECT_FALSE(!empty_text);
  EXPECT_TRUE(u"" == null_text);
  EXPECT_TRUE(CComBSTR(u"a") < CComBSTR(u"b"));
  EXPECT_TRUE(CComBSTR(u"B") < CComBSTR(u"a"));  // case counts: code-point order
}

TEST_F(ComBstrTest, CComBSTRFromUtf8) {
  // "é" (2 bytes), "€" (3 bytes), U+1F600 (4 bytes, a surrogate pair in UTF-16).
  CComBSTR b("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(TextOf(b), u"a\u00E9\u20AC\U0001F600");
  // Malformed input becomes U+FFFD, never a read past the text.
  CComBSTR bad("x\xC3");
  EXPECT_EQ(TextOf(bad), u"x\uFFFD");
  CComBSTR overlong("\xC0\xAF");
  EXPECT_EQ(TextOf(overlong), u"\uFFFD");
  CComBSTR none(static_cast<const char*>(nullptr));
  EXPECT_EQ(none.m_str, nullptr);
}

}  // namespace
