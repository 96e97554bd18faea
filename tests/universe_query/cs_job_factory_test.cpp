// The connection server's process-wide holders: created once whatever the
// number of threads, retried after a failed creation, never re-created after
// release; and the texts of the creation exceptions.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "csex/brenquil.h"
#include "lqtools/log.h"
#include "mevrin/izq_factory.h"
#include "support/process_of_its_own.h"
#include "tessaran/cs_result_set.h"
#include "tessaran/zorezir.h"
#include "universe_query/cs_job_factory.h"

namespace {

// A component that answers no interface but its root.
class Mute : public ZqObject<IZqUnknown> {
 public:
  Mute() : ZqObject<IZqUnknown>("mute") {}
};

bool Logged(const lqtools::test::LogCapture& capture, const std::string& caption) {
  for (const auto& r : capture.records()) {
    if (r.caption == caption && r.kind == lqtools::LogKind::Error) return true;
  }
  return false;
}

// One process-wide life of the job factory, in order. (The holder is
// process-wide, so its whole life is one case, in a process of its own.)
TEST(CsJobFactoryTest, CreatedOnceRetriedAfterFailureNeverAfterRelease) {
  if (!tessaran_test::InAProcessOfItsOwn()) return;
  lqtools::test::LogCapture capture;
  const uint64_t before = izq_CreationCount("csEX");
  {
    IzqFactoryRegistration failing("csEX", [](IZqUnknown**) { return static_cast<int32_t>(0x80004005u); });
    EXPECT_FALSE(CSResultSet::InitializeJobFactory());
  }
  {
    IzqFactoryRegistration throwing("csEX", [](IZqUnknown**) -> int32_t { throw std::runtime_error("boom"); });
    EXPECT_FALSE(CSResultSet::InitializeJobFactory());
  }
  {
    IzqFactoryRegistration null("csEX", [](IZqUnknown**) { return IZQ_S_OK; });
    EXPECT_FALSE(CSResultSet::InitializeJobFactory());
  }
  {
    IzqFactoryRegistration mute("csEX", [](IZqUnknown** o) {
      *o = new Mute();
      return IZQ_S_OK;
    });
    EXPECT_FALSE(CSResultSet::InitializeJobFactory());
  }
  EXPECT_TRUE(Logged(capture, "CSResultSetImpl::InitializeJobFactory :: Exception caught"));
  EXPECT_FALSE(JobFactoryHolder().created());
  EXPECT_EQ(izq_CreationCount("csEX"), before + 4);

  // Now the real component answers: eight threads, one creation.
  std::vector<std::thread> threads;
  std::vector<int> results(8, 0);
  for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { results[i] = CSResultSet::InitializeJobFactory(); });
  for (auto& t : threads) t.join();
  for (int r : results) EXPECT_EQ(r, 1);
  EXPECT_EQ(izq_CreationCount("csEX"), before + 5);
  EXPECT_TRUE(JobFactoryHolder().get());
  EXPECT_TRUE(CSResultSet::InitializeJobFactory());
  EXPECT_EQ(izq_CreationCount("csEX"), before + 5);

  CSResultSet::unInitializeJobFactory();
  EXPECT_FALSE(JobFactoryHolder().get());
  EXPECT_TRUE(CSResultSet::InitializeJobFactory());  // true, and nothing made
  EXPECT_FALSE(JobFactoryHolder().get());
  EXPECT_EQ(izq_CreationCount("csEX"), before + 5);
  CSResultSet::unInitializeJobFactory();  // twice is harmless
}

TEST(CsJobFactoryTest, HolderRaisesWhatWasMissing) {
  ComponentHolder<IConnectionServer::Environment> holder("ICS_ENVIRONMENT");
  try {
    holder.getOrCreate("noSuchComponent");
    FAIL();
  } catch (const ZORezir::Izq::ClsIdNotFound& e) {
    std::ostringstream text;
    e.print(text);
    EXPECT_EQ(text.str(), "cannot find izq clsid 'noSuchComponent'");
    EXPECT_STREQ(e.what(), "ZORezir::Exception");
  }
  ComponentHolder<IConnectionServer::Environment> wrong("ICS_NOTHING");
  try {
    wrong.getOrCreate("csEX");
    FAIL();
  } catch (const ZORezir::Izq::NotFound& e) {
    std::ostringstream text;
    e.print(text);
    EXPECT_EQ(text.str(), "cannot find izq interface 'ICS_NOTHING'");
  }
  EXPECT_FALSE(wrong.created());
  EXPECT_TRUE(holder.getOrCreate("csEX"));
  EXPECT_TRUE(holder.created());
}

// A job factory whose last release throws a connection-server error; the
// count of live ones shows whether a holder let its factory go.
class StubbornFactory : public ZqObject<IConnectionServer::JobFactory> {
 public:
  static std::atomic<int> live;
  StubbornFactory() : ZqObject<IConnectionServer::JobFactory>("ICS_JOBFACTORY") { ++live; }
  uint32_t Release() override {
    const uint32_t left = ZqObject<IConnectionServer::JobFactory>::Release();
    if (left == 0) throw ConnectionServer::Error("JobFactory", "could not shut down");
    return left;
  }
  void createJob(IZqUnknown**, const std::string&, const std::string&, const std::string&,
                 const ConnectionServer::JobPropertySet&) override {}

 protected:
  ~StubbornFactory() override { --live; }
};
std::atomic<int> StubbornFactory::live{0};

TEST(CsJobFactoryTest, AReleaseThatThrowsReachesTheCallerOrIsDropped) {
  IzqFactoryRegistration stubborn("stubbornCS", [](IZqUnknown** o) {
    *o = static_cast<IConnectionServer::JobFactory*>(new StubbornFactory());
    return IZQ_S_OK;
  });
  {
    ComponentHolder<IConnectionServer::JobFactory> holder("ICS_JOBFACTORY");
    ASSERT_TRUE(holder.getOrCreate("stubbornCS"));
    EXPECT_THROW(holder.release(), ConnectionServer::Error);
    EXPECT_FALSE(holder.get());
    EXPECT_TRUE(holder.created());
    EXPECT_EQ(StubbornFactory::live.load(), 0) << "the release did not reach the factory";
  }
  {
    // Destroyed while it holds the factory, as at unload: the release's
    // exception stays inside, and the factory is let go all the same.
    auto holder = std::make_unique<ComponentHolder<IConnectionServer::JobFactory>>("ICS_JOBFACTORY");
    ASSERT_TRUE(holder->getOrCreate("stubbornCS"));
    ASSERT_EQ(StubbornFactory::live.load(), 1);
    EXPECT_NO_THROW(holder.reset());
    EXPECT_EQ(StubbornFactory::live.load(), 0) << "the holder kept its factory";
  }
}

}  // namespace
