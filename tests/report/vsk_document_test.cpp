// Report-server documents: the texts cut from answers and built for the next
// request (query block, kept properties, the rebuilt prompt dictionary, byte
// for byte), and the members end to end against the simulated server in this
// process: import, refresh with and without answers, publish and send (with
// the arguments the server received and the repository objects they leave),
// and every way they fail.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "documents_world.h"
#include "report/vsk_document_texts.h"
#include "tessaran/ov_doc_manager.h"

namespace documents_test {
namespace {

using Answers = std::map<zq_utf8string, zq_utf8string>;

// One prompt of a runquery answer.
std::string Prompt(const std::string& pid, const std::string& response, const std::string& inner) {
  // Builds one prompt in the form the server puts in a runquery answer. The attributes come in a
  // fixed order with no space before the start tag's '>'. The inner text follows the QUESTION
  // element, so cases pass their DEFAULT and PREVIOUSCHOICE elements through it.
  return R"(<PROMPT PID=")" + pid + R"(" RESPONSE=")" + response +
         R"(" PERSISTENT="false" CONSTRAINED="true" TYPE="string"><QUESTION>Which?</QUESTION>)" + inner +
         "</PROMPT>";
}
// The same prompt as the document sends it back.
std::string Rebuilt(const std::string& pid, const std::string& response, const std::string& defaults,
                    const std::string& choice) {
  // Builds the form the document sends back, which differs from the answer byte for byte. It has a
  // space before the start tag's '>' and always carries a DEFAULT element, empty when there were
  // no defaults. It carries a CURRENTCHOICE element and never the PREVIOUSCHOICE element.
  return R"(<PROMPT PID=")" + pid + R"(" RESPONSE=")" + response +
         R"(" PERSISTENT="false" CONSTRAINED="true" TYPE="string" ><QUESTION>Which?</QUESTION><DEFAULT>)" +
         defaults + "</DEFAULT><CURRENTCHOICE>" + choice + "</CURRENTCHOICE></PROMPT>";
}
std::string Dict(const std::string& prompts) { return "<PROMPTDICT>" + prompts + "</PROMPTDICT>"; }

