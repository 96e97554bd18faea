/*
 * Tests the assertion log. SAssert records each report's file, line, expression and optional
 * message and then returns to the caller. A bounded buffer keeps the newest kRecentAssertCapacity
 * reports, while a separate total counts every report, and ShouldAssert is a process-wide switch.
 * The fixture clears the log before each test and turns the switch back on afterwards, because
 * both are shared.
 */
#include "quastelw/sassert.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace q = QUASTEL_NS;

class SAssertTest : public ::testing::Test {
 protected:
  void SetUp() override { q::ResetAssertLog(); }
  void TearDown() override { q::SetShouldAssert(true); }
};

TEST_F(SAssertTest, RecordsEachReportAndReturns) {
  q::SAssert("nxsession", 42, "0");
  q::SAssert("proxy.cpp", 7, "stub != NULL", "the stub object shouldn't be null");
  EXPECT_EQ(q::GetAssertCount(), 2u);
  const auto reports = q::GetRecentAsserts();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].file, "nxsession");
  EXPECT_EQ(reports[0].line, 42);
  EXPECT_EQ(reports[0].expression, "0");
  EXPECT_EQ(reports[0].message, "");
  EXPECT_EQ(reports[1].message, "the stub object shouldn't be null");
}

TEST_F(SAssertTest, NullTextsAreRecordedAsEmpty) {
  q::SAssert(nullptr, 0, nullptr, nullptr);
  ASSERT_EQ(q::GetRecentAsserts().size(), 1u);
  EXPECT_EQ(q::GetRecentAsserts()[0].file, "");
}

TEST_F(SAssertTest, KeepsTheMostRecentAndCountsAll) {
  const std::size_t total = q::kRecentAssertCapacity + 5;
  for (std::size_t i = 0; i < total; ++i) q::SAssert("f", static_cast<int>(i), "x");
  EXPECT_EQ(q::GetAssertCount(), total);
  const auto reports = q::GetRecentAsserts();
  ASSERT_EQ(reports.size(), q::kRecentAssertCapacity);
  EXPECT_EQ(reports.front().line, 5);
  EXPECT_EQ(reports.back().line, static_cast<int>(total - 1));
}

TEST_F(SAssertTest, ShouldAssertIsAProcessSetting) {
  EXPECT_TRUE(q::ShouldAssert());
  q::SetShouldAssert(false);
  EXPECT_FALSE(q::ShouldAssert());
}

}  // namespace
