// Many users reading their menus and page contents while one user saves the
// dashboard again and again. Run it under ThreadSanitizer too
// (-DTESSARAN_TSAN=ON).
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dashboard_fixture.h"

namespace {

using dashboard_testing::DashboardWorld;
using dashboard_testing::Save;

constexpr int kSaves = 6;

std::string StepName(int step) { return "Step " + std::to_string(step); }

// The names of the SUBMENU entries of the MENU `menu` in a MENUBAR text, in
// the order written; empty when the MENU is missing.
std::vector<std::string> SubmenusOf(const std::string& xml, const std::string& menu) {
  std::vector<std::string> names;
  const std::size_t start = xml.find("<MENU NAME=\"" + menu + "\"");
  if (start == std::string::npos) return names;
  const std::size_t end = xml.find("</MENU>", start);
  const std::string key = "<SUBMENU NAME=\"";
  for (std::size_t at = xml.find(key, start); at < end; at = xml.find(key, at + 1)) {
    const std::size_t from = at + key.size();
    names.push_back(xml.substr(from, xml.find('"', from) - from));
  }
  return names;
}

// The number of saves a list of Regions entries shows: EMEA, APAC, then
// Step 1 .. Step n with nothing missing, doubled or out of place; -1 for any
// other list (a torn save).
int SavesShown(const std::vector<std::string>& names) {
  if (names.size() < 2 || names[0] != "EMEA" || names[1] != "APAC") return -1;
  for (std::size_t i = 2; i < names.size(); ++i) {
    if (names[i] != StepName(static_cast<int>(i) - 1)) return -1;
  }
  return static_cast<int>(names.size()) - 2;
}

// A new SUBMENU at the end of Regions.
std::string WithStep(const std::string& xml, int step) {
  zq_utf8string url;
  makeDashboardPageName(url);
  const std::size_t regions = xml.find("<MENU NAME=\"Regions\"");
  const std::size_t end = xml.find("</MENU>", regions);
  if (regions == std::string::npos || end == std::string::npos) return "";
  std::string text = xml;
  return text.insert(end, "<SUBMENU NAME=\"" + StepName(step) + "\"  LINKTYPE=\"page\" URL=\"" + url.str() +
                              "\" EXPANDED=\"1\" SELECTED=\"false\" OBJID=\"0\" EDITABLE=\"1\">\r\n</SUBMENU>\r\n");
}

// Each save adds one entry, so every state a reader may see is one whole
// prefix of the saves, never going back; the untouched parts stay as they
// were; and the end state holds every save.
TEST(ReadersWhileSaving, ReadersSeeWholeSavesInOrderAndEverySaveLands) {
  DashboardWorld w;
  w.base.builder.setProperty(w.emea, "SI_DATA", sdk::Value(std::string("<LAYOUT>emea</LAYOUT>")));
  w.reload();
  const std::string emeaPage = w.cuid(w.emea) + ".xml";
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  std::mutex problemsMutex;
  std::vector<std::string> problems;  // the first few, for the report
  auto problem = [&](const std::string& what) {
    std::lock_guard<std::mutex> lock(problemsMutex);
    if (problems.size() < 10) problems.push_back(what);
  };
  std::vector<std::thread> readers;
  for (int i = 0; i < 6; ++i) {
    readers.emplace_back([&, i] {
      NXSession session(i % 2 ? "token-alice" : "token-carol", false);
      int seen = 0;
      while (!stop.load()) {
        zq_utf8string xml;
        long status = 0;
        if (!w.manager->configReadMenu(&session, xml, status) || status != 2) {
          problem("menu read failed or lost a dashboard");
        } else {
          const int shown = SavesShown(SubmenusOf(xml.str(), "Regions"));
          if (shown < 0) problem("torn save: " + xml.str());
          if (shown >= 0 && shown < seen) problem("a save went back: " + xml.str());
          if (shown > seen) seen = shown;
        }
        zq_utf8string content;
        if (!w.manager->getDashboardPageContent(&session, emeaPage, content) || content != "<LAYOUT>emea</LAYOUT>") {
          problem("page content changed: " + content.str());
        }
        ++reads;
      }
    });
  }
  while (reads.load() < 6) std::this_thread::yield();
  struct Outcome {
    bool edited;
    bool saved;
    std::string err;
  };
  std::vector<Outcome> outcomes;
  for (int step = 1; step <= kSaves; ++step) {
    const std::string base = w.salesXml();
    const std::string edited = WithStep(base, step);
    zq_utf8string err;
    const bool saved = !edited.empty() && Save(w, w.bob.get(), "save", base, edited, err);
    outcomes.push_back({!edited.empty(), saved, err.str()});
  }
  const int readsAfterSaves = reads.load();
  while (reads.load() < readsAfterSaves + 12) std::this_thread::yield();
  stop.store(true);
  for (auto& t : readers) t.join();

  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    EXPECT_TRUE(outcomes[i].edited) << "save " << i + 1;
    EXPECT_TRUE(outcomes[i].saved) << "save " << i + 1 << ": " << outcomes[i].err;
  }
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems, first: " << problems.front();
  // Every save is in the repository, once and in order...
  std::vector<std::string> stored;
  for (int32_t id : w.childrenOf(w.regions)) stored.push_back(w.title(id));
  EXPECT_EQ(SavesShown(stored), kSaves) << ::testing::PrintToString(stored);
  // ... and in what a reader is served.
  zq_utf8string xml;
  long status = 0;
  ASSERT_TRUE(w.manager->configReadMenu(w.alice.get(), xml, status));
  EXPECT_EQ(SavesShown(SubmenusOf(xml.str(), "Regions")), kSaves) << xml;
  EXPECT_FALSE(w.anyLocked());
}

}  // namespace