// Each case gives a server answer, the stored answers keyed by prompt id, the expected result and
// the expected sent text. The cases show the order of precedence: a stored answer wins over the
// previous choice, and the previous choice wins over the default. A mono answer stays one value,
// so "A & B;C" is only escaped. A list answer is split on ';': "a;b;" gives two values, with no
// empty third one.
TEST(PromptDictionary, RebuildsEachPromptWithItsCurrentChoice) {
  struct Case {
    const char* name;
    std::string answer;
    Answers answers;
    bool filled;
    std::string sent;
  };
  // The default and previous choice differ, so the sent CURRENTCHOICE shows which of them was
  // taken.
  const std::string kDefault = "<DEFAULT><VALUE>France</VALUE></DEFAULT>";
  const std::string kPrevious = "<PREVIOUSCHOICE><VALUE>Italy</VALUE></PREVIOUSCHOICE>";
  // In the "escaped id" case, the prompt id "R&amp;D" in the answer matches the stored key "R&D"
  // and is sent back escaped as received. A prompt that nothing fills makes the call return false
  // and leaves the dictionary text cut off before that prompt, with no end tag. A broken prompt or
  // dictionary counts as filled and yields an empty dictionary.
  const std::vector<Case> cases = {
      {"stored mono answer, escaped", Dict(Prompt("P1", "mono", kDefault + kPrevious)), {{"P1", "A & B;C"}}, true,
       Dict(Rebuilt("P1", "mono", "<VALUE>France</VALUE>", "<VALUE>A &amp; B;C</VALUE>"))},
      {"list answer", Dict(Prompt("P1", "list", "")), {{"P1", "a;b"}}, true,
       Dict(Rebuilt("P1", "list", "", "<VALUE>a</VALUE><VALUE>b</VALUE>"))},
      {"list answer with a trailing ;", Dict(Prompt("P1", "list", "")), {{"P1", "a;b;"}}, true,
       Dict(Rebuilt("P1", "list", "", "<VALUE>a</VALUE><VALUE>b</VALUE>"))},
      {"empty list answer", Dict(Prompt("P1", "list", "")), {{"P1", ""}}, true,
       Dict(Rebuilt("P1", "list", "", "<VALUE></VALUE>"))},
      {"previous choice, verbatim, not sent back as such", Dict(Prompt("P1", "mono", kDefault + kPrevious)), {},
       true, Dict(Rebuilt("P1", "mono", "<VALUE>France</VALUE>", "<VALUE>Italy</VALUE>"))},
      {"default", Dict(Prompt("P1", "mono", kDefault + "<PREVIOUSCHOICE></PREVIOUSCHOICE>")), {}, true,
       Dict(Rebuilt("P1", "mono", "<VALUE>France</VALUE>", "<VALUE>France</VALUE>"))},
      {"escaped id", Dict(Prompt("R&amp;D", "mono", "")), {{"R&D", "x"}}, true,
       Dict(Rebuilt("R&amp;D", "mono", "", "<VALUE>x</VALUE>"))},
      {"no prompts", Dict(""), {}, true, "<PROMPTDICT></PROMPTDICT>"},
      // The next prompt's default is not this prompt's.
      {"a prompt without default or previous choice",
       Dict(Prompt("P1", "mono", "") + Prompt("P2", "mono", kDefault)), {}, false, "<PROMPTDICT>"},
      {"the first prompt filled, the second not", Dict(Prompt("P1", "mono", "") + Prompt("P2", "mono", "<DEFAULT/>")),
       {{"P1", "x"}}, false, "<PROMPTDICT>" + Rebuilt("P1", "mono", "", "<VALUE>x</VALUE>")},
      {"a prompt without its end", "<PROMPTDICT><PROMPT PID=\"P1\"><DEFAULT>x</DEFAULT></PROMPTDICT>", {}, true,
       "<PROMPTDICT></PROMPTDICT>"},
      {"a dictionary without its end", "<PROMPTDICT>" + Prompt("P1", "mono", kDefault), {}, true,
       "<PROMPTDICT></PROMPTDICT>"},
  };
  // SCOPED_TRACE names the case in every failure inside this iteration, since both checks below
  // share it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zq_utf8string sent;
    // The dictionary is wrapped in an outer element after a DOCTOKEN, as in a real answer, so the
    // search for it must skip what comes before.
    EXPECT_EQ(c.filled, vsk_document_texts::RebuildPromptDictionary("<A><DOCTOKEN VALUE=\"T\"/>" + c.answer + "</A>",
                                                                    c.answers, sent));
    // The sent text is checked even when the result is false, to pin down the partial dictionary
    // left behind.
    EXPECT_EQ(c.sent, sent.str());
  }
}

