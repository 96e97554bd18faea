// The report-engine contexts of a logged-on user: what init copies into
// them, how each failure leaves the helper, private temporary directories,
// and contexts that never outlive their helper on any thread.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "lqtools/exception.h"
#include "lqtools/paths.h"
#include "mevrin/zq_exception.h"
#include "quastelw/file.h"
#include "rendohelper/temporary_files.h"
#include "session_test_support.h"
#include "tessaran/vsk_context_helper.h"
#include "tessaran/vsk_format_converter.h"
#include "universe_query/session_temp_dir.h"
#include "vskcl/vskcl.h"

namespace {

using session_testing::ProcessScope;
using session_testing::TestRepository;
using QUASTEL_NS::SFileSys;
using QUASTEL_NS::SWCharString;

// Checks for a folder at a UTF-8 path.
bool IsDir(const std::string& path) { return SFileSys::isDirectory(SWCharString::fromUTF8String(path)); }

// A test-owned folder in place of the server's temporary directory.
class ServerTemp {
 public:
  // Each test gets a new root. The server temporary directory is pointed at srvtmp below it.
  ServerTemp() {
    char pattern[] = "/tmp/tessaran-ctx-XXXXXX";
    root_ = mkdtemp(pattern);
    use(root_ + "/srvtmp");
    session_temp_dir_test::Forget();
  }
  ~ServerTemp() {
    RENDO_NS::TemporaryFiles::test::SetServerTempDirectory(SWCharString());
    zq_utf8string err;
    PX_FILE_HELPER::RemoveDir(root_, err);
  }
  // Redirects the server temporary directory at any time. Tests use it to point at a path that
  // cannot be made, and then back.
  void use(const std::string& dir) {
    dir_ = dir;
    RENDO_NS::TemporaryFiles::test::SetServerTempDirectory(SWCharString::fromUTF8String(dir));
  }
  const std::string& root() const { return root_; }
  const std::string& dir() const { return dir_; }

 private:
  std::string root_;
  std::string dir_;
};

// Declared first, `temp` is built first and destroyed last, so the redirected folder outlives the
// repository and the process scope.
class VskContextHelperTest : public ::testing::Test {
 protected:
  VskContextHelperTest() {
    session_testing::UseTestKey();
    sdk::testing::UserSpec spec;
    spec.name = "dana";
    spec.password = "dana-pw";
    // The locale is the source of every locale and format property that the first test checks.
    spec.locale = spec.viewingLocale = spec.productLocale = 1031;  // de_DE
    spec.attributes["DBUSER"] = "scott";
    spec.secretAttributes["DBPASS"] = "tiger-secret";
    world.builder.registerToken("TESTCMS@token-dana", world.builder.user(spec).user);
    sdk::testing::UserSpec quiet;
    quiet.name = "erin";
    quiet.password = "erin-pw";
    // The empty database user here drives the test that copies neither credential.
    quiet.attributes["DBUSER"] = "";
    quiet.secretAttributes["DBPASS"] = "unused";
    world.builder.registerToken("TESTCMS@token-erin", world.builder.user(quiet).user);
  }
  // Clears both current contexts on the test thread, so no later test sees one left behind.
  ~VskContextHelperTest() override {
    vskContext::setCurrent(nullptr);
    vskErrorContext::setCurrent(nullptr);
  }

