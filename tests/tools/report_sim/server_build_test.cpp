// Building a document through the simulated server, as the client's
// document-building members do (new document on a universe, query, report
// template, saves), and what the saves and sends leave behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client_forms.h"
#include "report_sim/document_store.h"
#include "report_sim/server.h"

namespace report_sim_test {
namespace {

using report_sim::Reply;
using report_sim::SaveRecord;
using Rows = std::vector<std::vector<std::string>>;

// Each test gets its own server over a freshly loaded sample store, with an instance opened for it
// in SetUp.
class ReportSimBuild : public ::testing::Test {
 protected:
  // An ASSERT failure in SetUp stops the test before its body runs.
  void SetUp() override { ASSERT_EQ(server_.initInstance(UserInfo("alice@cms")).status, 0u); }

  // A new document on eFashion with the query Year, Sales revenue and its
  // one-table report: the token after each step, as the client keeps it.
  std::string BuildDocument() {
    // The universe is given as semicolon-separated key=value pairs; the new document's first data
    // provider is DP0.
    const Reply created = server_.createDocument(
        "", 1, "RepoId=23;UnivCUID=AfEFashionUniverse01;UnivName=eFashion;UnivLongName=eFashion retail", "");
    EXPECT_EQ(created.status, 0u) << created.answer;
    EXPECT_EQ(AttributeFrom(created.answer, "DPID"), "DP0");
    // Each step takes the VALUE token from the previous step's answer. QuerySpec({1, 6}, 0) asks
    // for objects DO1 and DO6; elsewhere a second argument of 2 limits the rows to two.
    const Reply queried = server_.processDPCommands("", AttributeFrom(created.answer, "VALUE"), 1,
                                                    RunQuery("DP0", QuerySpec({1, 6}, 0)), true);
    EXPECT_EQ(queried.status, 0u) << queried.answer;
    // The report template lays out the same two objects that the query returned.
    const Reply laid_out = server_.submitReport("", AttributeFrom(queried.answer, "VALUE"), 1, "2:1",
                                                BuildMedia(), ReportTemplate({"DO1", "DO6"}), true, false, 0);
    EXPECT_EQ(laid_out.status, 0u) << laid_out.answer;
    return AttributeFrom(laid_out.answer, "VALUE");
  }

  // Loaded again for each test object, so saves made in one test cannot reach another.
  report_sim::Server server_{std::make_shared<const report_sim::DocumentStore>(
      report_sim::DocumentStore::load_directory(report_sim::sample_documents_directory()))};
};

TEST_F(ReportSimBuild, CorporateSaveMakesADocumentOthersCanOpen) {
  const std::string token = BuildDocument();
  const Reply groups = server_.getGroupsAndDomains("");
  // Reading from the first "GROUP" gives the first NAME and UID after it, which under the default
  // settings is the Everyone group.
  const std::size_t group = groups.answer.find("GROUP");
  const std::string chosen = "<CHOSENGROUPS><GROUP NAME=\"" + AttributeFrom(groups.answer, "NAME", group) +
                             "\" UID=\"" + AttributeFrom(groups.answer, "UID", group) + "\"/></CHOSENGROUPS>";

  // The first new document saved on a server gets id 90001.
  const Reply saved = server_.saveDocumentToCorporateMDP(
      "session token", token, 1, 0, Properties("Yearly revenue", "Revenue by year", true), "", chosen,
      "Sales", "", false);
  ASSERT_EQ(saved.status, 0u) << saved.answer;
  const Reply infos =
      server_.getDocumentInfosMDP("", AttributeFrom(saved.answer, "VALUE"), OutputMode({"documentid"}));
  ASSERT_EQ(infos.status, 0u) << infos.answer;
  // getDocumentInfosMDP on the token from the save reports the new id.
  EXPECT_EQ(AttributeFrom(infos.answer, "OVDID"), "90001");

  const std::vector<SaveRecord> saves = server_.saves();
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].kind, SaveRecord::Kind::kCorporate);
  EXPECT_EQ(saves[0].document_id, 90001);
  EXPECT_EQ(saves[0].document_name, "Yearly revenue");
  EXPECT_EQ(saves[0].domain, "Sales");
  ASSERT_EQ(saves[0].groups.size(), 1u);
  EXPECT_EQ(saves[0].groups[0].name, "Everyone");
  // The save record keeps every property that Properties() sent.
  EXPECT_EQ(saves[0].properties.size(), 9u);