// In the first two cases FilterProperties keeps the title and namespace properties and the
// refreshonopen option, in their original order. It drops author, locale and the other option. A
// missing block, a block without its end, or a name without its closing quote each yield an empty
// properties pair.
TEST(DocumentProperties, KeepsThePropertiesAPublishCarries) {
  struct Case {
    const char* name;
    std::string answer;
    std::string kept;
  };
  const std::vector<Case> cases = {
      {"title kept, author dropped",
       R"(<X><DOCUMENTPROPERTIES><DOCUMENTPROPERTY NAME="title">Sales</DOCUMENTPROPERTY><DOCUMENTPROPERTY NAME="author">Ann</DOCUMENTPROPERTY></DOCUMENTPROPERTIES></X>)",
       R"(<DOCUMENTPROPERTIES><DOCUMENTPROPERTY NAME="title">Sales</DOCUMENTPROPERTY></DOCUMENTPROPERTIES>)"},
      {"names that begin with a kept name",
       R"(<DOCUMENTPROPERTIES><DOCUMENTPROPERTY NAME="namespace">n</DOCUMENTPROPERTY><DOCUMENTPROPERTY NAME="locale">fr</DOCUMENTPROPERTY><DOCUMENTOPTION NAME="refreshonopen" ACTIVE="TRUE"/><DOCUMENTOPTION NAME="other" ACTIVE="TRUE"/></DOCUMENTPROPERTIES>)",
       R"(<DOCUMENTPROPERTIES><DOCUMENTPROPERTY NAME="namespace">n</DOCUMENTPROPERTY><DOCUMENTOPTION NAME="refreshonopen" ACTIVE="TRUE"/></DOCUMENTPROPERTIES>)"},
      {"no block", "<X/>", "<DOCUMENTPROPERTIES></DOCUMENTPROPERTIES>"},
      {"no end of block", R"(<DOCUMENTPROPERTIES><DOCUMENTPROPERTY NAME="title">S</DOCUMENTPROPERTY>)",
       "<DOCUMENTPROPERTIES></DOCUMENTPROPERTIES>"},
      {"a name without its closing quote",
       R"(<DOCUMENTPROPERTIES><DOCUMENTPROPERTY NAME="title</DOCUMENTPROPERTIES>)",
       "<DOCUMENTPROPERTIES></DOCUMENTPROPERTIES>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.kept, vsk_document_texts::FilterProperties(c.answer).str()) << c.name;
  }
  // CutQuery returns only the first complete QUERY element, here ignoring the second.
  EXPECT_EQ("<QUERY>q</QUERY>", vsk_document_texts::CutQuery("<A><QUERY>q</QUERY><QUERY>r</QUERY>", "old").str());
  // An opened QUERY without its end tag falls back to the second argument.
  EXPECT_EQ("old", vsk_document_texts::CutQuery("<A><QUERY>q", "old").str());
  // An end tag before any start tag, or a start tag cut off before its '>', also falls back to the
  // second argument.
  EXPECT_EQ("old", vsk_document_texts::CutQuery("<A></QUERY><QUERY ", "old").str());
}

// Each test gets a fresh DocumentsWorld. It holds the simulated server, which records every call
// with its texts, values and answer, together with the repository, the sessions and the captured
// error log.
class ReportServerDocument : public ::testing::Test {
 protected:
  // Document 1003 "Orders by country" (a list prompt, default France) in the domain Samples.
  std::unique_ptr<OVDocument> Orders(NXSession* session) {
    // REPOTYPE "C" and DOMAIN become REPOTYPE="corporate" and REPONAME in the opening DOCSPEC, as
    // the import test checks. A null session gives a document with no report client.
    return std::unique_ptr<OVDocument>(OVDocManager::getDoc(
        {{"DOCEXT", "ovd"}, {"DOCID", "1003"}, {"DOCNAME", "Orders by country"}, {"DOMAIN", "Samples"},
         {"REPOTYPE", "C"}},
        session));
  }
  OVVSKDocument& Vsk(const std::unique_ptr<OVDocument>& document) {
    // A dynamic_cast to a reference throws std::bad_cast if the manager returned some other
    // document type, so a wrong type fails loudly.
    return dynamic_cast<OVVSKDocument&>(*document);
  }
  // Makes the server answer the operation with status 7 and the given text, which is why the
  // logged messages end in "error code 7". Passing nullptr to edit later restores the server's
  // normal answer.
  void Fail(const std::string& operation, const std::string& text = "VSK-0042 refused") {
    world_.server().edit(operation, [text](CORBA_ULong& status, std::string& answer) {
      status = 7;
      answer = text;
    });
  }
  // Lists every document of the area with an empty filter, and fails the test with the error text
  // if the listing call fails.
  std::vector<Document> Listed(RepoType area, NXSession& session) {
    std::vector<Document> listed;
    zq_utf8string err;
    EXPECT_TRUE(session.GetDocuments(area, "", listed, err)) << err;
    return listed;
  }

  DocumentsWorld world_;
};

