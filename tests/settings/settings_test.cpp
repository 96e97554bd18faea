/*
 * Exercises the settings readers directly on one test variable. An unset or empty variable yields
 * no value, and well-formed values parse. Each malformed value throws a SettingError whose
 * one-line text names the variable, its quoted value and what was expected. Numbers take decimal,
 * or hexadecimal after 0x or 0X, within the given range; choices must match exactly; paths must be
 * absolute. A message built for a secret leaves the value out.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "scoped_variable.h"

namespace {

namespace settings = tessaran::settings;

// No setting the tests read elsewhere has this name, so setting and clearing it touches nothing
// else.
constexpr char kName[] = "TESSARAN_SETTINGS_TEST_VALUE";

TEST(Settings, UnsetAndEmptyTakeTheDefault) {
  // Both the unset variable (nullptr) and the empty string must read as no value for every reader.
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    ScopedVariable variable(kName, value);
    EXPECT_FALSE(settings::Text(kName));
    EXPECT_FALSE(settings::Number(kName, 0, 10, "bytes"));
    EXPECT_FALSE(settings::Choice(kName, {"a", "b"}));
    EXPECT_FALSE(settings::AbsolutePath(kName));
  }
}

TEST(Settings, WellFormedValuesAreRead) {
  {
    ScopedVariable variable(kName, "4294967295");
    // The upper bound is inclusive: 4294967295 equals the maximum and is accepted, while
    // 4294967296 is rejected below.
    EXPECT_EQ(settings::Number(kName, 0, 0xffffffffu, "bytes"), 4294967295u);
  }
  // Every number reads the same way: decimal, or hexadecimal after 0x.
  {
    ScopedVariable variable(kName, "0x1f");
    // "0x1f" is 31, which lies within the range 0 to 100.
    EXPECT_EQ(settings::Number(kName, 0, 100, "level bits"), 31u);
  }
  {
    ScopedVariable variable(kName, "0X100000");
    EXPECT_EQ(settings::Number(kName, 0, 0xffffffffu, "bytes"), 0x100000u);
  }
  {
    ScopedVariable variable(kName, "1.0");
    EXPECT_EQ(settings::Choice(kName, {"1.2", "1.0"}), std::string("1.0"));
  }
  {
    ScopedVariable variable(kName, "/srv/x");
    EXPECT_EQ(settings::AbsolutePath(kName), std::string("/srv/x"));
  }
}

// Each malformed value throws one line naming the variable, its value and
// what was expected.
TEST(Settings, MalformedValuesAreErrorsNamingVariableValueAndExpectation) {
  // The tag picks which reader a case calls.
  enum Reader { kNumber, kChoice, kPath };
  const std::string ms =
      ": expected a whole number of milliseconds from 0 to 4294967295 (decimal, or hexadecimal after 0x)";
  const struct {
    Reader reader;
    const char* value;
    std::string message;
  } cases[] = {
      {kNumber, "12ms", "=\"12ms\"" + ms},
      {kNumber, "-5", "=\"-5\"" + ms},
      {kNumber, " 5", "=\" 5\"" + ms},
      {kNumber, "4294967296", "=\"4294967296\"" + ms},
      {kNumber, "0x100000000", "=\"0x100000000\"" + ms},
      {kNumber, "99999999999999999999999", "=\"99999999999999999999999\"" + ms},
      {kNumber, "0x", "=\"0x\"" + ms},
      {kNumber, "0x-1", "=\"0x-1\"" + ms},
      {kNumber, "0xfg", "=\"0xfg\"" + ms},
      {kNumber, "1e3", "=\"1e3\"" + ms},
      {kChoice, "1.1", "=\"1.1\": expected \"1.2\" or \"1.0\""},
      {kChoice, "1.0 ", "=\"1.0 \": expected \"1.2\" or \"1.0\""},
      {kPath, "relative/dir", "=\"relative/dir\": expected an absolute path"},
      {kPath, "a\nb", "=\"a?b\": expected an absolute path"},  // one line, whatever the value holds
  };
  // Each message is the variable name, "=", the quoted value, then the expectation. " 5" fails on
  // the leading space, "0x" has no digits, "1e3" has an exponent, and "0x100000000" exceeds the
  // range. In "a\nb" the newline is shown as "?", so the message stays on one line.
  for (const auto& c : cases) {
    ScopedVariable variable(kName, c.value);
    try {
      switch (c.reader) {
        case kNumber: settings::Number(kName, 0, 0xffffffffu, "milliseconds"); break;
        case kChoice: settings::Choice(kName, {"1.2", "1.0"}); break;
        case kPath: settings::AbsolutePath(kName); break;
      }
      // This is reached only when the reader returned instead of throwing.
      ADD_FAILURE() << "accepted: " << c.value;
    } catch (const settings::SettingError& e) {
      EXPECT_EQ(std::string(kName) + c.message, e.what());
      // name() gives the variable alone, apart from the full message.
      EXPECT_STREQ(kName, e.name());
    }
  }
}

TEST(Settings, ASecretValueIsNeverShown) {
  // With the last argument true, the message puts "(value not shown)" where the quoted value would
  // be.
  const std::string message = settings::MalformedMessage(settings::kSecretKey, "deadbeef", "64 hex digits", true);
  EXPECT_EQ(message, "TESSARAN_SECRET_KEY (value not shown): expected 64 hex digits");
}

}  // namespace
