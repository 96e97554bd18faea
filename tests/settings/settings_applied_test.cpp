// Each malformed setting is reported where the library applies it: the first
// error record names the variable, its value and what was expected, and what
// needs the setting fails with that message rather than another one.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "lqtools/log.h"
#include "lqtools/paths.h"
#include "norvex/except/system_exceptions.h"
#include "norvex/object/ob_orb_settings.h"
#include "rendohelper/server_registry.h"
#include "rendohelper/temporary_files.h"
#include "support/giop_script_peer.h"
#include "support/process_of_its_own.h"

#include "scoped_variable.h"

namespace {

using RENDO_NS::ServerRegistry;

// Keeps only the text of Error records, in the order they were logged, so a test can check the
// first error and scan all of them. Records of any other kind are dropped.
std::vector<std::string> ErrorTexts(const lqtools::test::LogCapture& log) {
  std::vector<std::string> texts;
  for (const lqtools::LogRecord& record : log.records()) {
    if (record.kind == lqtools::LogKind::Error) texts.push_back(record.text);
  }
  return texts;
}

// This is the suffix every numeric expectation ends with, the same one the number reader's message
// carries in the settings tests.
constexpr const char* kNumberExpected = " (decimal, or hexadecimal after 0x)";

// A registered, well-formed server: only the ORB setting is at fault. The
// ORB reads its settings once they parse, and keeps them for the rest of the
// process, so this case runs in a process of its own.
TEST(SettingsApplied, AMalformedOrbSettingIsNamedByTheServerLookup) {
  // Outside a process of its own, the test returns at once without checking anything. Only the
  // dedicated process runs the body.
  if (!tessaran_test::InAProcessOfItsOwn()) return;
  giop_test::ProfileSpec profile;
  // The profile only has to be well formed, so any port will do. Each case expects the lookup to
  // throw because of its malformed setting.
  profile.port = 1;
  // Registers "demo-cms" for the whole test. Each case then differs from the mended state by its
  // one malformed variable alone.
  const ScopedVariable servers(ServerRegistry::kListSetting,
                               "demo-cms=" + giop_test::IorString("IDL:Test/Peer:1.0", {profile}));
  const struct {
    const char* name;
    const char* value;
    std::string expected;
  } cases[] = {
      {"TESSARAN_ORB_GIOP_VERSION", "9.9", "\"1.2\" or \"1.0\""},
      {"TESSARAN_ORB_CALL_TIMEOUT_MS", "-1",
       std::string("a whole number of milliseconds from 0 to 4294967295") + kNumberExpected},
      {"TESSARAN_ORB_CONNECT_TIMEOUT_MS", "-1",
       std::string("a whole number of milliseconds from 0 to 4294967295") + kNumberExpected},
      {"TESSARAN_ORB_MAX_MESSAGE", "-1", std::string("a whole number of bytes from 0 to 4294967295") + kNumberExpected},
  };
  // Each case expects one message in two places: the CORBA_INITIALIZE reason and the first logged
  // error. For example, TESSARAN_ORB_GIOP_VERSION="9.9" must give TESSARAN_ORB_GIOP_VERSION="9.9":
  // expected "1.2" or "1.0".
  for (const auto& c : cases) {
    // This is scoped to one iteration. The final lookup relies on the variable being mended once
    // the iteration ends.
    const ScopedVariable malformed(c.name, c.value);
    const std::string message = std::string(c.name) + "=\"" + c.value + "\": expected " + c.expected;
    // The capture starts before the lookup, so errors logged while the setting is applied are
    // recorded.
    lqtools::test::LogCapture log;
    try {
      ServerRegistry::lookup("demo-cms");
      // This is reached only if the lookup returned. An exception of any other type escapes the
      // catch and fails the test.
      ADD_FAILURE() << c.name << "=" << c.value << " was accepted";
    } catch (const CORBA_INITIALIZE& e) {
      EXPECT_EQ(message, e.reason());
    }
    const std::vector<std::string> errors = ErrorTexts(log);
    ASSERT_FALSE(errors.empty()) << c.name;
    EXPECT_EQ(message, errors.front());
    // No error record may say the setting was ignored. Each case must fail on its setting, not
    // carry on past it.
    for (const std::string& error : errors) EXPECT_EQ(error.find("ignored"), std::string::npos) << error;
  }
  // Mended, the same registration is found.
  EXPECT_EQ(1u, ServerRegistry::lookup("demo-cms").size());
}

// Every numeric setting reads numbers the same way.
TEST(SettingsApplied, OrbNumbersTakeHexadecimalLikeTheLogMask) {
  // Together with the "0X" spelling below, this shows both prefixes are read. 0x100000 gives
  // 1048576 bytes and 0X3e8 gives 1000 ms.
  const ScopedVariable maxMessage("TESSARAN_ORB_MAX_MESSAGE", "0x100000");
  const ScopedVariable callTimeout("TESSARAN_ORB_CALL_TIMEOUT_MS", "0X3e8");
  // Parses the settings into a local value with no server lookup. Unlike the test above, this one
  // needs no process of its own.
  const OBOrbSettings read = OBOrbSettings::fromEnvironment();
  EXPECT_EQ(0x100000u, read.maxMessageSize);
  EXPECT_EQ(1000u, read.callTimeoutMs);
}

TEST(SettingsApplied, AServerDirectoryThatIsAFileIsNamed) {
  // The pid in the name keeps test processes that run at the same time from sharing the file.
  const std::string file = ::testing::TempDir() + "settings_applied_" + std::to_string(getpid());
  // A regular file is made here, so the path exists but is not a folder.
  std::ofstream(file) << "not a folder\n";
  const ScopedVariable serverDir("TESSARAN_SERVER_DIR", file);
  lqtools::test::LogCapture log;
  zq_utf8string path;
  // Expects exactly one error, naming the variable and saying the path names something else.
  EXPECT_FALSE(GetServerConfPath(zq_utf8string("app.xml"), path));
  const std::vector<std::string> errors = ErrorTexts(log);
  ASSERT_EQ(1u, errors.size());
  EXPECT_EQ("TESSARAN_SERVER_DIR=\"" + file + "\": expected an absolute path of a folder (it names something else)",
            errors.front());
  ::unlink(file.c_str());
}

#ifdef TESSARAN_LINE32
// The two cases fail in different ways. The first path is relative. The second is absolute but
// cannot be made, because /dev/null is not a folder.
TEST(SettingsApplied, AServerTempDirThatCannotBeUsedIsNamed) {
  const struct {
    const char* value;
    const char* expected;
  } cases[] = {
      {"relative/tmp", "TESSARAN_SERVER_TEMP_DIR=\"relative/tmp\": expected an absolute path"},
      {"/dev/null/tmp",
       "TESSARAN_SERVER_TEMP_DIR=\"/dev/null/tmp\": expected a folder that exists or can be made (mode 0700)"},
  };
  for (const auto& c : cases) {
    const ScopedVariable tempDir("TESSARAN_SERVER_TEMP_DIR", c.value);
    // Reset before each case, so every Initialize starts from the same state.
    RENDO_NS::TemporaryFiles::test::Reset();
    lqtools::test::LogCapture log;
    try {
      // The thrown text and the first logged error must both equal c.expected exactly.
      RENDO_NS::TemporaryFiles::Initialize(QUASTEL_NS::SWCharString(u""), QUASTEL_NS::SWCharString(u"cms"));
      ADD_FAILURE() << c.value << " was accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(c.expected, e.what());
    }
    const std::vector<std::string> errors = ErrorTexts(log);
    ASSERT_FALSE(errors.empty()) << c.value;
    EXPECT_EQ(c.expected, errors.front());
  }
  // Reset once more, so later tests do not inherit the state left by the last case.
  RENDO_NS::TemporaryFiles::test::Reset();
}
#endif

}  // namespace
