// Building a document on the report server and saving it, through the
// report client against the simulated server in this process: the token
// chain, what each call sends, every member's failure, the chosen group, and
// the corporate save's session key, creator, domain and refusals. A saved
// document is then a repository object that the listing shows and a read
// opens again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "documents_world.h"
#include "report/ovvelisca.h"
#include "tessaran/vsk_doc_info.h"

namespace documents_test {
namespace {

// A failing member answers with this text; each failure case also runs with an empty text, so the
// text must pass through whatever it is.
constexpr char kFailure[] = "VSK-0042 Document 42 not found";
// The prompt answers AnswerPrompts sends: one prompt with one chosen value.
const std::string kStatePrompt =
    R"(<PROMPTDICT><PROMPT PID="Which state?"><CURRENTCHOICE><VALUE>Texas</VALUE></CURRENTCHOICE></PROMPT></PROMPTDICT>)";

class DocumentBuilding : public ::testing::Test {
 public:
  // The report client of the test user's session, checked to be non-null.
  OVVelisca& client() {
    OVVelisca* client = world_.alice().getVSKServer();
    EXPECT_NE(client, nullptr);
    return *client;
  }
  // A new document with the query Year, Sales revenue; its data provider and token.
  sVSKDocInfo NewDocumentWithQuery() {
    sVSKDocInfo doc;
    EXPECT_EQ(0, client().CreateEmptyDoc(DocumentsWorld::SampleUniverse(), doc));
    zq_utf8string out;
    EXPECT_EQ(0, client().UpdateQuery({1, 6}, {}, 0, "", "0", doc, out)) << out;
    return doc;
  }
  // Makes the named operation answer status 7 with the given text until the edit is cleared by
  // passing nullptr, as each test does after its case.
  void FailNext(const std::string& operation, const std::string& text) {
    world_.server().edit(operation, [text](CORBA_ULong& status, std::string& answer) {
      status = 7;
      answer = text;
    });
  }

