/*
 * Tests the tracing path. A call site first checks the global g_traceIsOff, ShouldTrace_slowpath
 * then compares the level with the limit given to EnableTracing, and STraceObj fills the numbered
 * %n parameters and passes an STraceRecord to the current sink. The fixture installs a sink that
 * collects records and, after each test, disables tracing and removes the sink, because both are
 * process-wide.
 */
#include "quastelw/tracer.h"

#include <gtest/gtest.h>

#include <vector>

#include "quastelw/swcharstring.h"

namespace {

namespace q = QUASTEL_NS;

class TracerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    q::SetTraceSink([this](const q::STraceRecord& record) { records.push_back(record); });
  }
  void TearDown() override {
    q::DisableTracing();
    q::SetTraceSink(nullptr);
  }

  // The call-site pattern: the switch first, then the slow path.
  void traceAtLevel(int level, const char* reason) {
    // The slow-path check runs only when the switch is on, so a disabled trace costs one flag
    // test.
    if (!q::g_traceIsOff && q::ShouldTrace_slowpath(level, __FILE__, __LINE__)) {
      q::STraceObj(level, __FILE__, __LINE__, 2)("recoverable exception:%1", q::STraceParameter(reason));
    }
  }

  std::vector<q::STraceRecord> records;
};

TEST_F(TracerTest, OffUntilEnabledAndLevelsAboveTheLimitAreDropped) {
  EXPECT_TRUE(q::g_traceIsOff);
  traceAtLevel(0, "before");
  EXPECT_TRUE(records.empty());

  q::EnableTracing(1);
  traceAtLevel(0, "kept");
  traceAtLevel(1, "kept too");
  // EnableTracing(1) keeps levels up to and including 1.
  traceAtLevel(2, "dropped");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].text, "recoverable exception:kept");
  EXPECT_EQ(records[0].level, 0);
  EXPECT_EQ(records[0].flags, 2);
  EXPECT_EQ(records[0].file, __FILE__);

  q::DisableTracing();
  traceAtLevel(0, "after");
  EXPECT_EQ(records.size(), 2u);
}

TEST_F(TracerTest, SubstitutesNumberedParameters) {
  // %3 has no argument and stays as written, as does a % not followed by a digit; the wide
  // parameter comes out as UTF-8.
  q::STraceObj(0, "f", 1, 0)("%2 then %1, %3 stays, 100%", q::STraceParameter("a"),
                             q::STraceParameter(q::SWCharString(u"\u00e9")));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text, "\xc3\xa9 then a, %3 stays, 100%");
}

TEST_F(TracerTest, NullTextsAreEmpty) {
  q::STraceObj(0, nullptr, 1, 0)(nullptr);
  q::STraceObj(0, "f", 1, 0)("<%1>", q::STraceParameter(static_cast<const char*>(nullptr)));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].file, "");
  EXPECT_EQ(records[0].text, "");
  EXPECT_EQ(records[1].text, "<>");
}

TEST_F(TracerTest, SetTraceSinkReturnsTheSinkItReplaces) {
  q::STraceSink previous = q::SetTraceSink(nullptr);
  ASSERT_TRUE(previous);
  // The returned sink is the fixture's collector, so calling it directly still adds a record.
  previous(q::STraceRecord{});
  EXPECT_EQ(records.size(), 1u);
  EXPECT_FALSE(q::SetTraceSink(nullptr));
}

}  // namespace