// Import sends openDocumentMDP with the session token, the DOCSPEC, an output mode asking for four
// items, and the value 0. The document's storage token is then the DOCTOKEN of that answer.
TEST_F(ReportServerDocument, ImportKeepsWhatTheOpeningAnswerGives) {
  const std::unique_ptr<OVDocument> document = Orders(&world_.alice());
  ASSERT_TRUE(document->Import());
  const SeenCall opening = world_.server().calls().back();
  EXPECT_EQ("openDocumentMDP", opening.operation);
  EXPECT_EQ(kAliceSessionToken, opening.texts[0]);
  EXPECT_EQ(
      R"(<DOCSPEC DOCID="1003" DOCNAME="Orders by country" TYPE="vskdocument" REPOTYPE="corporate" REPONAME="Samples" />)",
      opening.texts[1]);
  EXPECT_EQ(R"(<OUTPUTMODE><OUTPUTITEM OID="1" OTYPE="documentid"/><OUTPUTITEM OID="2" OTYPE="query"/>)"
            R"(<OUTPUTITEM OID="3" OTYPE="documentdict"/><OUTPUTITEM OID="4" OTYPE="properties"/></OUTPUTMODE>)",
            opening.texts[2]);
  EXPECT_EQ(0u, opening.values[0]);
  EXPECT_EQ(DocTokenOf(opening.answer), document->GetStorageToken().str());
  // What the document keeps goes out with the next publish.
  ASSERT_EQ(1, document->Publish(false));
  EXPECT_EQ(R"(<DOCUMENTPROPERTIES><DOCUMENTPROPERTY NAME="title">Orders by country</DOCUMENTPROPERTY>)"
            R"(<DOCUMENTOPTION NAME="refreshonopen" ACTIVE="TRUE"/></DOCUMENTPROPERTIES>)",
            world_.server().calls().back().texts[2]);
}

// A second import whose answer has no QUERY and no properties block still replaces the token. It
// keeps the earlier query, through CutQuery's fallback, and leaves the properties empty.
TEST_F(ReportServerDocument, ImportWithoutBlocksLeavesQueryAndEmptiesProperties) {
  const std::unique_ptr<OVDocument> document = Orders(&world_.alice());
  ASSERT_TRUE(document->Import());
  world_.server().edit("openDocumentMDP", [](CORBA_ULong&, std::string& answer) {
    answer = R"(<OPENDOCUMENT><DOCTOKEN VALUE="T-bare"/><DATAPROVIDER DPID="DP9"/></OPENDOCUMENT>)";
  });
  ASSERT_TRUE(document->Import());
  EXPECT_EQ("T-bare", document->GetStorageToken().str());
  world_.server().edit("openDocumentMDP", nullptr);
  // Refresh is made to fail here only so that its runquery text can be read without depending on
  // later steps.
  world_.server().edit("processDPCommands", [](CORBA_ULong& status, std::string& answer) {
    status = 7;
    answer = "stop";
  });
  EXPECT_FALSE(Vsk(document).Refresh());
  const SeenCall run = world_.server().calls().back();
  // The query of the first import, for the data provider of the second.
  EXPECT_EQ(0u, run.texts[2].find(R"(<DPCOMMANDS><DPCOMMAND CID="1" CNAME="runquery"><DP DPID="DP9"><QUERY>)"));
  EXPECT_EQ("Tessaran::RefreshVSK | Error in updateQuery : error code 7", world_.Errors().back());
  world_.server().edit("processDPCommands", nullptr);

  world_.server().clearCalls();
  // Publish returns -1, yet the call was made, so its texts still show the emptied properties.
  EXPECT_EQ(-1, document->Publish(false));  // T-bare is no token of the server's
  EXPECT_EQ("<DOCUMENTPROPERTIES></DOCUMENTPROPERTIES>", world_.server().calls().back().texts[2]);
}

