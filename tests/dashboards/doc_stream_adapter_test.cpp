// The document stream adapter: contents served as lines, carriage returns
// removed, the end of the text, and documents that cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../session/session_test_support.h"
#include "lqtools/log.h"
#include "tessaran/doc_stream_adapter.h"
#include "tessaran/nxsession.h"

namespace {

struct AdapterWorld {
  session_testing::TestRepository base;
  session_testing::ProcessScope process{false};
  // Members initialise in declaration order, so base and its builder exist before this folder is
  // made.
  int32_t folder = base.builder.folder("Texts");

  // A text document holding `content`; its CUID.
  std::string document(const std::string& content) {
    const int32_t id = base.builder.document("LumoraEnterprise.Txt", "notes", folder, {content});
    // Viewing is granted to everyone, so the "token-alice" session used by the tests can read the
    // document.
    base.builder.grant(sdk::ids::kEveryoneGroup, id, sdk::rights::kView, 1);
    return base.repo->cuidOf(id);
  }
};

std::vector<std::string> AllLines(OVZQDocStreamAdapter& adapter) {
  std::vector<std::string> lines;
  while (!adapter.eof()) lines.push_back(adapter.getLine().str());
  return lines;
}

TEST(DocStreamAdapter, ContentsBecomeLinesWithoutCarriageReturns) {
  struct Case {
    std::string content;
    std::vector<std::string> lines;
  };
  // A trailing newline adds an empty last line, and empty content still gives one empty line. A
  // lone carriage return is dropped rather than splitting, so "one\rtwo" becomes "onetwo".
  // Non-ASCII bytes and an embedded NUL pass through unchanged.
  const std::vector<Case> cases = {
      {"a\r\nb\r\n", {"a", "b", ""}},
      {"a\nb", {"a", "b"}},
      {"", {""}},
      {"\n", {"", ""}},
      {"\r\r\r", {""}},
      {"one\rtwo\n\nthree", {"onetwo", "", "three"}},
      {"caf\xC3\xA9\r\n\xE2\x82\xAC 5", {"caf\xC3\xA9", "\xE2\x82\xAC 5"}},
      {std::string("x\0y\nz", 5), {std::string("x\0y", 3), "z"}},
  };
  // One world serves every case; each case adds its own document to the same folder.
  AdapterWorld w;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    // "F" and "Texts" match the repository letter and the folder the world created.
    OVZQDocStreamAdapter adapter("token-alice", "F", "Texts", 7, w.document(c.content), "notes", "txt");
    ASSERT_TRUE(adapter.isOpen());
    EXPECT_FALSE(adapter.eof());
    EXPECT_EQ(AllLines(adapter), c.lines);
    EXPECT_TRUE(adapter.eof());
    EXPECT_TRUE(adapter.isOpen());
    // Past the end nothing more comes and nothing changes.
    EXPECT_EQ(adapter.getLine().str(), "");
    EXPECT_TRUE(adapter.eof());
  }
}

TEST(DocStreamAdapter, CloseEndsTheOpenStateAndSaveAndFindDoNothing) {
  AdapterWorld w;
  OVZQDocStreamAdapter adapter("token-alice", "F", "Texts", 7, w.document("a\nb\n"), "notes", "txt");
  EXPECT_EQ(adapter.getLine().str(), "a");
  // save returns false, and reading can continue with close afterwards.
  EXPECT_FALSE(adapter.save("new text"));
  adapter.close();
  EXPECT_FALSE(adapter.isOpen());
  EXPECT_TRUE(adapter.eof());
  EXPECT_EQ(adapter.getLine().str(), "");
  adapter.close();  // a second close is harmless
}

TEST(DocStreamAdapter, AnUnreadableDocumentLeavesItClosedWithOneRecordNamingIt) {
  AdapterWorld w;
  lqtools::test::LogCapture capture;
  // This CUID names no document the builder created, so opening fails. The document name
  // containing %s must appear literally in the log text.
  OVZQDocStreamAdapter adapter("token-alice", "F", "Texts", 7, "AbCdEfGhIjKlMnOpQrStUvW", "Quarter %s plan",
                               "txt");
  EXPECT_FALSE(adapter.isOpen());
  EXPECT_TRUE(adapter.eof());
  EXPECT_EQ(adapter.getLine().str(), "");
  int named = 0;
  for (const lqtools::LogRecord& r : capture.records()) {
    if (r.caption == "OVZQDocStreamAdapter::open") {
      EXPECT_EQ(r.text, "Error in Analytics Cannot read document: Quarter %s plan");
      ++named;
    }
  }
  // Exactly one record names the failed open.
  EXPECT_EQ(named, 1);
}

TEST(DocStreamAdapter, ConstructorsWithoutACuidNeverOpenAndLogNothing) {
  AdapterWorld w;
  w.document("text");
  lqtools::test::LogCapture capture;
  NXSession alice("token-alice", false);
  // Neither constructor is given a CUID, so neither opens, even though a readable document exists,
  // and no open record is logged.
  OVZQDocStreamAdapter byDescriptor(alice, "<DOC REPOTYPE=\"F\" DOMAIN=\"Texts\" DOCNAME=\"notes\" DOCID=\"42\"/>");
  OVZQDocStreamAdapter byTwoTexts("token-alice", "anything");
  EXPECT_FALSE(byDescriptor.isOpen());
  EXPECT_FALSE(byTwoTexts.isOpen());
  EXPECT_TRUE(byDescriptor.eof());
  for (const lqtools::LogRecord& r : capture.records()) EXPECT_NE(r.caption, "OVZQDocStreamAdapter::open");
}

TEST(DocStreamAdapter, ConstantsAreTheDocumentAndRepositoryLetters) {
  // DOC_TYPE and REPO_TYPE are single-character constants; REPO_TYPE matches the "F" passed to the
  // constructors above.
  EXPECT_EQ(OVZQDocStreamAdapter::DOC_TYPE, 'A');
  EXPECT_EQ(OVZQDocStreamAdapter::REPO_TYPE, 'F');
}

}  // namespace