  DocumentsWorld world_;
};

TEST_F(DocumentBuilding, EachStepCarriesTheTokenOfTheAnswerBeforeIt) {
  OVVelisca& vsk = client();
  // Clearing first leaves only this test's calls, so calls[0] is createDocument.
  world_.server().clearCalls();
  sVSKDocInfo doc;
  ASSERT_EQ(0, vsk.CreateEmptyDoc(DocumentsWorld::SampleUniverse(), doc));
  EXPECT_EQ("DP0", doc.dpId.str());
  zq_utf8string out;
  ASSERT_EQ(0, vsk.UpdateQuery({1, 6}, {}, 0, "", "0", doc, out)) << out;
  EXPECT_NE(std::string::npos, out.str().find("<PROMPTDICT>")) << "the universe's prompt is asked";
  zq_utf8string token = doc.docToken;
  // AnswerPrompts and the later steps work on this copy, and each one replaces it with the token
  // of its own answer.
  ASSERT_EQ(0, vsk.AnswerPrompts(kStatePrompt, token)) << token;
  ASSERT_EQ(0, vsk.SubmitDocument({1, 6}, -6, token)) << token;
  ASSERT_EQ(0, vsk.SaveDocumentToCorporate(&world_.alice(), "Revenue", "By year", "2026-12-14", "Yearly revenue",
                                           true, false, token))
      << token;
  zq_utf8string id;
  ASSERT_EQ(0, vsk.GetDocumentId(token, id)) << id;

  // Operations gives the names of these calls in order. getGroupsAndDomains is the corporate save
  // asking for its group before saving.
  const std::vector<SeenCall> calls = world_.server().calls();
  ASSERT_EQ((std::vector<std::string>{"createDocument", "processDPCommands", "answerPrompts", "submitReport",
                                      "getGroupsAndDomains", "saveDocumentToCorporateMDP", "getDocumentInfosMDP"}),
            world_.Operations());
  // The universe goes out as one semicolon-separated text of its repository id, CUID and names.
  EXPECT_EQ("RepoId=7;UnivCUID=AfEFashionUniverse01;UnivName=eFashion;UnivLongName=eFashion retail",
            calls[0].texts[1]);
  std::string previous = calls[0].answer;
  // Each call but the group read sends, as its second text, the token of the previous
  // token-bearing answer. The group read is skipped without updating previous, so the save is
  // compared with the submit's answer.
  for (std::size_t i = 1; i < calls.size(); ++i) {
    SCOPED_TRACE(calls[i].operation);
    if (calls[i].operation == "getGroupsAndDomains") continue;
    EXPECT_EQ(DocTokenOf(previous), calls[i].texts[1]);
    previous = calls[i].answer;
  }
  // Only the corporate save sends a session key as its first text. Every other call with values,
  // except the document info read, has 1 as its first value.
  for (const SeenCall& call : calls) {
    SCOPED_TRACE(call.operation);
    const bool corporate = call.operation == "saveDocumentToCorporateMDP";
    EXPECT_EQ(corporate ? kAliceSessionToken : "", call.texts[0]);
    if (!call.values.empty() && call.operation != "getDocumentInfosMDP") {
      EXPECT_EQ(1u, call.values[0]);
    }
  }
  EXPECT_EQ("2:1", calls[3].texts[2]);
  EXPECT_EQ((std::vector<uint32_t>{1, 1, 0, 0}), calls[3].values);  // TM_PERSISTENT, true, false, normal pages

  // The corporate save: created by the session's user, the first group, the first domain.
  const SeenCall& save = calls[5];
  EXPECT_NE(std::string::npos, save.texts[2].find(R"(<DOCUMENTPROPERTY NAME="createdby">alice<)"));
  EXPECT_EQ(R"(<CHOSENGROUPS><GROUP NAME="Everyone" UID="1"/></CHOSENGROUPS>)", save.texts[4]);
  EXPECT_EQ("", save.texts[3]);
  EXPECT_EQ("Samples", save.texts[5]);
  EXPECT_EQ((std::vector<uint32_t>{1, 0, 0}), save.values);

  // The saved document is in the repository and opens again.
  std::vector<Document> listed;
  zq_utf8string err;
  ASSERT_TRUE(world_.alice().GetDocuments(RepoTypeCorporate, "", listed, err)) << err;
  const Document* found = nullptr;
  for (const Document& document : listed) {
    // The listing is searched by the id GetDocumentId returned, compared as decimal text.
    if (std::to_string(document.id) == id.str()) found = &document;
  }
  ASSERT_NE(found, nullptr) << "document " << id;
  EXPECT_EQ("Revenue", found->name.str());  // the document's name property
  EXPECT_EQ("Samples", found->folder.str());
  EXPECT_EQ(DocTypeOrvik, found->docType);
  EXPECT_EQ("ovd", found->ext.str());
  EXPECT_EQ("alice", found->owner.str());
  sCube cube;
  // Reading the listed document's data by id and name must succeed, showing the save made a full
  // repository object.
  EXPECT_EQ(0, vsk.GetDocData(found->id, found->name, "Samples", true, cube));
  // Errors()[0] is streamed only when the check fails, and the list is not empty then.
  EXPECT_TRUE(world_.Errors().empty()) << world_.Errors()[0];
}

TEST_F(DocumentBuilding, AFailedStepLeavesTheServersTextWhereTheMemberSays) {
  struct Case {
    const char* operation;
    const char* logged;  // "" when the member logs nothing
    // Runs one client member with the token and out strings the case may touch and returns the
    // member's result.
    std::function<int(DocumentBuilding&, zq_utf8string& token, zq_utf8string& out)> run;
    bool tokenTakesText;  // else `out` takes it
  };
  // Members whose logged prefix is empty must leave the error log unchanged on failure.
  const std::vector<Case> cases = {
      {"getDocumentInfosMDP", "",
       [](DocumentBuilding& t, zq_utf8string& token, zq_utf8string& out) {
         return t.client().GetDocumentId(token, out);
       },
       false},
      {"answerPrompts", "OVVelisca::AnswerPrompts | Error ",
       [](DocumentBuilding& t, zq_utf8string& token, zq_utf8string&) {
         return t.client().AnswerPrompts(kStatePrompt, token);
       },
       true},
      {"submitReport", "OVVelisca::SubmitDocument | error ",
       [](DocumentBuilding& t, zq_utf8string& token, zq_utf8string&) {
         return t.client().SubmitDocument({1}, 0, token);
       },
       true},
      {"saveDocumentToTemporaryMDP", "",
       [](DocumentBuilding& t, zq_utf8string& token, zq_utf8string&) {
         return t.client().SaveDocumentToTemporary("ann", "n", "d", "2026", "t", false, token);
       },
       true},
      {"saveDocumentToPersonalMDP", "OVVelisca::SaveDocumentToPersonal | error ",
       [](DocumentBuilding& t, zq_utf8string& token, zq_utf8string&) {
         return t.client().SaveDocumentToPersonal("ann", "n", "d", "2026", "t", false, true, token);
       },
       true},
      {"saveDocumentToCorporateMDP", "OVVelisca::SaveDocumentToCorporate | error ",
       [](DocumentBuilding& t, zq_utf8string& token, zq_utf8string&) {
         return t.client().SaveDocumentToCorporate(&t.world_.alice(), "n", "d", "2026", "t", false, true, token);
       },
       true},
  };
  for (const Case& c : cases) {
    // With the empty text as well, the member must still overwrite its target, replacing the
    // "before" placeholder with "".
    for (const std::string& text : {std::string(kFailure), std::string()}) {
      SCOPED_TRACE(std::string(c.operation) + " answering '" + text + "'");
      // A fresh document per run, built before the failure is installed, so only the member under
      // test fails.
      const sVSKDocInfo doc = NewDocumentWithQuery();
      FailNext(c.operation, text);
      zq_utf8string token = doc.docToken, out = "before";
      const std::size_t errorsBefore = world_.Errors().size();
      EXPECT_EQ(-1, c.run(*this, token, out));
      // The failing member writes the server's text into the token or into out, depending on the
      // member.
      EXPECT_EQ(text, (c.tokenTakesText ? token : out).str());
      const std::vector<std::string> errors = world_.Errors();
      if (*c.logged == '\0') {
        EXPECT_EQ(errorsBefore, errors.size());
      } else {
        ASSERT_EQ(errorsBefore + 1, errors.size());
        // The log line is the member's prefix followed directly by the server's text.
        EXPECT_EQ(c.logged + text, errors.back());
      }
      // Clearing the edit lets the next run's NewDocumentWithQuery succeed.
      world_.server().edit(c.operation, nullptr);
    }
  }
}

TEST_F(DocumentBuilding, FailedCreationAndQueryLeaveTheDocumentAsItWas) {
  for (const std::string& text : {std::string(kFailure), std::string()}) {
    SCOPED_TRACE(text);
    FailNext("createDocument", text);
    sVSKDocInfo doc;
    // Sentinel values show that a failed creation writes neither the token nor the data provider
    // id.
    doc.docToken = "T-keep";
    doc.dpId = "DP-keep";
    EXPECT_EQ(-1, client().CreateEmptyDoc(DocumentsWorld::SampleUniverse(), doc));
    EXPECT_EQ("T-keep", doc.docToken.str());
    EXPECT_EQ("DP-keep", doc.dpId.str());
    EXPECT_EQ("OVVelisca::CreateEmptyDoc | Error " + text, world_.Errors().back());
    world_.server().edit("createDocument", nullptr);

    // The document is built only after the createDocument edit is cleared, since
    // NewDocumentWithQuery creates one.
    sVSKDocInfo built = NewDocumentWithQuery();
    const zq_utf8string before = built.docToken;
    FailNext("processDPCommands", text);
    zq_utf8string out = "before";
    EXPECT_EQ(-1, client().UpdateQuery("<QUERY></QUERY>", built, out));
    EXPECT_EQ(text, out.str());
    EXPECT_EQ(before, built.docToken);
    EXPECT_EQ("OVVelisca::UpdateQuery | Error " + text, world_.Errors().back());
    world_.server().edit("processDPCommands", nullptr);
  }
}

TEST_F(DocumentBuilding, TheChosenGroupIsTheFirstGroupAfterTheAnswersFirstCharacter) {
  struct Case {
    const char* answer;
    CORBA_ULong status;
    const char* chosen;
  };
  // The search for GROUPS starts after the answer's first character, so a text that begins with
  // GROUPS finds nothing. A nonzero status or an answer without GROUPS gives an empty choice, and
  // a chosen group keeps its name escaped as the answer had it.
  const Case cases[] = {
      {R"(<GROUPSANDDOMAINS><GROUPS><GROUP NAME="Sales &amp; Ops" UID="7"/></GROUPS></GROUPSANDDOMAINS>)", 0,
       R"(<CHOSENGROUPS><GROUP NAME="Sales &amp; Ops" UID="7"/></CHOSENGROUPS>)"},
      {R"(GROUPS<GROUP NAME="Everyone" UID="1"/>)", 0, ""},  // found at position 0 only
      {R"(<DOMAINS><DOMAIN NAME="Sales"/></DOMAINS>)", 0, ""},
      {R"(<GROUPSANDDOMAINS><GROUP NAME="Everyone" UID="1"/></GROUPSANDDOMAINS>)", 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const std::string answer = c.answer;
    const CORBA_ULong status = c.status;
    world_.server().edit("getGroupsAndDomains", [answer, status](CORBA_ULong& s, std::string& text) {
      s = status;
      text = answer;
    });
    zq_utf8string out = "before";
    // Get1VSKGroup returns 0 in every case, even with a failed status; only out tells whether a
    // group was chosen.
    EXPECT_EQ(0, client().Get1VSKGroup(out));
    EXPECT_EQ(c.chosen, out.str());
  }
}

TEST_F(DocumentBuilding, TheCorporateSaveRefusesWithoutSessionOrDomain) {
  const sVSKDocInfo doc = NewDocumentWithQuery();
  zq_utf8string token = doc.docToken;
  world_.server().clearCalls();

  // A null session refuses before any server call and leaves the token as it was.
  EXPECT_EQ(-1, client().SaveDocumentToCorporate(nullptr, "n", "d", "2026", "t", false, false, token));
  EXPECT_TRUE(world_.Operations().empty());
  EXPECT_EQ(doc.docToken, token);

  // A domain read that fails: the group was asked for, nothing was saved.
  const int rule = world_.repository()->faults().add([] {
    sdk::FaultRule failing;
    failing.operation = "ISInfoStore::Query";
    return failing;
  }());
  // The fault on the repository query makes the domain lookup fail after the group read, so this
  // save also returns -1.
  EXPECT_EQ(-1, client().SaveDocumentToCorporate(&world_.alice(), "n", "d", "2026", "t", false, false, token));
  world_.repository()->faults().remove(rule);
  EXPECT_EQ((std::vector<std::string>{"getGroupsAndDomains"}), world_.Operations());
  EXPECT_EQ(doc.docToken, token);
  // rfind from position 0 returns 0 only when the last error starts with this prefix; the rest is
  // whatever text the fault produced.
  EXPECT_EQ(0u, world_.Errors().back().rfind("OVVelisca::SaveDocumentToCorporate | error ", 0));

  // No corporate domain at all.
  world_.server().clearCalls();
  // With both domains erased the repository has no corporate domain left, a refusal with its own
  // message.
  world_.repository()->erase(world_.samples());
  world_.repository()->erase(world_.finance());
  EXPECT_EQ(-1, client().SaveDocumentToCorporate(&world_.alice(), "n", "d", "2026", "t", false, false, token));
  EXPECT_EQ((std::vector<std::string>{"getGroupsAndDomains"}), world_.Operations());
  EXPECT_EQ("OVVelisca::SaveDocumentToCorporate | error the repository has no corporate domain",
            world_.Errors().back());
}

TEST_F(DocumentBuilding, APersonalSaveLandsInTheUsersFavoritesAndATemporaryOneNowhere) {
  sVSKDocInfo doc = NewDocumentWithQuery();
  zq_utf8string token = doc.docToken;
  ASSERT_EQ(0, client().SubmitDocument({1, 6}, 0, token)) << token;
  // The temporary save must succeed yet add nothing, since the personal listing then holds only
  // the one personal document.
  ASSERT_EQ(0, client().SaveDocumentToTemporary("ann", "Draft", "d", "2026", "Draft", false, token)) << token;
  ASSERT_EQ(0, client().SaveDocumentToPersonal("ann", "Mine", "d", "2026", "Mine", true, true, token)) << token;
  const SeenCall personal = world_.server().calls().back();
  // Unlike the corporate save, the personal save sends no session key, and its fourth text is
  // empty.
  EXPECT_EQ("", personal.texts[0]);
  EXPECT_EQ("", personal.texts[3]);
  EXPECT_EQ((std::vector<uint32_t>{1, 0, 1}), personal.values);

  std::vector<Document> listed;
  zq_utf8string err;
  ASSERT_TRUE(world_.alice().GetDocuments(RepoTypePersonal, "", listed, err)) << err;
  ASSERT_EQ(1u, listed.size());
  EXPECT_EQ("Mine", listed[0].name.str());
  EXPECT_EQ(DocTypeOrvik, listed[0].docType);
}

}  // namespace
}  // namespace documents_test
