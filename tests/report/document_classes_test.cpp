// The document classes and their manager: descriptors from key/value
// descriptions and descriptor texts, the extension tables of each line, the
// change check against the repository listing, the export dispatch, the
// reads by document key, and the report helper's interface holding and
// error path.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "com/errorinfo.h"
#include "documents_world.h"
#include "lqtools/catalogue.h"
#include "tessaran/ov_doc_manager.h"

namespace documents_test {
namespace {

using Values = std::map<zq_utf8string, zq_utf8string>;

// The constructors and members the host never reaches directly.
struct DescribedDocument : OVVSKDocument {
  // Exposes the descriptor constructor, casting the text to the unsigned bytes it takes.
  explicit DescribedDocument(const char* descriptor)
      : OVVSKDocument(reinterpret_cast<const unsigned char*>(descriptor)) {}
  using OVDocument::dpId;
  using OVDocument::repoType;
};

struct OtherDocument : OVFCDocument {
  // The repository type letter is set directly, which reaches Export's dispatch without a
  // descriptor.
  explicit OtherDocument(unsigned char kind) {
    repoType = kind;
  }
};

class DocumentClasses : public ::testing::Test {
 protected:
  // getDoc chooses the document class from the values and returns a new object; the unique_ptr
  // takes ownership of it.
  std::unique_ptr<OVDocument> Make(const Values& values) {
    return std::unique_ptr<OVDocument>(OVDocManager::getDoc(values, &world_.alice()));
  }
  // The number of server calls so far, used to show that a step sent none.
  std::size_t Calls() { return world_.server().calls().size(); }

