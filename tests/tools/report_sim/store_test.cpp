// The document store: the sample documents load as the format describes
// them, generated rows follow their rules, and a file the format does not
// allow is refused with the file and element named.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "report_sim/document_store.h"
#include "report_sim/table.h"

namespace report_sim {
namespace {

std::string Text(const Cell& cell, const Document& document, const std::string& key) {
  return cell.present ? cell_text(cell, document.object(key)->is_numeric()) : "-";
}

TEST(ReportSimStore, SampleDocumentsLoad) {
  const DocumentStore store = DocumentStore::load_directory(sample_documents_directory());

  ASSERT_EQ(store.documents().size(), 5u);
  const auto tiny = store.document(1001);
  ASSERT_TRUE(tiny);
  EXPECT_EQ(tiny->name, "Tiny");
  EXPECT_EQ(tiny->dictionary.size(), 4u);
  EXPECT_EQ(tiny->filters.size(), 1u);
  EXPECT_EQ(tiny->reports.size(), 3u);
  EXPECT_EQ(tiny->reports[0].name, "P&L");
  EXPECT_EQ(tiny->data_providers[0].rows->size(), 4u);
  // The default query: every dimension and measure, no variable.
  EXPECT_EQ(tiny->data_providers[0].query.objects, (std::vector<std::string>{"DO1", "DO2", "DO3"}));

  EXPECT_EQ(store.document(1002)->data_providers[0].rows->size(), 5000u);
  EXPECT_EQ(store.document(1003)->data_providers[0].prompts.size(), 1u);
  EXPECT_EQ(store.document(1004)->data_providers.size(), 2u);
  EXPECT_EQ(store.document(1005)->data_providers[0].rows->size(), 100000u);
  EXPECT_EQ(store.document_named("Margins"), store.document(1004));
  EXPECT_FALSE(store.document(9999));

  const auto universe = store.universe("no such CUID", "eFashion");
  ASSERT_TRUE(universe);
  EXPECT_EQ(universe->cuid, "AfEFashionUniverse01");
  EXPECT_EQ(store.universe("AfEFashionUniverse01", ""), universe);
  EXPECT_EQ(store.settings().groups.size(), 3u);
}

TEST(ReportSimStore, GeneratedRowsFollowTheirRules) {
  const DocumentStore store = DocumentStore::load_directory(sample_documents_directory());
  const Document& sales = *store.document(1002);
  const DataProvider& rows = sales.data_providers[0];
  // Row 1234: region (1234/250)%4 = 0, city 1234%10 = 4, year (1234/1000)%5 = 1,
  // product (1234/10)%25 = 23, revenue 120 + 3.75 * (1234 % 97), quantity 1 + 1234 % 40.
  const std::vector<std::string> expected = {"North", "Edinburgh", "2020", "Sweater", "382.5", "35"};
  for (std::size_t column = 0; column < expected.size(); ++column) {
    EXPECT_EQ(Text(rows.rows->cell(1234, column), sales, rows.objects[column]), expected[column]) << column;
  }

  const Document bulk = generated_document(77, "Generated", 3);
  const DataProvider& generated = bulk.data_providers[0];
  ASSERT_EQ(generated.rows->size(), 3u);
  EXPECT_EQ(Text(generated.rows->cell(2, 0), bulk, "DO1"), "Row 3");
  EXPECT_EQ(Text(generated.rows->cell(2, 3), bulk, "DO4"), "10.5");
  EXPECT_FALSE(generated.rows->cell(3, 0).present);  // past the last row
}

struct BadFile {
  const char* what;
  const char* text;
  const char* reason;  // must be in the error text
};

TEST(ReportSimStore, FilesTheFormatDoesNotAllowAreRefused) {
  const std::string dictionary =
      "<dictionary><dimension key=\"D1\" caption=\"City\"/><measure key=\"M1\" "
      "caption=\"Sales\"/></dictionary>";
  const std::string good_document = "<document id=\"5\" name=\"Doc\">" + dictionary +
                                    "<dataprovider id=\"DP0\" objects=\"D1 M1\"><row D1=\"a\" M1=\"1\"/>"
                                    "</dataprovider></document>";
  ASSERT_NO_THROW(read_store_file(good_document, "good.xml"));

  const std::string bad_number =
      "<document id=\"5\" name=\"Doc\">" + dictionary +
      "<dataprovider id=\"DP0\" objects=\"D1 M1\"><row M1=\"1,5\"/></dataprovider></document>";
  const std::string unknown_row_object =
      "<document id=\"5\" name=\"Doc\">" + dictionary +
      "<dataprovider id=\"DP0\" objects=\"D1\"><row M1=\"1\"/></dataprovider></document>";
  const std::string both_row_kinds =
      "<document id=\"5\" name=\"Doc\">" + dictionary +
      "<dataprovider id=\"DP0\" objects=\"D1\"><row D1=\"a\"/><generate rows=\"2\"/>"
      "</dataprovider></document>";
  const std::string text_rule_on_measure =
      "<document id=\"5\" name=\"Doc\">" + dictionary +
      "<dataprovider id=\"DP0\" objects=\"M1\"><generate rows=\"2\">"
      "<cycle object=\"M1\" values=\"a\"/></generate></dataprovider></document>";
  const std::string unknown_report_object =
      "<document id=\"5\" name=\"Doc\">" + dictionary +
      "<report name=\"R\" id=\"1\"><vtable objects=\"D9\"/></report></document>";
  const std::string second_caption =
      "<document id=\"5\" name=\"Doc\"><dictionary><dimension key=\"D1\" caption=\"X\"/>"
      "<measure key=\"M1\" caption=\"X\"/></dictionary></document>";
  const std::string typo_attribute = "<document id=\"5\" name=\"Doc\">" + dictionary +
                                     "<dataprovider id=\"DP0\" objetcs=\"D1\"/></document>";
  const std::string variable_in_query =
      "<document id=\"5\" name=\"Doc\"><dictionary><variable key=\"V1\" caption=\"V\" qualification=\"0\"/>"
      "</dictionary><dataprovider id=\"DP0\" objects=\"V1\" query=\"V1\"/></document>";

  const BadFile cases[] = {
      {"not XML", "<document id=\"5\"", "not well-formed XML"},
      {"unknown root", "<catalogue/>", "not a store file"},
      {"id zero", "<document id=\"0\" name=\"Doc\"><dictionary/></document>",
       "id must be a whole number above 0"},
      {"no dictionary", "<document id=\"5\" name=\"Doc\"/>", "needs a <dictionary>"},
      {"decimal comma", bad_number.c_str(), "no decimal number: 1,5"},
      {"row object outside the provider", unknown_row_object.c_str(),
       "object M1 is not in its data provider"},
      {"rows and a generator", both_row_kinds.c_str(), "either <row> elements or one <generate>"},
      {"text rule on a measure", text_rule_on_measure.c_str(), "gives texts, and M1 holds numbers"},
      {"report of an unknown object", unknown_report_object.c_str(), "unknown object D9"},
      {"two objects, one caption", second_caption.c_str(), "a second object captioned X"},
      {"misspelt attribute", typo_attribute.c_str(), "unknown attribute objetcs"},
      {"variable as query object", variable_in_query.c_str(), "variable V1 cannot be a query object"},
      {"entity declarations", "<!DOCTYPE d [<!ENTITY e \"x\">]><document/>", "document type declarations"},
  };
  for (const BadFile& bad : cases) {
    std::string error;
    try {
      read_store_file(bad.text, "bad.xml");
    } catch (const StoreError& e) {
      error = e.what();
    }
    EXPECT_NE(error.find("bad.xml"), std::string::npos) << bad.what << ": " << error;
    EXPECT_NE(error.find(bad.reason), std::string::npos) << bad.what << ": " << error;
  }
}

TEST(ReportSimStore, ADirectoryWithTwoDocumentsOfOneIdIsRefused) {
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("report-sim-store-" + std::to_string(::getpid()));
  std::filesystem::create_directories(directory);
  for (const char* name : {"a.xml", "b.xml"}) {
    std::ofstream(directory / name) << "<document id=\"8\" name=\"" << name << "\"><dictionary/></document>";
  }
  std::ofstream(directory / "notes.txt") << "not a store file, skipped";

  std::string error;
  try {
    DocumentStore::load_directory(directory.string());
  } catch (const StoreError& e) {
    error = e.what();
  }
  std::filesystem::remove_all(directory);
  EXPECT_NE(error.find("b.xml: a second document with the id 8"), std::string::npos) << error;

  EXPECT_THROW(DocumentStore::load_directory((directory / "missing").string()), StoreError);
}

}  // namespace
}  // namespace report_sim