// Refresh with answers makes two calls in order: processDPCommands, then answerPrompts. Both carry
// the session token and the values {0, 1}. The token from the first answer is sent in the second
// call, and the document keeps the token of the last answer.
TEST_F(ReportServerDocument, RefreshAnswersThePromptsAndRunsTheQueryAgain) {
  const std::unique_ptr<OVDocument> document = Orders(&world_.alice());
  ASSERT_TRUE(document->Import());
  world_.server().clearCalls();
  OVPromptsInfo answers;
  // The key is the prompt id. "Germany;Italy & co;" becomes two list values, with the trailing ';'
  // dropped and the '&' escaped.
  answers["Which countries?"] = "Germany;Italy & co;";
  ASSERT_TRUE(document->Refresh(answers));
  const std::vector<SeenCall> calls = world_.server().calls();
  ASSERT_EQ((std::vector<std::string>{"processDPCommands", "answerPrompts"}), world_.Operations());
  for (const SeenCall& call : calls) {
    EXPECT_EQ(kAliceSessionToken, call.texts[0]);
    EXPECT_EQ((std::vector<uint32_t>{0, 1}), call.values);
  }
  EXPECT_EQ(DocTokenOf(calls[0].answer), calls[1].texts[1]);
  EXPECT_EQ(Dict(R"(<PROMPT PID="Which countries?" RESPONSE="list" PERSISTENT="false" CONSTRAINED="true" TYPE="string" >)"
                 "<QUESTION>Which countries?</QUESTION><DEFAULT><VALUE>France</VALUE></DEFAULT><CURRENTCHOICE>"
                 "<VALUE>Germany</VALUE><VALUE>Italy &amp; co</VALUE></CURRENTCHOICE></PROMPT>"),
            calls[1].texts[2]);
  EXPECT_EQ(DocTokenOf(calls[1].answer), document->GetStorageToken().str());

  // Without answers the previous choice (what was answered) goes back as it is.
  OVVSKDocument& vsk = Vsk(document);
  // With no answers, the server's previous choice, which is the answer just given, is sent back as
  // the current choice.
  ASSERT_TRUE(vsk.Refresh(OVPromptsInfo()));
  EXPECT_NE(std::string::npos,
            world_.server().calls().back().texts[2].find(
                "<CURRENTCHOICE><VALUE>Germany</VALUE><VALUE>Italy &amp; co</VALUE></CURRENTCHOICE>"));
}

TEST_F(ReportServerDocument, RefreshFailures) {
  const std::unique_ptr<OVDocument> document = Orders(&world_.alice());
  ASSERT_TRUE(document->Import());
  OVVSKDocument& vsk = Vsk(document);

  // A prompt nothing can fill: the query ran, its token is kept, nothing is answered.
  world_.server().edit("processDPCommands", [](CORBA_ULong& status, std::string& answer) {
    status = 0;
    answer = R"(<R><DOCTOKEN VALUE="T-ran"/><PROMPTDICT>)" + Prompt("P1", "mono", "<DEFAULT></DEFAULT>") +
             "</PROMPTDICT></R>";
  });
  world_.server().clearCalls();
  EXPECT_FALSE(vsk.Refresh());
  EXPECT_EQ("T-ran", document->GetStorageToken().str());
  EXPECT_EQ((std::vector<std::string>{"processDPCommands"}), world_.Operations());
  EXPECT_EQ("Tessaran::RefreshVSK | Error while filling document prompts. Exiting", world_.Errors().back());

  // No prompts at all: one call; an empty dictionary: answered as such.
  world_.server().edit("processDPCommands", [](CORBA_ULong& status, std::string& answer) {
    status = 0;
    answer = R"(<R><DOCTOKEN VALUE="T-plain"/></R>)";
  });
  world_.server().clearCalls();
  EXPECT_TRUE(vsk.Refresh());
  EXPECT_EQ((std::vector<std::string>{"processDPCommands"}), world_.Operations());
  // An empty PROMPTDICT, unlike a missing one, still leads to an answerPrompts call, whose failure
  // here makes Refresh return false.
  world_.server().edit("processDPCommands", [](CORBA_ULong& status, std::string& answer) {
    status = 0;
    answer = R"(<R><DOCTOKEN VALUE="T-plain"/><PROMPTDICT></PROMPTDICT></R>)";
  });
  Fail("answerPrompts");
  world_.server().clearCalls();
  EXPECT_FALSE(vsk.Refresh());
  EXPECT_EQ("<PROMPTDICT></PROMPTDICT>", world_.server().calls().back().texts[2]);
  EXPECT_EQ("Tessaran::RefreshVSK | Error while answering prompts : error code 7", world_.Errors().back());

  // An exception of the call.
  world_.server().edit("processDPCommands", [](CORBA_ULong&, std::string&) { throw std::runtime_error("lost"); });
  EXPECT_FALSE(vsk.Refresh());
  EXPECT_EQ("Tessaran::RefreshVSK | Couldn't refresh document", world_.Errors().back());
}