  // The saved document opens like a stored one, its report summing the universe's rows by year.
  const Reply opened = server_.openDocumentMDP("", 0, DocSpec(90001, "Yearly revenue", "Sales"),
                                               OutputMode({"documentdict", "report", "query"}));
  ASSERT_EQ(opened.status, 0u) << opened.answer;
  // The saved layout's one report is named "Report 1".
  EXPECT_EQ(AttributeFrom(opened.answer, "NAME", opened.answer.find("<REPORT ")), "Report 1");
  const Reply rows = server_.submitReport("", DocToken(opened.answer), 0, "2:1", ReadMedia(),
                                          DocumentBlock(opened.answer), true, false, 0);
  ASSERT_EQ(rows.status, 0u) << rows.answer;
  const Rows table = TableRows(rows.answer);
  // A header row and one row for each year from 2022 to 2025.
  ASSERT_EQ(table.size(), 5u);
  EXPECT_EQ(table[0], (std::vector<std::string>{"Year", "Sales revenue"}));
  EXPECT_EQ(table[1][0], "2022");
  EXPECT_EQ(table[4][0], "2025");
}

// The three records come in call order: a temporary save with id 0, a personal save that creates
// 90001, and a send.
TEST_F(ReportSimBuild, TemporaryAndPersonalSavesAndSends) {
  const std::string token = BuildDocument();
  const Reply temporary = server_.saveDocumentToTemporaryMDP("", token, OutputMode({"report"}), 1, 0,
                                                             Properties("Draft", "Draft", false));
  ASSERT_EQ(temporary.status, 0u) << temporary.answer;
  // The temporary answer carries a layout whose report has RID 2.
  EXPECT_NE(DocumentBlock(temporary.answer).find("RID=\"2\""), std::string::npos) << temporary.answer;

  // The personal save continues from the VALUE token of the temporary answer.
  const Reply personal = server_.saveDocumentToPersonalMDP("", AttributeFrom(temporary.answer, "VALUE"), 1, 0,
                                                           Properties("Mine", "Mine", false), "", true);
  ASSERT_EQ(personal.status, 0u) << personal.answer;
  // The recipient names go in escaped as XML, and the record keeps them unescaped: "bob &amp; co"
  // becomes "bob & co".
  const Reply sent = server_.sendDocumentMDP(
      "session token", DocToken(personal.answer), 0, 0, "<DOCUMENTPROPERTIES></DOCUMENTPROPERTIES>",
      "<CHOSENRECIPIENTS><RECIPIENT NAME=\"bob &amp; co\"/><RECIPIENT NAME=\"carol\"/></CHOSENRECIPIENTS>",
      "<CHOSENDOMAIN><DOMAIN NAME=\"Sales\" /></CHOSENDOMAIN>", true);
  ASSERT_EQ(sent.status, 0u) << sent.answer;
  EXPECT_FALSE(DocToken(sent.answer).empty());

  const std::vector<SaveRecord> saves = server_.saves();
  ASSERT_EQ(saves.size(), 3u);
  EXPECT_EQ(saves[0].kind, SaveRecord::Kind::kTemporary);
  EXPECT_EQ(saves[0].document_id, 0);
  EXPECT_EQ(saves[1].kind, SaveRecord::Kind::kPersonal);
  EXPECT_EQ(saves[1].document_id, 90001);
  EXPECT_TRUE(saves[1].flag);
  EXPECT_EQ(saves[2].kind, SaveRecord::Kind::kSend);
  EXPECT_EQ(saves[2].recipients, (std::vector<std::string>{"bob & co", "carol"}));
  EXPECT_EQ(saves[2].domain, "Sales");
  // saved_document gives the saved document by id, under the name given in the personal save.
  ASSERT_TRUE(server_.saved_document(90001));
  EXPECT_EQ(server_.saved_document(90001)->name, "Mine");
}

