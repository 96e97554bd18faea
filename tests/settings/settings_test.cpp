#include "settings/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace {

namespace settings = tessaran::settings;

// Sets one variable for the scope of a test and puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) saved_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

constexpr char kName[] = "TESSARAN_SETTINGS_TEST_VALUE";

TEST(Settings, UnsetAndEmptyTakeTheDefault) {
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
    EXPECT_EQ(settings::Number(kName, 0, 0xffffffffu, "bytes"), 4294967295u);
  }
  {
    ScopedVariable variable(kName, "0x1f");
    EXPECT_EQ(settings::Number(kName, 0, 100, "level bits", /*hexAllowed=*/true), 31u);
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
  enum Reader { kNumber, kHexNumber, kChoice, kPath };
  const struct {
    Reader reader;
    const char* value;
    const char* message;
  } cases[] = {
      {kNumber, "12ms", "=\"12ms\": expected a whole number of milliseconds from 0 to 4294967295"},
      {kNumber, "-5", "=\"-5\": expected a whole number of milliseconds from 0 to 4294967295"},
      {kNumber, " 5", "=\" 5\": expected a whole number of milliseconds from 0 to 4294967295"},
      {kNumber, "4294967296", "=\"4294967296\": expected a whole number of milliseconds from 0 to 4294967295"},
      {kNumber, "99999999999999999999999", "=\"99999999999999999999999\": expected a whole number of "
                                           "milliseconds from 0 to 4294967295"},
      {kNumber, "0x10", "=\"0x10\": expected a whole number of milliseconds from 0 to 4294967295"},
      {kHexNumber, "0x", "=\"0x\": expected a whole number of level bits from 0 to 2147483647 "
                         "(decimal, or hexadecimal after 0x)"},
      {kHexNumber, "0xfg", "=\"0xfg\": expected a whole number of level bits from 0 to 2147483647 "
                           "(decimal, or hexadecimal after 0x)"},
      {kChoice, "1.1", "=\"1.1\": expected \"1.2\" or \"1.0\""},
      {kChoice, "1.0 ", "=\"1.0 \": expected \"1.2\" or \"1.0\""},
      {kPath, "relative/dir", "=\"relative/dir\": expected an absolute path"},
      {kPath, "a\nb", "=\"a?b\": expected an absolute path"},  // one line, whatever the value holds
  };
  for (const auto& c : cases) {
    ScopedVariable variable(kName, c.value);
    try {
      switch (c.reader) {
        case kNumber: settings::Number(kName, 0, 0xffffffffu, "milliseconds"); break;
        case kHexNumber: settings::Number(kName, 0, 0x7fffffff, "level bits", true); break;
        case kChoice: settings::Choice(kName, {"1.2", "1.0"}); break;
        case kPath: settings::AbsolutePath(kName); break;
      }
      ADD_FAILURE() << "accepted: " << c.value;
    } catch (const settings::SettingError& e) {
      EXPECT_EQ(std::string(kName) + c.message, e.what());
      EXPECT_STREQ(kName, e.name());
    }
  }
}

TEST(Settings, ASecretValueIsNeverShown) {
  const std::string message = settings::MalformedMessage(settings::kSecretKey, "deadbeef", "64 hex digits", true);
  EXPECT_EQ(message, "TESSARAN_SECRET_KEY (value not shown): expected 64 hex digits");
}

}  // namespace