// Publish(true) sends saveDocumentToCorporateMDP with the logon token instead of the session
// token. It sends seven texts, the last four being empty categories, empty groups, the domain and
// an empty text, and the values {0, 0, 1}. It leaves one corporate document, named as the
// document, in the domain's folder.
TEST_F(ReportServerDocument, PublishAndSendReachTheRepository) {
  const std::unique_ptr<OVDocument> document = Orders(&world_.alice());
  ASSERT_TRUE(document->Import());
  ASSERT_EQ(1, document->Publish(true));
  const SeenCall publish = world_.server().calls().back();
  EXPECT_EQ("saveDocumentToCorporateMDP", publish.operation);
  EXPECT_EQ(kAliceToken, publish.texts[0]);  // the logon token alone
  EXPECT_EQ((std::vector<std::string>{kAliceToken, publish.texts[1], publish.texts[2],
                                      "<CHOSENCATEGORIES></CHOSENCATEGORIES>", "<CHOSENGROUPS></CHOSENGROUPS>",
                                      "Samples", ""}),
            publish.texts);
  EXPECT_EQ((std::vector<uint32_t>{0, 0, 1}), publish.values);
  EXPECT_EQ(DocTokenOf(publish.answer), document->GetStorageToken().str());
  const std::vector<Document> corporate = Listed(RepoTypeCorporate, world_.alice());
  ASSERT_EQ(1u, corporate.size());
  EXPECT_EQ("Orders by country", corporate[0].name.str());
  EXPECT_EQ("Samples", corporate[0].folder.str());

  // A send the server refuses (an unknown recipient) keeps the document usable.
  const zq_utf8string before = document->GetStorageToken();
  // A send the server refuses returns -1 and leaves the storage token as it was. Recipient names
  // are escaped inside CHOSENRECIPIENTS, and the domain goes in its own block.
  EXPECT_EQ(-1, document->SendToUsers({"bob", "nobody & co"}, true));
  const SeenCall refused = world_.server().calls().back();
  EXPECT_EQ(R"(<CHOSENRECIPIENTS><RECIPIENT NAME="bob"/><RECIPIENT NAME="nobody &amp; co"/></CHOSENRECIPIENTS>)",
            refused.texts[3]);
  EXPECT_EQ(R"(<CHOSENDOMAIN><DOMAIN NAME="Samples" /></CHOSENDOMAIN>)", refused.texts[4]);
  EXPECT_EQ(kAliceSessionToken, refused.texts[0]);
  EXPECT_EQ(before, document->GetStorageToken());

  // A successful send returns 1 and takes the answer's token. It leaves one copy in the
  // recipient's inbox, with the document's title and owned by the sending user. The copy is looked
  // up with an administrator caller.
  ASSERT_EQ(1, document->SendToUsers({"bob"}, false));
  EXPECT_EQ(DocTokenOf(world_.server().calls().back().answer), document->GetStorageToken().str());
  const sdk::CollectionPtr inbox = world_.repository()->query(
      "select SI_ID from ci_infoobjects where SI_PARENTID = " + std::to_string(world_.bobInbox()),
      sdk::Caller{sdk::ids::kAdministratorUser, 0});
  ASSERT_EQ(1u, inbox->items.size());
  const sdk::RecordPtr copy = world_.repository()->find(inbox->items.front()->id());
  EXPECT_EQ("Orders by country", copy->title);
  EXPECT_EQ("LumoraEnterprise.Orvik", copy->progId);
  EXPECT_EQ(world_.aliceUser(), copy->ownerId);

  // An empty recipient list is still sent, as an empty CHOSENRECIPIENTS block, and returns 1.
  EXPECT_EQ(1, document->SendToUsers({}, false));
  EXPECT_EQ("<CHOSENRECIPIENTS></CHOSENRECIPIENTS>", world_.server().calls().back().texts[3]);
}