// Publishing a stored document keeps its id 1001, and new properties replace what a later open of
// it returns.
TEST_F(ReportSimBuild, PublishingAStoredDocumentKeepsItsIdAndChangesWhatLaterOpensSee) {
  const Reply opened =
      server_.openDocumentMDP("", 0, DocSpec(1001, "Tiny", "Samples"),
                              OutputMode({"documentid", "query", "documentdict", "properties"}));
  ASSERT_EQ(opened.status, 0u);
  const std::string published_properties =
      "<DOCUMENTPROPERTIES><DOCUMENTPROPERTY NAME=\"title\">Tiny, published</DOCUMENTPROPERTY>"
      "<DOCUMENTOPTION NAME=\"refreshonopen\" ACTIVE=\"TRUE\"/></DOCUMENTPROPERTIES>";
  const Reply published = server_.saveDocumentToCorporateMDP(
      "logon token", DocToken(opened.answer), 0, 0, published_properties,
      "<CHOSENCATEGORIES></CHOSENCATEGORIES>", "<CHOSENGROUPS></CHOSENGROUPS>", "Samples", "", true);
  ASSERT_EQ(published.status, 0u) << published.answer;
  // at(0) throws if no save was recorded, instead of reading past the end.
  EXPECT_EQ(server_.saves().at(0).document_id, 1001);

  const Reply reopened =
      server_.openDocumentMDP("", 0, DocSpec(1001, "Tiny", "Samples"), OutputMode({"properties"}));
  EXPECT_NE(reopened.answer.find("<DOCUMENTPROPERTY NAME=\"title\">Tiny, published</DOCUMENTPROPERTY>"),
            std::string::npos)
      << reopened.answer;
  EXPECT_NE(reopened.answer.find("<DOCUMENTOPTION NAME=\"refreshonopen\" ACTIVE=\"TRUE\"/>"),
            std::string::npos);
}

TEST_F(ReportSimBuild, BuildingStepsThatFail) {
  // An unknown universe gives status 2; text that is not key=value pairs gives status 1.
  EXPECT_EQ(server_.createDocument("", 1, "RepoId=1;UnivCUID=nope;UnivName=nope", "").status, 2u);
  EXPECT_EQ(server_.createDocument("", 1, "no key-value text", "").status, 1u);
  const std::string token = BuildDocument();
  const Reply no_domain =
      server_.saveDocumentToCorporateMDP("", token, 1, 0, Properties("A", "A", false), "", "", "", "", false);
  // An empty domain is rejected with status 1 and this exact text.
  EXPECT_EQ(no_domain.status, 1u);
  EXPECT_EQ(no_domain.answer, "No domain given");
  // A nonzero fourth argument gives status 5 where 0 succeeds.
  EXPECT_EQ(server_.saveDocumentToPersonalMDP("", token, 1, 1, Properties("A", "A", false), "", false).status,
            5u);
  // An unknown element inside DOCUMENTPROPERTIES gives status 1.
  EXPECT_EQ(server_
                .saveDocumentToPersonalMDP("", token, 1, 0, "<DOCUMENTPROPERTIES><X/></DOCUMENTPROPERTIES>",
                                           "", false)
                .status,
            1u);
  // An empty recipient list gives status 1.
  EXPECT_EQ(
      server_.sendDocumentMDP("", token, 0, 0, "", "<CHOSENRECIPIENTS/>", "<CHOSENDOMAIN/>", true).status,
      1u);
  // No failed save or send left a record.
  EXPECT_TRUE(server_.saves().empty());
  // A query object outside the universe's data provider.
  EXPECT_EQ(server_.processDPCommands("", token, 1, RunQuery("DP0", QuerySpec({0x1f}, 0)), true).status, 2u);
}

}  // namespace
}  // namespace report_sim_test