  ServerTemp temp;
  TestRepository world;
  ProcessScope process{false};
};

// Returns the code and throw-site line of a ToolsException, after checking that it came from
// vsk_context_helper. Returns {0,0} if nothing is thrown. Other exception types are not caught.
std::pair<int, int> Thrown(const std::function<void()>& f) {
  try {
    f();
  } catch (const ToolsException& e) {
    EXPECT_EQ(e.GetThrowSite().GetSource(), "vsk_context_helper");
    return {e.GetCode(), e.GetThrowSite().GetLine()};
  }
  return {0, 0};
}

TEST_F(VskContextHelperTest, InitFillsTheContextAndMakesItCurrent) {
  lqtools::test::LogCapture capture;
  NXSession session("TESTCMS@token-dana", false);
  ASSERT_TRUE(session.IsValid());
  vskContextHelper helper;
  helper.init(&session);
  vskModifiableContext* ctx = helper.GetContext();
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(vskContext::getCurrent(), ctx);
  EXPECT_EQ(vskErrorContext::getCurrent(), helper.GetErrorContext());
  // Locale 1031 comes back as "de_DE" and is split into language "de" and country "DE".
  EXPECT_EQ(ctx->GetLocale(), "de_DE");
  EXPECT_EQ(ctx->GetProperty("LOGNAME"), "dana");
  EXPECT_EQ(ctx->GetProperty(vskKeys::Language), "de");
  EXPECT_EQ(ctx->GetProperty(vskKeys::Country), "DE");
  EXPECT_EQ(ctx->GetProperty(vskKeys::InputCountry), "DE");
  EXPECT_EQ(ctx->GetProperty(g_CurrentUserLocale), "de_DE");
  EXPECT_EQ(ctx->GetProperty(vskKeys::InputLocaleLanguageAndCountry), "de_DE");
  EXPECT_EQ(ctx->GetProperty(vskKeys::DbUser), "scott");
  EXPECT_EQ(ctx->GetProperty(vskKeys::DbPassword), "tiger-secret");
  EXPECT_EQ(ctx->GetProperty(g_CurrentDefaultDateFormat), "dd.MM.yyyy");
  EXPECT_EQ(ctx->GetProperty(g_CurrentDefaultTimeFormat), "HH:mm:ss");
  EXPECT_EQ(ctx->GetProperty(g_CurrentDefaultDateTimeFormat), "dd.MM.yyyy HH:mm:ss");
  EXPECT_FALSE(ctx->GetProperty(g_CurrentDefaultNumberFormat).empty());
  EXPECT_FALSE(ctx->GetProperty(vskKeys::ServerSession).empty());

  // The directory: inside the server's, joined by one '/', named without the token.
  const std::string dir = helper.GetSessionTempDir().str();
  EXPECT_EQ(ctx->GetProperty("SESSION_TEMP_Directory"), dir);
  // rfind(prefix, 0) == 0 is a prefix test: the session folder must be inside the server's
  // temporary folder.
  EXPECT_EQ(dir.rfind(temp.dir() + "/", 0), 0u) << dir;
  EXPECT_EQ(dir.find("//"), std::string::npos);
  EXPECT_EQ(dir.find("token-dana"), std::string::npos);
  EXPECT_NE(dir.back(), '/');
  EXPECT_TRUE(IsDir(dir));

  // The format helper now works on this thread with the user's formats.
  vskFormatHelper formats;
  zq_utf8string out;
  formats.FormatDate(CDateEx(2024, 3, 5), out);
  // The date format of this thread's context gives day and month zero-padded, in German order.
  EXPECT_EQ(out, "05.03.2024");

  // No log record may contain the stem of the database password.
  for (const auto& r : capture.records()) {
    EXPECT_EQ(r.caption.find("tiger"), std::string::npos);
    EXPECT_EQ(r.text.find("tiger"), std::string::npos);
  }
}

TEST_F(VskContextHelperTest, AnEmptyDatabaseUserCopiesNeitherCredential) {
  NXSession session("TESTCMS@token-erin", false);
  vskContextHelper helper;
  helper.init(&session);
  EXPECT_FALSE(helper.GetContext()->HasProperty(vskKeys::DbUser));
  EXPECT_FALSE(helper.GetContext()->HasProperty(vskKeys::DbPassword));
}

// The same helper goes through four failures, one after another. Each expected pair is (code,
// line), so every failure must leave the helper ready for the next init.
TEST_F(VskContextHelperTest, FailuresLeaveTheHelperEmptyAndRemoveItsDirectory) {
  vskContextHelper helper;
  EXPECT_EQ(Thrown([&] { helper.init(nullptr); }), std::make_pair(143, 79));
  EXPECT_EQ(helper.GetContext(), nullptr);

  NXSession invalid("no-such-token", false);
  EXPECT_EQ(Thrown([&] { helper.init(&invalid); }), std::make_pair(136, 95));
  EXPECT_EQ(helper.GetContext(), nullptr);
  EXPECT_EQ(vskContext::getCurrent(), nullptr);

  NXSession session("TESTCMS@token-dana", false);
  {
    // The rule is removed after use, so the next attempt gets past the service lookup and fails at
    // the format settings step instead.
    const int rule = session_testing::FailOn(world.repo, "ISEnterpriseSession::GetService");
    EXPECT_EQ(Thrown([&] { helper.init(&session); }), std::make_pair(136, 112));
    world.repo->faults().remove(rule);
  }
  {
    // The failure point is active only until the end of this block.
    FmtLib::ScopedFailure off(FmtLib::FailurePoint::CreateSettings);
    EXPECT_EQ(Thrown([&] { helper.init(&session); }), std::make_pair(136, 160));
  }
  // The directory was made before the failing step, and is gone again.
  const std::string dir = helper.GetSessionTempDir().str();
  ASSERT_FALSE(dir.empty());
  EXPECT_FALSE(IsDir(dir));
  EXPECT_EQ(helper.GetContext(), nullptr);
  EXPECT_EQ(helper.GetErrorContext(), nullptr);
  EXPECT_EQ(vskContext::getCurrent(), nullptr);
  EXPECT_TRUE(IsDir(temp.dir()));  // the server's own directory stays
}

TEST_F(VskContextHelperTest, ServerDirectoryFailureIsRetried) {
  // A path below a regular file cannot be made.
  const std::string file = temp.root() + "/plain-file";
  ASSERT_TRUE(QUASTEL_NS::SFile::writeAll(SWCharString::fromUTF8String(file), "x"));
  temp.use(file + "/srvtmp");
  NXSession session("TESTCMS@token-dana", false);
  vskContextHelper helper;
  // Making the folder fails with code 144. After the redirect back, the same helper succeeds, so
  // the failure is not kept.
  EXPECT_EQ(Thrown([&] { helper.init(&session); }), std::make_pair(144, 236));
  temp.use(temp.root() + "/srvtmp");
  helper.init(&session);
  EXPECT_TRUE(IsDir(helper.GetSessionTempDir().str()));
}

// Two helpers on one session each get their own folder. Destroying one removes only its folder,
// and the other's file survives.
TEST_F(VskContextHelperTest, HelpersOfOneLogonOnOneThreadOwnSeparateDirectories) {
  NXSession session("TESTCMS@token-dana", false);
  auto first = std::make_unique<vskContextHelper>();
  vskContextHelper second;
  first->init(&session);
  second.init(&session);
  const std::string a = first->GetSessionTempDir().str();
  const std::string b = second.GetSessionTempDir().str();
  EXPECT_NE(a, b);
  ASSERT_TRUE(QUASTEL_NS::SFile::writeAll(SWCharString::fromUTF8String(b + "/work.tmp"), "data"));
  first.reset();
  EXPECT_FALSE(IsDir(a));
  EXPECT_TRUE(IsDir(b));
  EXPECT_TRUE(SFileSys::exists(SWCharString::fromUTF8String(b + "/work.tmp")));
}

// The worker makes the helper's context current on its own thread. The step handshake (0, 1, 2)
// makes sure the helper is destroyed while that context is still current there.
TEST_F(VskContextHelperTest, DestroyedContextsAreCurrentNowhere) {
  NXSession session("TESTCMS@token-dana", false);
  auto helper = std::make_unique<vskContextHelper>();
  helper->init(&session);

  std::mutex m;
  std::condition_variable cv;
  int step = 0;
  bool sawHelpersContext = false, currentAfter = true, threw = false;
  std::thread worker([&] {
    helper->SetContext();
    sawHelpersContext = vskContext::getCurrent() == helper->GetContext();
    {
      std::unique_lock<std::mutex> lock(m);
      step = 1;
      cv.notify_all();
      // Blocks until the main thread has destroyed the helper.
      cv.wait(lock, [&] { return step == 2; });
    }
    try {
      // Reading the current context after destruction must give null, not throw
      // vskDeletedContextError.
      currentAfter = vskContext::getCurrent() != nullptr || vskErrorContext::getCurrent() != nullptr;
    } catch (const vskDeletedContextError&) {
      threw = true;
    }
  });
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return step == 1; });
  }
  // Destroyed while the worker still has the context current.
  helper.reset();
  {
    std::lock_guard<std::mutex> lock(m);
    step = 2;
  }
  cv.notify_all();
  worker.join();
  EXPECT_TRUE(sawHelpersContext);
  EXPECT_FALSE(threw);
  EXPECT_FALSE(currentAfter);
  EXPECT_EQ(vskContext::getCurrent(), nullptr);  // nor on the thread that ran init
}

}  // namespace