  DocumentsWorld world_;
};

TEST_F(DocumentClasses, KeyValueDescriptionsFillTheDescriptor) {
  sdk::testing::ObjectSpec spec;
  spec.progId = "LumoraEnterprise.Orvik";
  spec.title = "Plan";
  spec.parentId = world_.samples();
  spec.cuid = "AaPlanCuid02";
  // The id of the added object, which a DOCID holding its CUID must resolve to.
  const std::int32_t report = sdk::testing::RepositoryBuilder(world_.repository()).add(spec);
  const std::string cuid = spec.cuid;
  struct Case {
    Values values;
    bool reportServer;
    const char* name;
    const char* ext;
    std::int32_t id;
  };
  // Only a DOCEXT of ovd, in either case, makes a report-server document. DOCNAME wins over NAME,
  // and a missing DOCID gives -1 while a known CUID gives the repository id. Without DOCEXT the
  // extension comes from DOCTYPE, and for X from the name after its last dot, or empty when there
  // is no dot.
  const std::vector<Case> cases = {
      {{{"DOCEXT", "ovd"}, {"DOCID", "123"}, {"DOCNAME", "Q3"}, {"NAME", "other"}}, true, "Q3", "ovd", 123},
      {{{"DOCEXT", "OVD"}, {"NAME", "Q3"}}, true, "Q3", "OVD", -1},
      {{{"DOCEXT", "rep"}, {"DOCID", cuid}}, false, "", "rep", report},
      {{{"DOCTYPE", "W"}, {"NAME", "Budget.xls"}}, false, "Budget.xls", "ovq", -1},
      {{{"DOCTYPE", "B"}}, false, "", "bqy", -1},
      {{{"DOCTYPE", "H"}}, false, "", "rep", -1},
      {{{"DOCTYPE", "R"}}, false, "", "rep", -1},
      {{{"DOCTYPE", "X"}, {"NAME", "Budget.2024.xls"}}, false, "Budget.2024.xls", "xls", -1},
      {{{"DOCTYPE", "X"}, {"NAME", "Budget"}}, false, "Budget", "", -1},
      // No DOCEXT: never a report-server document, even when the name says ovd.
      {{{"DOCTYPE", "Z"}, {"NAME", "Sales.ovd"}}, false, "Sales.ovd", "ovd", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "." + c.ext);
    const std::unique_ptr<OVDocument> document = Make(c.values);
    EXPECT_EQ(c.reportServer, dynamic_cast<OVVSKDocument*>(document.get()) != nullptr);
    EXPECT_EQ(c.name, document->GetDocName().str());
    EXPECT_EQ(c.ext, document->GetDocExt().str());
    EXPECT_EQ(c.id, document->GetDocId());
  }

  // REPOTYPE is kept as its first letter, so corporate gives 'c' and an empty value 0. DOCDATE is
  // read as a number.
  const std::unique_ptr<OVDocument> full =
      Make({{"DOMAIN", "Sales"}, {"REPOTYPE", "corporate"}, {"DOCDATE", "1700000000"}, {"DOCEXT", "ovd"}});
  EXPECT_EQ("Sales", full->GetRepoName().str());
  EXPECT_EQ('c', full->GetRepoType());
  EXPECT_EQ(1700000000, full->GetDocDate());
  EXPECT_EQ(0, Make({{"REPOTYPE", ""}})->GetRepoType());

  // A CUID the repository does not know: logged, the id as it was.
  const std::unique_ptr<OVDocument> unknown = Make({{"DOCID", "AaNoSuchCuid"}, {"DOCNAME", "Lost"}});
  EXPECT_EQ(0, unknown->GetDocId());
  EXPECT_EQ("OVDocument::FromXML | Invalid doc id Doc full info: Lost, Doc id: 0", world_.Errors().back());
}

TEST_F(DocumentClasses, DescriptorTextsAreReadFieldByFieldAndNeverPastTheirEnd) {
  // A CUID that starts with a letter (one starting with digits reads as that number).
  sdk::testing::ObjectSpec spec;
  spec.progId = "LumoraEnterprise.Orvik";
  spec.title = "Plan";
  spec.parentId = world_.samples();
  spec.cuid = "AaPlanCuid01";
  const std::int32_t plan = sdk::testing::RepositoryBuilder(world_.repository()).add(spec);
  const std::string planCuid = spec.cuid;

  // The tab-separated fields are, in order: type letter, repository name, extension, id, name and
  // storage token.
  const DescribedDocument full("C\tSamples\tovd\t42\tSales\tT-9");
  EXPECT_EQ('C', full.GetRepoType());
  EXPECT_EQ("Samples", full.GetRepoName().str());
  EXPECT_EQ("ovd", full.GetDocExt().str());
  EXPECT_EQ(42, full.GetDocId());
  EXPECT_EQ("Sales", full.GetDocName().str());
  EXPECT_EQ("T-9", full.GetStorageToken().str());

  // The id field holds a CUID here, so the repository is asked and its numeric id is kept; the
  // empty last field gives an empty token.
  const DescribedDocument byCuid(("P\tMine\tovd\t" + planCuid + "\tPlan\t").c_str());
  EXPECT_EQ(plan, byCuid.GetDocId());

  const std::size_t errors = world_.Errors().size();
  // With only two fields the rest read as empty and the id as 0, with one log line for the missing
  // id.
  const DescribedDocument shortOne("I\tInbox");
  EXPECT_EQ('I', shortOne.GetRepoType());
  EXPECT_EQ("Inbox", shortOne.GetRepoName().str());
  EXPECT_EQ("", shortOne.GetDocName().str());
  EXPECT_EQ("", shortOne.GetStorageToken().str());
  EXPECT_EQ(0, shortOne.GetDocId());
  ASSERT_EQ(errors + 1, world_.Errors().size());
  EXPECT_EQ("OVDocument::OVDocument | Can not get document ID 0", world_.Errors().back());

  // An empty text leaves even the type letter 0.
  const DescribedDocument empty("");
  EXPECT_EQ(0, empty.GetRepoType());
}

TEST_F(DocumentClasses, WithoutTheSupervisorSessionACuidIsAFailedLookup) {
  sdk::testing::ObjectSpec spec;
  spec.progId = "LumoraEnterprise.Orvik";
  spec.title = "Plan";
  spec.parentId = world_.samples();
  spec.cuid = "AaPlanCuid03";
  sdk::testing::RepositoryBuilder(world_.repository()).add(spec);
  NXSession::EndSessionCachingThread();  // the host's shutdown: the supervisor goes
  ASSERT_EQ(nullptr, NXSession::GetSupervisorSession());

  const DescribedDocument described("C\tSamples\tovd\tAaPlanCuid03\tPlan\t");
  // With no supervisor session the CUID cannot be looked up. Both the descriptor path and the
  // key/value path log it and keep id 0.
  EXPECT_EQ(0, described.GetDocId());
  EXPECT_EQ("OVDocument::OVDocument | Can not get document ID 0", world_.Errors().back());
  const std::unique_ptr<OVDocument> made = Make({{"DOCID", "AaPlanCuid03"}, {"DOCNAME", "Plan"}});
  EXPECT_EQ(0, made->GetDocId());
  EXPECT_EQ("OVDocument::FromXML | Invalid doc id Doc full info: Plan, Doc id: 0", world_.Errors().back());
}

TEST_F(DocumentClasses, ExtensionTablesOfThisLine) {
  // Letters are found regardless of case (BQY, OVD, Agn). pdf and the empty extension both give
  // 'A', as swf2 does on the 32-bit line.
  const std::vector<std::pair<const char*, unsigned char>> letters = {
      {"ovq", 'W'}, {"BQY", 'B'}, {"rep", 'R'}, {"lqd", 'X'}, {"Agn", 'X'}, {"OVD", 'Z'}, {"owr", 'O'},
      {"rpt", 'C'}, {"car", 'Y'}, {"vmi", 'P'}, {"amw", 'M'}, {"swf", 'S'}, {"pdf", 'A'}, {"", 'A'},
#ifdef TESSARAN_LINE32
      {"swf2", 'A'},
#else
      {"swf2", 'K'},
#endif
  };
  for (const auto& [ext, letter] : letters) {
    EXPECT_EQ(letter, OVDocument::GetDocTypeFromExt(ext)) << ext;
  }
  // This table is also case-insensitive (OVD, XML). rep, owr and swf give DocTypeUnknown although
  // the letter table maps them.
  const std::vector<std::pair<const char*, DocumentType>> kinds = {
      {"ovq", DocTypeOrvik},    {"bqy", DocTypeOrvik},     {"OVD", DocTypeOrvik},    {"rep", DocTypeUnknown},
      {"owr", DocTypeUnknown},  {"lqd", DocTypeAnalytic},  {"XML", DocTypeAnalytic}, {"csv", DocTypeAnalytic},
      {"svg", DocTypeAnalytic}, {"agn", DocTypeAnalytic},  {"rpt", DocTypeReport},   {"car", DocTypeAnalysis},
      {"swf", DocTypeUnknown},  {"txt", DocTypeUnknown},
  };
  for (const auto& [ext, kind] : kinds) {
    EXPECT_EQ(kind, OVDocument::GetDocEnumTypeFromExt(ext)) << ext;
  }
  // FC and REP share the letter 'R', so a letter alone cannot tell these two classes apart.
  EXPECT_EQ('R', OVDocument::FC);
  EXPECT_EQ('R', OVDocument::REP);
  EXPECT_EQ('Z', OVDocument::VSK);
#ifndef TESSARAN_LINE32
  EXPECT_EQ('K', OVDocument::BRIVANT);
#endif
}

TEST_F(DocumentClasses, RefreshDocCacheComparesWithTheListedUpdateTime) {
  const std::int32_t listed =
      sdk::testing::RepositoryBuilder(world_.repository()).document("LumoraEnterprise.Orvik", "Plan", world_.samples());
  std::vector<Document> documents;
  zq_utf8string err;
  ASSERT_TRUE(world_.alice().GetDocuments(RepoTypeCorporate, "", documents, err)) << err;
  ASSERT_EQ(1u, documents.size());
  // The listing's nonzero update time for the new document is what RefreshDocCache compares the
  // document date with.
  const std::int32_t updated = documents[0].updateTime;
  ASSERT_NE(0, updated);

  std::unique_ptr<OVDocument> document(OVDocManager::createOVVSKDocument(&world_.alice()));
  // A refresh returns 0 and takes the listed time as the document date when the two differ, and -1
  // when they are equal.
  document->SetDocId(listed);
  EXPECT_EQ(0, document->RefreshDocCache());  // changed since date 0
  EXPECT_EQ(updated, document->GetDocDate());
  EXPECT_EQ(-1, document->RefreshDocCache());  // unchanged

  document->SetDocId(listed + 1000);  // not listed: its time is 0
  // An unlisted id reads time 0, which differs from the stored time, so the refresh reports a
  // change and the date drops to 0.
  EXPECT_EQ(0, document->RefreshDocCache());
  EXPECT_EQ(0, document->GetDocDate());
  EXPECT_EQ(-1, document->RefreshDocCache());

  // An inbox document is looked for in the inbox only.
  DescribedDocument inbox(("i\tInbox\tovd\t" + std::to_string(listed) + "\tPlan\t").c_str());
  inbox.SetSession(&world_.alice());
  // The result is -1 even though the same id is listed in the corporate repository.
  EXPECT_EQ(-1, inbox.RefreshDocCache());

  document->SetSession(nullptr);
  // Without a session no listing is read, and the refresh returns -1.
  EXPECT_EQ(-1, document->RefreshDocCache());
}

TEST_F(DocumentClasses, ExportPublishesCorporateSavesPersonalAndLeavesTheRest) {
  // Export calls Publish for 'C', giving this class's fixed -1, and Save for 'P' and 'M', giving
  // 1. Any other letter, lower-case 'c' included, gives 0.
  const std::vector<std::pair<unsigned char, int>> other = {{'C', -1}, {'P', 1}, {'M', 1}, {'I', 0}, {'c', 0}};
  for (const auto& [kind, result] : other) {
    OtherDocument document(kind);
    EXPECT_EQ(result, document.Export(true)) << kind;
  }
  DescribedDocument personal("M\tMine\tovd\t1\tPlan\tT");
  // The report-server class's personal export throws a C string; the inner catch checks its text
  // and rethrows for EXPECT_THROW.
  EXPECT_THROW(
      {
        try {
          personal.Export(false);
        } catch (const char* text) {
          EXPECT_STREQ("not implemented", text);
          throw;
        }
      },
      const char*);
  // A corporate report-server document publishes (here without a session: no client).
  DescribedDocument corporate("C\tSamples\tovd\t1\tPlan\tT");
  // Publish without a session logs that no client could be made, yet Export still returns 0.
  EXPECT_EQ(0, corporate.Export(false));
  EXPECT_EQ("OVVSKDocument::Publish | Can not init VSK Server", world_.Errors().back());
}

TEST_F(DocumentClasses, ReadsTakeOnlyReportServerKeys) {
  std::unique_ptr<OVDocument> document(OVDocManager::createOVVSKDocument(&world_.alice()));
  struct Case {
    const char* key;
    const char* err;
  };
  // A key is decimal digits, '-', a name and an extension, and the id must fit 32 bits. The
  // extension is everything after the name's first dot and must be lower-case ovd, so
  // 42-Sales.2010.ovd is refused like a .rep key, each fault with its own err text.
  const Case rejected[] = {
      {"42-Sales.2010.ovd", "This mode of introspection only supports velisca reports"},
      {"Sales.ovd", "Couldn't find doc id"},
      {"42Sales.ovd", "Couldn't find doc id"},
      {"-Sales.ovd", "Couldn't find doc id"},
      {"", "Couldn't find doc id"},
      {"42", "Couldn't find doc id"},
      {"4294967338-Sales.ovd", "Couldn't find doc id"},  // beyond 32 bits
      {"99999999999999999999999-Sales.ovd", "Couldn't find doc id"},
      {"42-Sales", "Couldn't find doc extension"},
      {"42-Sales.OVD", "This mode of introspection only supports velisca reports"},
      {"7-Plan.rep", "This mode of introspection only supports velisca reports"},
  };
  const std::size_t callsBefore = Calls();
  for (const Case& c : rejected) {
    SCOPED_TRACE(c.key);
    zq_utf8string structure = "kept", err;
    EXPECT_FALSE(document->GetDocStruct(c.key, "Samples", structure, err));
    EXPECT_EQ(c.err, err.str());
    sCube cube;
    EXPECT_FALSE(document->GetDocumentData(c.key, "Samples", false, cube));
    EXPECT_FALSE(document->GetDocumentView(c.key, "Report", "Samples", false, cube));
  }
  // Refused keys never reach the server and log nothing.
  EXPECT_EQ(callsBefore, Calls());
  EXPECT_TRUE(world_.Errors().empty());

  sCube cube;
  ASSERT_TRUE(document->GetDocumentData("1001-Tiny.ovd", "Samples", false, cube));
  // The data read's first call after the refused keys sends a document spec built from the key's
  // id and name and the given repository name.
  EXPECT_EQ(R"(<DOCSPEC DOCID="1001" DOCNAME="Tiny" TYPE="vskdocument" REPOTYPE="corporate" REPONAME="Samples" />)",
            world_.server().calls().at(callsBefore).texts[1]);
  zq_utf8string structure, err = "kept";
  // A successful structure read leaves err as it was.
  ASSERT_TRUE(document->GetDocStruct("1001-Tiny.ovd", "Samples", structure, err));
  EXPECT_NE(std::string::npos, structure.str().find("<REPORTS>"));
  EXPECT_EQ("kept", err.str());

  // A read the client fails is logged with its result.
  EXPECT_FALSE(document->GetDocumentData("4242-Nothing.ovd", "Samples", false, cube));
  EXPECT_EQ("OVDocument::GetDocumentData | Error -1", world_.Errors().back());
  // An unknown report name fails the view read the same way, with -1 logged.
  EXPECT_FALSE(document->GetDocumentView("1001-Tiny.ovd", "No such report", "Samples", false, cube));
  EXPECT_EQ("OVDocument::GetDocumentView | Error -1", world_.Errors().back());

  // Without a session nothing is read and `err` stays.
  document->SetSession(nullptr);
  err = "kept";
  EXPECT_FALSE(document->GetDocStruct("1001-Tiny.ovd", "Samples", structure, err));
  EXPECT_EQ("kept", err.str());
  EXPECT_FALSE(document->GetDocumentData("1001-Tiny.ovd", "Samples", false, cube));
}

TEST_F(DocumentClasses, TheFixedResultKindDoesNothing) {
  std::unique_ptr<OVDocument> document = Make({{"DOCEXT", "pdf"}});
  // A pdf extension gives the fixed-result class, whose members return constants and send nothing
  // to the server.
  OVFCDocument& other = dynamic_cast<OVFCDocument&>(*document);
  OVPromptsInfo answers;
  answers["P1"] = "x";
  EXPECT_TRUE(other.Import());
  EXPECT_EQ(1, other.Save(true));
  EXPECT_EQ(-1, other.Publish(true));
  EXPECT_EQ(-1, other.SendToUsers({"bob"}, true));
  EXPECT_FALSE(other.Refresh(answers));
  EXPECT_FALSE(other.Refresh());
  EXPECT_TRUE(world_.server().calls().empty());
}

// Reference counts of an interface: what the next AddRef/Release pair sees.
ULONG CountOf(IUnknown* object) {
  // An AddRef followed by a Release leaves the count unchanged, and Release's result is that
  // count.
  object->AddRef();
  return object->Release();
}

TEST_F(DocumentClasses, TheReportHelperHoldsOneReferencePerInterface) {
  ISInfoStore* store = world_.alice().GetInfoStore();
  ASSERT_NE(store, nullptr);
  CComPtr<ISEnterpriseSession> enterprise;
  ASSERT_TRUE(world_.alice().GetEnterpriseSession(&enterprise));
  const ULONG storeBase = CountOf(store);
  const ULONG sessionBase = CountOf(enterprise);

  // Each put_ holds one reference. Setting the same interface again or self-assignment adds none,
  // and a copy or an assignment adds one per interface. Destruction or put_InfoStore(nullptr)
  // releases it: copy and assigned bring the session to base + 3, and leaving the block returns it
  // to base + 1.
  LumoraReportHelper* helper = OVDocManager::createLumoraReportHelper();
  helper->put_InfoStore(store);
  helper->put_EnterpriseSession(enterprise);
  EXPECT_EQ(storeBase + 1, CountOf(store));
  helper->put_InfoStore(store);  // the same interface again
  *helper = *helper;             // itself
  EXPECT_EQ(storeBase + 1, CountOf(store));
  EXPECT_EQ(sessionBase + 1, CountOf(enterprise));
  {
    LumoraReportHelper copy(*helper);
    EXPECT_EQ(storeBase + 2, CountOf(store));
    LumoraReportHelper assigned;
    assigned = copy;
    EXPECT_EQ(sessionBase + 3, CountOf(enterprise));
  }
  EXPECT_EQ(storeBase + 1, CountOf(store));
  helper->put_InfoStore(nullptr);
  EXPECT_EQ(storeBase, CountOf(store));
  OVDocManager::deleteLumoraReportHelper(helper);
  EXPECT_EQ(sessionBase, CountOf(enterprise));
  // Deleting a null helper is accepted.
  OVDocManager::deleteLumoraReportHelper(nullptr);

#ifndef TESSARAN_LINE32
  // This line has no report-data component: the read and the clean-up do
  // nothing (the 32-bit line's forms are tested with that component).
  zq_utf8string cuid = "AaReport", owner, first, second;
  LumoraReportHelper reader;
  EXPECT_EQ(0.0, reader.lumorareportdata(&world_.alice(), cuid, true, owner, first, second, 3));
  EXPECT_EQ("AaReport", cuid.str());
  LumoraReportHelper::cleanUp();
#endif
}

TEST_F(DocumentClasses, HandleErrorThrowsTheFailuresText) {
  // Returns the text HandleError threw as a zq_utf8string, and records a failure if nothing was
  // thrown.
  const auto thrown = [](const std::function<void()>& call) {
    try {
      call();
    } catch (const zq_utf8string& text) {
      return text.str();
    }
    ADD_FAILURE() << "nothing thrown";
    return std::string();
  };
  LumoraReportHelper helper;
  zq_utf8string message;
  // For code 1 the helper throws this catalogue message, with or without a session.
  ASSERT_TRUE(get_msg_locale("toolsmsg", "en_US", 64, message));
  EXPECT_EQ(message.str(), thrown([&] { helper.HandleError(1, &world_.alice()); }));
  EXPECT_EQ(message.str(), thrown([&] { helper.HandleError(1, nullptr); }));
  // The log line is the helper's prefix followed by the thrown text.
  EXPECT_EQ("LumoraReportHelper::HandleError | " + message.str(), world_.Errors().back());

  NXSession::GetCOMError();  // forget anything earlier calls left on this thread
  // With the thread's COM error cleared first, this code throws an empty text and logs just the
  // prefix.
  EXPECT_EQ("", thrown([&] { helper.HandleError(-2147467259L, nullptr); }));
  EXPECT_EQ("LumoraReportHelper::HandleError | ", world_.Errors().back());
  // Once an error description is set on the thread, the thrown text is that description.
  com::SetErrorDescription(E_FAIL, "The object is locked.");
  EXPECT_EQ("The object is locked.", thrown([&] { helper.HandleError(5, &world_.alice()); }));
}

}  // namespace
}  // namespace documents_test
