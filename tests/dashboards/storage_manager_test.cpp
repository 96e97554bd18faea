// The storage manager's start-up and its dashboard and configuration members:
// local configuration files shadow dashboard pages, the menu needs a session,
// and the forwards reach the dashboard manager.
#include <gtest/gtest.h>

#include <string>

#include "dashboard_fixture.h"
#include "server_folder.h"
#include "tessaran/storage_manager.h"

namespace {

using dashboard_testing::DashboardWorld;
using dashboard_testing::ServerFolder;

const unsigned char* U(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.c_str()); }

TEST(StorageManager, ConfigReadServesPagesUnlessALocalFileOfThatNameExists) {
  DashboardWorld w;
  ServerFolder server;
  OVStorageMgr storage;
  ASSERT_TRUE(storage.Init());
  const std::string page = w.cuid(w.emea) + ".xml";
  const std::string other = w.cuid(w.apac) + ".xml";
  const std::string third = w.cuid(w.budget) + ".xml";

  zq_utf8string xml = "untouched";
  long status = 0;
  EXPECT_TRUE(storage.ConfigReadXML(w.alice.get(), U(page), xml, status));
  EXPECT_EQ(status, 1);
  EXPECT_NE(xml.str(), "untouched");

  struct Case {
    std::string localFile;  // below the configuration folder
    std::string name;
  };
  const Case shadowed[] = {
      {page, page},                           // a file of the page's name
      {"conf-syst/" + other, other},          // the system configuration folder
      {"settings.xml", "/settings.xml"},      // a leading '/' names the same file
  };
  for (const Case& c : shadowed) {
    SCOPED_TRACE(c.name);
    ServerFolder::write(server.root() + "/conf/" + c.localFile, "<local/>");
    zq_utf8string text = "untouched";
    status = 0;
    EXPECT_FALSE(storage.ConfigReadXML(w.alice.get(), U(c.name), text, status));
    EXPECT_EQ(text.str(), "untouched");
    EXPECT_EQ(status, 1);
  }
  // "/conf-syst/" is tried only for names without a leading '/'.
  ServerFolder::write(server.root() + "/conf/conf-syst/" + third, "<local/>");
  zq_utf8string text;
  EXPECT_FALSE(storage.ConfigReadXML(w.alice.get(), U("/" + third), text, status));  // not a page name either
  EXPECT_FALSE(storage.ConfigReadXML(w.alice.get(), U(third), text, status));

  // Neither a local file nor a cached page.
  EXPECT_FALSE(storage.ConfigReadXML(w.alice.get(), U("AbCdEfGhIjKlMnOpQrStUvW.xml"), text, status));
  EXPECT_FALSE(storage.ConfigReadXML(w.alice.get(), U("../../etc/passwd"), text, status));
  EXPECT_EQ(status, 1);
}

TEST(StorageManager, MembersThatNeedASessionRefuseNone) {
  DashboardWorld w;
  OVStorageMgr storage;
  ASSERT_TRUE(storage.Init());
  zq_utf8string xml = "untouched";
  zq_utf8string err;
  long status = 0;
  EXPECT_FALSE(storage.ConfigReadXML(nullptr, U("menu.xml"), xml, status));
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(storage.ConfigSaveXML(nullptr, U("menu.xml"), xml, err));
  EXPECT_FALSE(storage.ConfigSaveXML(w.alice.get(), U("other.xml"), xml, err));
  EXPECT_FALSE(storage.SaveDashXML(nullptr, U("Sales"), U(""), U(""), U("save"), "", "", err));
  EXPECT_FALSE(storage.GetDashboardXML(nullptr, w.cuid(w.sales), xml));
  zq_utf8string page = w.cuid(w.emea) + ".xml";
  zq_utf8string layout = "<LAYOUT/>";
  EXPECT_FALSE(storage.SaveLayout(nullptr, page, layout));
  EXPECT_EQ(xml.str(), "untouched");
}

TEST(StorageManager, ForwardsReachTheDashboardManager) {
  DashboardWorld w;
  OVStorageMgr storage;
  ASSERT_TRUE(storage.Init());
  zq_utf8string xml;
  long status = 0;
  EXPECT_TRUE(storage.ConfigReadXML(w.alice.get(), U("menu.xml"), xml, status));
  EXPECT_NE(xml.str().find("Sales"), std::string::npos);
  EXPECT_EQ(status, 2);  // two dashboards at the top

  zq_utf8string page = w.cuid(w.emea) + ".xml";
  EXPECT_TRUE(storage.CheckDashboardPage(page));
  zq_utf8string fresh;
  EXPECT_TRUE(storage.GetDashboardPageURL(fresh));
  EXPECT_FALSE(fresh.empty());
  zq_utf8string freshPage = fresh + ".xml";
  EXPECT_FALSE(storage.CheckDashboardPage(freshPage));
  zq_utf8string copy;
  EXPECT_TRUE(storage.CopyDashboardPage(w.alice.get(), page, copy));
  EXPECT_FALSE(copy.empty());
  zq_utf8string layout = "<LAYOUT>edited</LAYOUT>";
  EXPECT_TRUE(storage.SaveLayout(w.alice.get(), page, layout));
  zq_utf8string read;
  EXPECT_TRUE(storage.ConfigReadXML(w.alice.get(), page.utf8(), read, status));
  EXPECT_EQ(read.str(), "<LAYOUT>edited</LAYOUT>");
}

}  // namespace
