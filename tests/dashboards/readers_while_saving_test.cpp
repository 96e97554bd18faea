// Many users reading their menus and page contents while one user saves the
// dashboard again and again. Run it under ThreadSanitizer too
// (-DTESSARAN_TSAN=ON).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "dashboard_fixture.h"

namespace {

using dashboard_testing::DashboardWorld;
using dashboard_testing::Edit;
using dashboard_testing::Save;

TEST(ReadersWhileSaving, MenusStayWholeAndTheLastSaveWins) {
  DashboardWorld w;
  w.base.builder.setProperty(w.emea, "SI_DATA", sdk::Value(std::string("<LAYOUT>emea</LAYOUT>")));
  w.reload();
  const std::string emeaPage = w.cuid(w.emea) + ".xml";
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 6; ++i) {
    readers.emplace_back([&, i] {
      NXSession session(i % 2 ? "token-alice" : "token-carol", false);
      while (!stop.load()) {
        zq_utf8string xml;
        long status = 0;
        if (!w.manager->configReadMenu(&session, xml, status) || status != 2 ||
            xml.str().find("NAME=\"APAC\"") == std::string::npos) {
          ++bad;
        }
        zq_utf8string content;
        if (!w.manager->getDashboardPageContent(&session, emeaPage, content) || content != "<LAYOUT>emea</LAYOUT>") {
          ++bad;
        }
        ++reads;
      }
    });
  }
  std::string names[] = {"Regions", "Areas"};
  for (int round = 0; round < 6; ++round) {
    const std::string base = w.salesXml();
    const std::string edited = Edit(base, {{"NAME=\"" + names[round % 2] + "\"", "NAME=\"" + names[(round + 1) % 2] + "\""}});
    zq_utf8string err;
    ASSERT_TRUE(Save(w, w.bob.get(), "save", base, edited, err)) << err;
  }
  while (reads.load() < 12) std::this_thread::yield();
  stop.store(true);
  for (auto& t : readers) t.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(w.title(w.regions), "Regions");
  EXPECT_FALSE(w.anyLocked());
}

}  // namespace
