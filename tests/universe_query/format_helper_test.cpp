// Formatting with the current context's default patterns, and every way the
// helper refuses to be built or to format.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "lqtools/exception.h"
#include "tessaran/vsk_format_converter.h"
#include "vskcl/vskcl.h"

namespace {

// A context current on this thread for the test's life.
class CurrentContext {
 public:
  // Every default pattern is set so that a helper can be built. The construction-failure test
  // spoils exactly one of these settings per step.
  CurrentContext() : context_(std::make_unique<vskModifiableContext>("en_US", "")) {
    context_->SetUserLocale("en_GB");
    context_->SetDefaultNumberFormat("#,##0.###");
    context_->SetDefaultDateTimeFormat("yyyy-MM-dd HH:mm:ss");
    context_->SetDefaultDateFormat("dd/MM/yyyy");
    context_->SetDefaultTimeFormat("HH:mm:ss");
    vskContext::setCurrent(context_.get());
  }
  // Clearing the current context also covers destroy(), after which the registered pointer no
  // longer refers to a live context.
  ~CurrentContext() {
    vskContext::setCurrent(nullptr);
  }
  vskModifiableContext& operator*() { return *context_; }
  // Frees the context while leaving it registered as current; the refused-context test depends on
  // this.
  void destroy() { context_.reset(); }

 private:
  std::unique_ptr<vskModifiableContext> context_;
};

// The code and line of the ToolsException `f` throws; {0, 0} when none.
std::pair<int, int> Thrown(const std::function<void()>& f) {
  // Every ToolsException caught must come from vsk_format_converter with empty text. Exceptions of
  // other types pass through to the test.
  try {
    f();
  } catch (const ToolsException& e) {
    EXPECT_EQ(e.GetThrowSite().GetSource(), "vsk_format_converter");
    EXPECT_TRUE(e.GetText().empty());
    return {e.GetCode(), e.GetThrowSite().GetLine()};
  }
  return {0, 0};
}

std::pair<int, int> Construction() {
  return Thrown([] { vskFormatHelper helper; });
}

// The number pattern "#,##0.###" groups by thousands and shows up to three decimals without
// trailing zeros, so 1234567.5 prints as "1,234,567.5". The date and date-time calls each use
// their own default pattern.
TEST(VskFormatHelperTest, FormatsWithTheContextsDefaults) {
  CurrentContext ctx;
  vskFormatHelper helper;
  zq_utf8string out;
  helper.FormatNum(1234567.5, out);
  EXPECT_EQ(out, "1,234,567.5");
  helper.FormatDate(CDateEx(2024, 2, 29, 13, 45, 7), out);
  EXPECT_EQ(out, "29/02/2024");
  helper.FormatDateTime(CDateEx(2024, 2, 29, 13, 45, 7), out);
  EXPECT_EQ(out, "2024-02-29 13:45:07");
}

// Each step spoils one setting, or injects one library failure, into an otherwise valid context
// and expects code 136 with its own throw site. The empty time pattern and the empty locale share
// the throw site of a missing current context.
TEST(VskFormatHelperTest, ConstructionFailuresNameTheirStep) {
  struct Step {
    const char* name;
    std::function<void(vskModifiableContext&)> spoil;
    // Null when the step spoils the context instead of injecting a library failure.
    FmtLib::FailurePoint* failure;
    int line;
  };
  FmtLib::FailurePoint preferences = FmtLib::FailurePoint::CreatePreferences;
  FmtLib::FailurePoint reader = FmtLib::FailurePoint::CreateReader;
  FmtLib::FailurePoint numberFormat = FmtLib::FailurePoint::CreateNumberFormat;
  FmtLib::FailurePoint dateFormat = FmtLib::FailurePoint::CreateDateFormat;
  const std::vector<Step> steps = {
      {"empty time pattern, though unused", [](vskModifiableContext& c) { c.SetDefaultTimeFormat(""); }, nullptr, 408},
      {"empty locale", [](vskModifiableContext& c) { c.SetUserLocale(""); }, nullptr, 408},
      {"preferences", nullptr, &preferences, 420},
      {"unknown locale", [](vskModifiableContext& c) { c.SetUserLocale("xx_XX"); }, nullptr, 425},
      {"no reader", nullptr, &reader, 432},
      {"number pattern", [](vskModifiableContext& c) { c.SetDefaultNumberFormat("'0"); }, nullptr, 437},
      {"number formatter", nullptr, &numberFormat, 442},
      {"date-time pattern", [](vskModifiableContext& c) { c.SetDefaultDateTimeFormat("yyyy'"); }, nullptr, 456},
      {"date-time formatter", nullptr, &dateFormat, 461},
      {"date pattern", [](vskModifiableContext& c) { c.SetDefaultDateFormat("qq"); }, nullptr, 468},
      {"time pattern", [](vskModifiableContext& c) { c.SetDefaultTimeFormat("'"); }, nullptr, 480},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // A fresh context for each step keeps one step's spoiled setting out of the next.
    CurrentContext ctx;
    if (s.spoil) s.spoil(*ctx);
    std::unique_ptr<FmtLib::ScopedFailure> off;
    // Held in a pointer so that the injected failure, when there is one, lasts to the end of the
    // iteration, past the construction attempt.
    if (s.failure) off = std::make_unique<FmtLib::ScopedFailure>(*s.failure);
    EXPECT_EQ(Construction(), std::make_pair(136, s.line));
  }
}

// A freed current context is refused at a throw site of its own, distinct from the one used when
// there is no context at all.
TEST(VskFormatHelperTest, NoUsableContextIsRefused) {
  EXPECT_EQ(Construction(), std::make_pair(136, 408));  // none current
  CurrentContext ctx;
  ctx.destroy();  // current, then deleted: refused, never read
  EXPECT_EQ(Construction(), std::make_pair(136, 496));
}

// Month 0 and a default-constructed date are refused at throw sites that differ from the ones an
// injected library failure reaches. Date calls fail with code 147 and number calls with 146, and
// no failure changes the output.
TEST(VskFormatHelperTest, FormattingFailures) {
  CurrentContext ctx;
  vskFormatHelper helper;
  zq_utf8string out = "kept";
  EXPECT_EQ(Thrown([&] { helper.FormatDate(CDateEx(2024, 0, 1), out); }), std::make_pair(147, 529));
  EXPECT_EQ(Thrown([&] { helper.FormatDateTime(CDateEx(), out); }), std::make_pair(147, 554));
  // From here every library formatting call fails while this guard lives, which is to the end of
  // the test.
  FmtLib::ScopedFailure off(FmtLib::FailurePoint::Format);
  EXPECT_EQ(Thrown([&] { helper.FormatNum(1.0, out); }), std::make_pair(146, 511));
  EXPECT_EQ(Thrown([&] { helper.FormatDate(CDateEx(2024, 1, 1), out); }), std::make_pair(147, 537));
  EXPECT_EQ(Thrown([&] { helper.FormatDateTime(CDateEx(2024, 1, 1), out); }), std::make_pair(147, 565));
  EXPECT_EQ(out, "kept");
}

}  // namespace
