/*
 * Tests ServerRegistry's two text forms and how lookup combines its sources. parseFile takes one
 * name=reference per line. parseList takes ';'-separated entries, each with ','-separated
 * references. Both report rejected entries by their 1-based position and append a repeated name's
 * references in order. The fixture writes a servers file and sets both environment settings, so
 * lookup can be checked against in-process entries, the list setting and the file, in that order
 * of precedence.
 */
#include "rendohelper/server_registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/giop_script_peer.h"

namespace {

using RENDO_NS::ServerRegistry;
using References = ServerRegistry::References;

// A well-formed reference to a (never contacted) object on a loopback port.
std::string Ior(uint16_t port) {
  giop_test::ProfileSpec profile;
  profile.port = port;
  return giop_test::IorString("IDL:Test/Peer:1.0", {profile});
}

// The separator goes only between parts; {"a", "b"} with ";" gives "a;b", and an empty vector
// gives "".
std::string Join(const std::vector<std::string>& parts, const char* separator) {
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) joined += (i == 0 ? "" : separator) + parts[i];
  return joined;
}

// Blanks around the '=' and a trailing CR are dropped, and comment lines, indented ones included,
// are skipped. A rejected line contributes nothing, so cms02 and cms04 never appear.
TEST(ServerRegistry, FileFormSkipsCommentsAndRejectsBadLinesByNumber) {
  const std::string text = Join(
      {
          "# report servers",                        // 1
          "cms01 = " + Ior(1001) + "\r",             // 2: blanks and a CRLF ending
          "",                                        // 3
          "   # indented comment",                   // 4
          "cms01=" + Ior(1002),                      // 5: a second reference of cms01
          "no-equals-sign",                          // 6
          "=" + Ior(1003),                           // 7
          "cms02=",                                  // 8
          "cms02=IOR:zz",                            // 9
          "cms02=not a reference",                   // 10
          "cms03=corbaloc:iiop:127.0.0.1:2809/Key",  // 11
          "cms04=" + Ior(1004) + "," + Ior(1005),    // 12: one reference per line
      },
      "\n");
  const ServerRegistry::Parsed parsed = ServerRegistry::parseFile(text);
  // Entry 9 is rejected though it starts with IOR:, so the whole reference is checked, not just
  // its prefix. Entry 11 shows a corbaloc reference is kept as written.
  EXPECT_EQ(parsed.rejected, (std::vector<int>{6, 7, 8, 9, 10, 12}));
  ASSERT_EQ(parsed.servers.size(), 2u);
  EXPECT_EQ(parsed.servers.at("cms01"), (References{Ior(1001), Ior(1002)}));
  EXPECT_EQ(parsed.servers.at("cms03"), (References{"corbaloc:iiop:127.0.0.1:2809/Key"}));
}

// One bad reference drops its whole entry, so cms02 keeps neither of its two. Positions count
// ';'-separated entries.
TEST(ServerRegistry, ListFormTakesSeveralReferencesPerEntryAndRejectsWholeEntries) {
  const std::string text = Join(
      {
          " cms01=" + Ior(1001) + " , " + Ior(1002) + ",",  // 1: a trailing ',' is skipped
          "",                                               // 2: an empty entry is skipped
          "cms02=" + Ior(1003) + ",bogus",                  // 3: one bad reference
          "cms03=",                                         // 4: no reference
          "cms04",                                          // 5: no '='
          "cms01=" + Ior(1004),                             // 6: adds to cms01
      },
      ";");
  const ServerRegistry::Parsed parsed = ServerRegistry::parseList(text);
  // The empty entry 2 is skipped without being counted as rejected, and the trailing ',' in entry
  // 1 adds no reference.
  EXPECT_EQ(parsed.rejected, (std::vector<int>{3, 4, 5}));
  ASSERT_EQ(parsed.servers.size(), 1u);
  EXPECT_EQ(parsed.servers.at("cms01"), (References{Ior(1001), Ior(1002), Ior(1004)}));
}

class ServerRegistrySources : public ::testing::Test {
 protected:
  void SetUp() override {
    ServerRegistry::clearServers();
    // The process id in the name keeps concurrent runs from sharing one file. cms01 sits in both
    // the file and the list setting with different references, so a lookup shows which source
    // answered.
    path_ = ::testing::TempDir() + "rendohelper_servers_" + std::to_string(getpid()) + ".conf";
    std::ofstream(path_) << "cms01=" << Ior(2001) << "\ncms02=" << Ior(2002) << "\n";
    // The final 1 makes setenv overwrite anything left in the environment.
    setenv(ServerRegistry::kFileSetting, path_.c_str(), 1);
    setenv(ServerRegistry::kListSetting, ("cms01=" + Ior(3001) + "," + Ior(3002)).c_str(), 1);
  }
  void TearDown() override {
    ServerRegistry::clearServers();
    unsetenv(ServerRegistry::kFileSetting);
    unsetenv(ServerRegistry::kListSetting);
    std::remove(path_.c_str());
  }
  std::string path_;
};

TEST_F(ServerRegistrySources, InProcessEntriesWinOverTheSettingWhichWinsOverTheFile) {
  ASSERT_TRUE(ServerRegistry::setServer("cms01", {Ior(4001)}));
  EXPECT_EQ(ServerRegistry::lookup("cms01"), (References{Ior(4001)}));
  ServerRegistry::removeServer("cms01");
  // With the in-process entry gone, the list setting answers for cms01. cms02, which the list
  // lacks, still comes from the file.
  EXPECT_EQ(ServerRegistry::lookup("cms01"), (References{Ior(3001), Ior(3002)}));
  EXPECT_EQ(ServerRegistry::lookup("cms02"), (References{Ior(2002)}));
  unsetenv(ServerRegistry::kListSetting);
  // Without the list setting, the file's cms01 reference is the answer.
  EXPECT_EQ(ServerRegistry::lookup("cms01"), (References{Ior(2001)}));
  EXPECT_TRUE(ServerRegistry::lookup("CMS01").empty());  // names match exactly
  EXPECT_TRUE(ServerRegistry::lookup("").empty());

  // A bad in-process entry changes nothing.
  EXPECT_FALSE(ServerRegistry::setServer("cms02", {Ior(4002), "bogus"}));
  EXPECT_FALSE(ServerRegistry::setServer("cms02", {}));
  EXPECT_FALSE(ServerRegistry::setServer("", {Ior(4002)}));
  EXPECT_EQ(ServerRegistry::lookup("cms02"), (References{Ior(2002)}));

  // The file is read afresh; an unreadable one knows nothing.
  std::ofstream(path_) << "cms02=" << Ior(2003) << "\n";
  // The rewritten file changes the very next answer, so lookup reads the file each time rather
  // than keeping an earlier read.
  EXPECT_EQ(ServerRegistry::lookup("cms02"), (References{Ior(2003)}));
  std::remove(path_.c_str());
  EXPECT_TRUE(ServerRegistry::lookup("cms02").empty());
}

// The servers file is outside input: a FIFO nobody writes to or an endless
// device is refused at once, and knows no server.
TEST_F(ServerRegistrySources, AFifoOrADeviceAsTheFileIsRefusedWithoutWaiting) {
  unsetenv(ServerRegistry::kListSetting);
  const std::string fifo = path_ + ".fifo";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  // /dev/zero never ends, and opening a FIFO with no writer for reading would block. lookup must
  // return empty for both without hanging.
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    setenv(ServerRegistry::kFileSetting, path.c_str(), 1);
    EXPECT_TRUE(ServerRegistry::lookup("cms01").empty()) << path;
  }
  std::remove(fifo.c_str());
}

}  // namespace