// A refused import logs the status code, while an exception logs a generic message. A failed
// publish returns -1 and keeps the token.
TEST_F(ReportServerDocument, FailedCallsAndMissingClients) {
  const std::unique_ptr<OVDocument> document = Orders(&world_.alice());
  Fail("openDocumentMDP");
  EXPECT_FALSE(document->Import());
  EXPECT_EQ("Tessaran::ImportVSK | Couldn't open document : error code 7", world_.Errors().back());
  world_.server().edit("openDocumentMDP", [](CORBA_ULong&, std::string&) { throw std::runtime_error("lost"); });
  EXPECT_FALSE(document->Import());
  EXPECT_EQ("Tessaran::ImportVSK | Couldn't import document", world_.Errors().back());
  world_.server().edit("openDocumentMDP", nullptr);
  ASSERT_TRUE(document->Import());

  Fail("saveDocumentToCorporateMDP");
  const zq_utf8string token = document->GetStorageToken();
  EXPECT_EQ(-1, document->Publish(false));
  EXPECT_EQ(token, document->GetStorageToken());
  EXPECT_EQ("Tessaran::PublishVSK | Error while exporting the document : error code 7", world_.Errors().back());
  world_.server().edit("saveDocumentToCorporateMDP",
                       [](CORBA_ULong&, std::string&) { throw std::runtime_error("lost"); });
  EXPECT_EQ(-1, document->Publish(false));
  EXPECT_EQ("Tessaran::PublishVSK | Couldn't publish document", world_.Errors().back());

  // A refused send is not logged; an exception is.
  const std::size_t errors = world_.Errors().size();
  // The refusal's answer carries its own DOCTOKEN, yet the document keeps its token and nothing is
  // logged.
  Fail("sendDocumentMDP", R"(<ERR><DOCTOKEN VALUE="T-stale"/></ERR>)");
  EXPECT_EQ(-1, document->SendToUsers({"bob"}, false));
  EXPECT_EQ(token, document->GetStorageToken());
  EXPECT_EQ(errors, world_.Errors().size());
  world_.server().edit("sendDocumentMDP", [](CORBA_ULong&, std::string&) { throw std::runtime_error("lost"); });
  EXPECT_EQ(-1, document->SendToUsers({"bob"}, false));
  EXPECT_EQ("Tessaran::SendVSKToUsers | Couldn't send document", world_.Errors().back());

  // Save throws a const char*, not an exception object, so EXPECT_THROW names that type.
  EXPECT_THROW(document->Save(true), const char*);

  // No session, so no report client.
  const std::unique_ptr<OVDocument> alone = Orders(nullptr);
  world_.server().clearCalls();
  EXPECT_FALSE(alone->Import());
  EXPECT_EQ(0, alone->Publish(false));
  EXPECT_EQ(0, alone->SendToUsers({"bob"}, false));
  EXPECT_FALSE(Vsk(alone).Refresh());
  EXPECT_TRUE(world_.server().calls().empty());
  const std::vector<std::string> all = world_.Errors();
  EXPECT_EQ((std::vector<std::string>{"OVVSKDocument::Import | Can not init VSK Server",
                                      "OVVSKDocument::Publish | Can not init VSK Server",
                                      "OVVSKDocument::SendToUsers | Can not init VSK Server",
                                      "OVVSKDocument::Refresh | Can not init VSK Server"}),
            std::vector<std::string>(all.end() - 4, all.end()));
}

}  // namespace
}  // namespace documents_test
