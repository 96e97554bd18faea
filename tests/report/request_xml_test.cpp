/*
 * Checks the report-server request builders byte for byte: the report template, the query with its
 * conditions and row limit, the secured filter, the fixed request texts, the document properties
 * and the prompt answers. Most outputs start from non-empty text, so an exact match also shows
 * that the builder replaced the text rather than appending to it. The prompt builder is the
 * exception: it appends, one prompt per call. Outputs meant to be XML are also checked to parse
 * with the project's DOM parser.
 */
#include "report/request_xml.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "lqtools/log.h"
#include "lqxmlparser/xml_dom.h"

namespace {

using report_request::OutputModeUse;

// The report template for objects (26, 255) sorted descending on 255, as the
// server receives it (line breaks here are for reading only).
const std::vector<std::string> kTemplateLines = {
    R"(<DOCUMENT UNIT="metric">)",
    R"(<PAGEDICT><PAGEDEF PID="1"><FORMAT NAME="A4" ORIENTATION="portrait" WIDTH="187500" HEIGHT="187500"/>)",
    R"(<MARGIN LEFT="2833.2" RIGHT="2833.2" TOP="2833.2" BOTTOM="2833.2" /></PAGEDEF></PAGEDICT>)",
    R"(<STYLEDICT><STYLE SID="1" >)",
    R"(<FONT /><BACKGROUND R="255" G="255" B="255" /></STYLE><STYLE SID="2" ><FONT /></STYLE><STYLE SID="3" PARENT="2">)",
    R"(<FONT FACE="Arial" SIZE="10" BOLD="yes" ITALIC="no" UNDERLINE="no" STRIKE="no" WRAPTEXT="no" R="255" G="255" B="255"/>)",
    R"(<BACKGROUND R="0" G="33" B="148" /><BORDER SIDE="all"  R="0" G="0" B="0"  THICK="50" STYLE="plain"/><VALIGN VALUE="center" />)",
    R"(<HALIGN VALUE="left" /></STYLE><STYLE SID="4" PARENT="3"><FONT /><HALIGN VALUE="left" /></STYLE><STYLE SID="5" PARENT="2">)",
    R"(<FONT FACE="Arial" SIZE="10" BOLD="no" ITALIC="no" UNDERLINE="no" STRIKE="no" WRAPTEXT="no" R="0" G="0" B="0"/>)",
    R"(<BACKGROUND R="255" G="255" B="255" /><BORDER SIDE="all"  R="0" G="0" B="0"  THICK="50" STYLE="plain"/><VALIGN VALUE="center" />)",
    R"(<HALIGN VALUE="left" /></STYLE><STYLE SID="6" PARENT="5"><FONT /><HALIGN VALUE="left" /></STYLE></STYLEDICT>)",
    R"(<REPORT NAME="Report 1"  PID="1" RID="2"  >)",
    R"(<PAGE_HEADER NAME="header" SID="1" BID="4" HEIGHT="0"></PAGE_HEADER>)",
    R"(<PAGE_BODY NAME="body" SID="1" BID="1"><VTABLE NAME="default" BID="5" SID="2"  X="1125" Y="2250" PADDING="0" SPACING="0" CHILDPADDING="75" >)",
    R"(<DATA_BLOCK DUPLICATE_ROWS="aggregate">)",
    R"(<ALIAS AID="1">oDO1a</ALIAS>)",
    R"(<ALIAS AID="2">oDOff</ALIAS>)",
    R"(<HIDE WHEN="ifempty" /></DATA_BLOCK>)",
    R"(<AXIS><DATA_AXIS>)",
    R"(<AXIS_EXPR>$f301$a1</AXIS_EXPR>)",
    R"(<AXIS_EXPR>$f301$a2</AXIS_EXPR>)",
    R"(<SORTS><SORT SIGN="desc" EXPR="f301$a2" /></SORTS>)",
    R"(<HIDE WHEN="ifempty" /></DATA_AXIS></AXIS><ZONE VTYPE="header"><WOB NBROWS="1" NBCOLS="2" ONEVERYPAGE="yes">)",
    R"(<CELL BID="7" SID="4" X="0" Y="0" HIDE="no" ROW="0" COL="0" WIDTH="4050" HEIGHT="675" AUTOFIT_HEIGHT="no" AUTOFIT_WIDTH="no"><CONTENT TYPE="formula">f301$f291$f456$a1$f457</CONTENT></CELL>)",
    R"(<CELL BID="8" SID="4" X="0" Y="0" HIDE="no" ROW="0" COL="1" WIDTH="4050" HEIGHT="675" AUTOFIT_HEIGHT="no" AUTOFIT_WIDTH="no"><CONTENT TYPE="formula">f301$f291$f456$a2$f457</CONTENT></CELL>)",
    R"(</WOB></ZONE><ZONE VTYPE="body"><WOB NBROWS="1" NBCOLS="2" ONEVERYPAGE="no">)",
    R"(<CELL BID="9" SID="6" X="0" Y="0" HIDE="no" ROW="0" COL="0" WIDTH="4050" HEIGHT="675" AUTOFIT_HEIGHT="no" AUTOFIT_WIDTH="no"><CONTENT TYPE="formula">f301$a1</CONTENT></CELL>)",
    R"(<CELL BID="10" SID="6" X="0" Y="0" HIDE="no" ROW="0" COL="1" WIDTH="4050" HEIGHT="675" AUTOFIT_HEIGHT="no" AUTOFIT_WIDTH="no"><CONTENT TYPE="formula">f301$a2</CONTENT></CELL>)",
    R"(</WOB></ZONE></VTABLE></PAGE_BODY><PAGE_FOOTER NAME="footer" SID="1" BID="6" HEIGHT="0">)",
    R"(</PAGE_FOOTER></REPORT></DOCUMENT>)",
};

// Plain concatenation, because the template's line breaks exist only for reading and the server
// receives one run of text.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

// The template for other objects is the same text with the per-object lines
// taken out and the column counts changed.
std::string TemplateWithoutObjects() {
  // Builds the expected template for no objects by dropping every line that begins with an alias,
  // axis expression, sort or cell element, then setting both table column counts to zero.
  std::string text;
  for (const std::string& line : kTemplateLines) {
    if (line.find("<ALIAS") == 0 || line.find("<AXIS_EXPR>") == 0 || line.find("<SORTS>") == 0 ||
        line.find("<CELL") == 0) {
      continue;
    }
    text += line;
  }
  // Each pass replaces one occurrence; 10 is the length of NBCOLS="2". The header and body tables
  // each hold one, so the loop runs twice.
  for (std::size_t at = text.find("NBCOLS=\"2\""); at != std::string::npos; at = text.find("NBCOLS=\"2\"")) {
    text.replace(at, 10, "NBCOLS=\"0\"");
  }
  return text;
}

// True when the DOM parser accepts the whole text.
bool ParsesAsXml(const zq_utf8string& text) {
  zq_xml::XMLDocument document;
  return document.parse(text);
}

std::string Built(int (*build)(const std::vector<int>&, const int&, zq_utf8string&),
                  const std::vector<int>& objects, int sort) {
  // The starting text makes an exact match prove that the builder replaced the output. Every build
  // must also return 0.
  zq_utf8string out("previous text");
  EXPECT_EQ(build(objects, sort, out), 0);
  return out.str();
}

TEST(ReportTemplateTest, MatchesTheFullTextForTwoObjectsSortedDescending) {
  // Sort -255 chooses descending on object 255, the second column, so the sort element names alias
  // a2.
  EXPECT_EQ(Built(report_request::CreateReportSpec, {26, 255}, -255), Joined(kTemplateLines));
}

TEST(ReportTemplateTest, NoObjectsGiveATableOfNoColumns) {
  // A zero sort and a sort that matches no object both leave out the sort element.
  EXPECT_EQ(Built(report_request::CreateReportSpec, {}, 0), TemplateWithoutObjects());
  EXPECT_EQ(Built(report_request::CreateReportSpec, {}, 5), TemplateWithoutObjects());
}

TEST(ReportTemplateTest, SortElementFollowsTheLastMatchingColumn) {
  struct Case {
    std::vector<int> objects;
    int sort;
    std::string sorts;  // the expected sort element, "" for none
  };
  // The sign of the sort picks asc or desc, and its absolute value is matched against the objects.
  // The alias is the 1-based position of the last match, so {5, 9, 5} with -5 sorts on a3, not a1,
  // and 9 sorts ascending on a2.
  const Case cases[] = {
      {{5, 9, 5}, -5, R"(<SORTS><SORT SIGN="desc" EXPR="f301$a3" /></SORTS>)"},
      {{5, 9, 5}, 9, R"(<SORTS><SORT SIGN="asc" EXPR="f301$a2" /></SORTS>)"},
      {{5, 9, 5}, 7, ""},
      {{5, 9, 5}, 0, ""},
      {{-5}, 5, ""},  // the absolute value of the sort is compared, not of the objects
      {{INT_MIN, INT_MAX}, INT_MIN, ""},
      {{INT_MIN, INT_MAX}, -INT_MAX, R"(<SORTS><SORT SIGN="desc" EXPR="f301$a2" /></SORTS>)"},
  };
  for (const Case& c : cases) {
    const std::string text = Built(report_request::CreateReportSpec, c.objects, c.sort);
    // 12 is the length of "</AXIS_EXPR>", so axisEnd lies just past the last axis expression. The
    // text from there to the data axis's hide element is the sort element or nothing.
    const std::size_t axisEnd = text.rfind("</AXIS_EXPR>") + 12;
    const std::size_t hide = text.find("<HIDE WHEN=\"ifempty\" /></DATA_AXIS>");
    ASSERT_LE(axisEnd, hide);
    EXPECT_EQ(text.substr(axisEnd, hide - axisEnd), c.sorts) << "sort " << c.sort;
    // Also rules out a sort element anywhere else in the text.
    EXPECT_EQ(text.find("<SORTS>"), c.sorts.empty() ? std::string::npos : axisEnd);
  }
}

TEST(ReportTemplateTest, CellBlockIdsAndAliasesFollowTheObjects) {
  // Objects are written as lowercase 32-bit hex, so -1 becomes ffffffff and 16 becomes 10.
  const std::string text = Built(report_request::CreateReportSpec, {-1, 16, 3}, 0);
  EXPECT_NE(
      text.find(
          R"(<ALIAS AID="1">oDOffffffff</ALIAS><ALIAS AID="2">oDO10</ALIAS><ALIAS AID="3">oDO3</ALIAS>)"),
      std::string::npos);
  // Header cells take block ids from 7, so three objects give 7, 8 and 9, and the body cells
  // follow at 10, 11 and 12. With two objects the body starts at 9, as in the full template.
  EXPECT_NE(text.find(R"(<CELL BID="9" SID="4" X="0" Y="0" HIDE="no" ROW="0" COL="2" )"), std::string::npos);
  EXPECT_NE(text.find(R"(<CELL BID="10" SID="6" X="0" Y="0" HIDE="no" ROW="0" COL="0" )"), std::string::npos);
  EXPECT_NE(text.find(R"(<CELL BID="12" SID="6" X="0" Y="0" HIDE="no" ROW="0" COL="2" )"), std::string::npos);
  EXPECT_NE(text.find(R"(<CONTENT TYPE="formula">f301$f291$f456$a3$f457</CONTENT>)"), std::string::npos);
  // The body table's column count follows the number of objects.
  EXPECT_NE(text.find(R"(<WOB NBROWS="1" NBCOLS="3" ONEVERYPAGE="no">)"), std::string::npos);
}

// The query's fixed parts around the condition block and row limit.
std::string Query(const std::string& results, const std::string& condition, const std::string& active,
                  const std::string& limit) {
  // Fixes everything except the result objects, the condition block and the maxrowfetched option's
  // ACTIVE and VALUE. maxfetchtime is always inactive at 600.
  return "<QUERY><QUERYRESULT>" + results + "</QUERYRESULT><QUERYSCOPE></QUERYSCOPE>" + condition +
         R"(<QUERYPROPERTIES><OPTION NAME="maxfetchtime" ACTIVE="false" VALUE="600" />)"
         R"(<OPTION NAME="maxrowfetched" ACTIVE=")" +
         active + R"(" VALUE=")" + limit + R"("/></QUERYPROPERTIES></QUERY>)";
}

TEST(QuerySpecTest, BuildsConditionsAndRowLimits) {
  const std::string twoObjects = R"(<QUERYOBJECT KEY="DO1a" /><QUERYOBJECT KEY="DOff" />)";
  // The secured filter for object 7, carrying the caption "A&B \"1\"" that every case passes,
  // escaped.
  const std::string securedA = R"(<FILTER KEY="DO7"><CONDITION OPERATORCONDITION="Equal">)"
                               R"(<CONSTANT CAPTION="A&amp;B &quot;1&quot;"/></CONDITION></FILTER>)";
  struct Case {
    std::vector<int> objects;
    std::vector<int> filters;
    int securedObjectId;
    std::string maxRows;
    std::string expected;
  };
  // Row limits, as these cases show: text that starts with a number above zero turns the limit on
  // and is copied, escaped, even with a leading space or trailing text. "0", "", "abc" and "-5"
  // give an inactive limit of 1000. One filter stands alone; two filters, or any secured filter,
  // go under an AND operator with the secured filter first. A secured id of -3 adds none.
  const Case cases[] = {
      {{26, 255}, {}, 0, "0", Query(twoObjects, "", "false", "1000")},
      {{}, {}, 0, "", Query("", "", "false", "1000")},
      {{26, 255},
       {3},
       0,
       "250",
       Query(twoObjects, R"(<QUERYCONDITION><WHERE><OPAQUEFILTER KEY="DF3" /></WHERE></QUERYCONDITION>)",
             "true", "250")},
      {{26, 255},
       {3, -1},
       0,
       "abc",
       Query(twoObjects,
             R"(<QUERYCONDITION><WHERE><OPERATOR VALUE="AND"><OPAQUEFILTER KEY="DF3" />)"
             R"(<OPAQUEFILTER KEY="DFffffffff" /></OPERATOR></WHERE></QUERYCONDITION>)",
             "false", "1000")},
      {{26, 255},
       {},
       7,
       "-5",
       Query(twoObjects,
             "<QUERYCONDITION><WHERE><OPERATOR VALUE=\"AND\">" + securedA +
                 "</OPERATOR></WHERE></QUERYCONDITION>",
             "false", "1000")},
      {{26, 255},
       {3},
       7,
       " 12<x",
       Query(twoObjects,
             "<QUERYCONDITION><WHERE><OPERATOR VALUE=\"AND\">" + securedA +
                 R"(<OPAQUEFILTER KEY="DF3" /></OPERATOR></WHERE></QUERYCONDITION>)",
             "true", " 12&lt;x")},
      {{26, 255}, {}, -3, "250abc", Query(twoObjects, "", "true", "250abc")},
  };
  // Holds a log capture for the loop, since the builder writes a log record on each call.
  lqtools::test::LogCapture quiet;
  for (const Case& c : cases) {
    zq_utf8string out("previous text");
    EXPECT_EQ(
        report_request::CreateQuerySpec(c.objects, c.filters, c.securedObjectId, "A&B \"1\"", c.maxRows, out),
        0);
    EXPECT_EQ(out.str(), c.expected) << "row limit '" << c.maxRows << "'";
    // Even the odd row-limit texts must leave the query well-formed once escaped.
    EXPECT_TRUE(ParsesAsXml(out));
  }
}

TEST(QuerySpecTest, LogsTheShapeButNeverTheQuery) {
  lqtools::test::LogCapture capture;
  zq_utf8string out;
  // The secured value and the query text must not show up in the record this call writes.
  report_request::CreateQuerySpec({26}, {3, 4}, 7, "secret region", "10", out);
  const auto records = capture.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].kind, lqtools::LogKind::Information);
  EXPECT_EQ(records[0].level, 16);
  EXPECT_EQ(records[0].caption, "OVVelisca::CreateQuerySpec");
  // rfind at position 0 tests that the text starts with this prefix.
  EXPECT_EQ(records[0].text.rfind("ovvelisca params ", 0), 0u);
  EXPECT_EQ(records[0].text.find("secret region"), std::string::npos);
  EXPECT_EQ(records[0].text.find("<QUERY"), std::string::npos);
}

TEST(SecuredFilterTest, IsEmptyForIdsNotAboveZero) {
  // Ids of zero and below still return 0 and leave the output empty, clearing the text that was
  // there.
  for (const int id : {0, -3, INT_MIN}) {
    zq_utf8string out("previous text");
    EXPECT_EQ(report_request::CreateSecuredFilter(id, "x", out), 0);
    EXPECT_EQ(out, "") << id;
  }
  zq_utf8string out;
  // INT_MAX gives the widest key, 7fffffff, and the caption's angle brackets are escaped.
  report_request::CreateSecuredFilter(INT_MAX, "<c>", out);
  EXPECT_EQ(out.str(), R"(<FILTER KEY="DO7fffffff"><CONDITION OPERATORCONDITION="Equal">)"
                       R"(<CONSTANT CAPTION="&lt;c&gt;"/></CONDITION></FILTER>)");
}

TEST(RequestTextTest, FixedAndSimpleTextsAreByteExact) {
  // These objects feed the data-read report. Dimensions become both axis expressions and cells;
  // the measure becomes only a cell, carrying a number format.
  sDictObjectList dimensions;
  dimensions.push_back(std::make_unique<sDictObject>("City", "DO1", sDictObject::kDimension));
  dimensions.push_back(std::make_unique<sDictObject>("Year", "DO2", sDictObject::kDimension));
  sDictObjectList measures;
  measures.push_back(std::make_unique<sDictObject>("Revenue", "DO3", sDictObject::kMeasure));
  zq_utf8string buildMedia;
  // CreateDocMedia writes through an output argument, unlike the other builders in the table, so
  // its text is made first.
  report_request::CreateDocMedia(buildMedia);

  struct Case {
    const char* what;
    zq_utf8string built;
    std::string expected;
  };
  // UserInfo escapes all five XML specials, and DocSpec adds DOCDATE only when a date is passed.
  // RunQueryCommand, the data-read report's names and ChosenGroups insert their text as given, so
  // already-escaped input stays as it is. Data-read cells take block ids from 100.
  // UniverseDescription builds no XML and escapes nothing.
  const Case cases[] = {
      {"user information", report_request::UserInfo("tok\"<&'@srv"),
       R"(<USERINFO ORVIKSESSIONID="tok&quot;&lt;&amp;&apos;@srv"/>)"},
      {"document specification", report_request::DocSpec(42, "P&L \"1\"", "Corp<1>"),
       R"(<DOCSPEC DOCID="42" DOCNAME="P&amp;L &quot;1&quot;" TYPE="vskdocument" REPOTYPE="corporate" )"
       R"(REPONAME="Corp&lt;1&gt;" />)"},
      {"document specification with date", report_request::DocSpec(-3, "d", "", INT32_MIN),
       R"(<DOCSPEC DOCID="-3" DOCNAME="d" TYPE="vskdocument" REPOTYPE="corporate" REPONAME="" )"
       R"(DOCDATE="-2147483648" />)"},
      {"output mode of the data-provider read", report_request::OutputMode(OutputModeUse::DataProvider),
       R"(<OUTPUTMODE><OUTPUTITEM OID="1" OTYPE="documentdict"/><OUTPUTITEM OID="2" OTYPE="query"/></OUTPUTMODE>)"},
      {"output mode of the document reads", report_request::OutputMode(OutputModeUse::Document),
       R"(<OUTPUTMODE><OUTPUTITEM OID="1" OTYPE="documentdict"/><OUTPUTITEM OID="2" OTYPE="report"/>)"
       R"(<OUTPUTITEM OID="3" OTYPE="query"/></OUTPUTMODE>)"},
      {"output mode of the document id", report_request::OutputMode(OutputModeUse::DocumentId),
       R"(<OUTPUTMODE><OUTPUTITEM OID="1" OTYPE="documentid"/></OUTPUTMODE>)"},
      {"output mode of the temporary save", report_request::OutputMode(OutputModeUse::Report),
       R"(<OUTPUTMODE><OUTPUTITEM OID="1" OTYPE="report"/></OUTPUTMODE>)"},
      {"output mode of the import", report_request::OutputMode(OutputModeUse::Import),
       R"(<OUTPUTMODE><OUTPUTITEM OID="1" OTYPE="documentid"/><OUTPUTITEM OID="2" OTYPE="query"/>)"
       R"(<OUTPUTITEM OID="3" OTYPE="documentdict"/><OUTPUTITEM OID="4" OTYPE="properties"/></OUTPUTMODE>)"},
      {"run-query command", report_request::RunQueryCommand("DP&amp;0", "<QUERY><QUERYRESULT/></QUERY>"),
       R"(<DPCOMMANDS><DPCOMMAND CID="1" CNAME="runquery"><DP DPID="DP&amp;0"><QUERY><QUERYRESULT/></QUERY>)"
       R"(</DP></DPCOMMAND></DPCOMMANDS>)"},
      {"data-read report", report_request::DataReadReportSpec("Report 1", "2", dimensions, measures),
       R"(<DOCUMENT UNIT="metric"><STYLEDICT><STYLE SID="1"></STYLE></STYLEDICT><REPORT NAME="Report 1" RID="2">)"
       R"(<PAGE_BODY NAME="body" SID="1" BID="1"><VTABLE NAME="default" SID="1" BID="2">)"
       R"(<DATA_BLOCK DUPLICATE_ROWS="aggregate"><ALIAS AID="1">oDO1</ALIAS><ALIAS AID="2">oDO2</ALIAS>)"
       R"(<ALIAS AID="3">oDO3</ALIAS></DATA_BLOCK><AXIS><DATA_AXIS><AXIS_EXPR>$f301$a1</AXIS_EXPR>)"
       R"(<AXIS_EXPR>$f301$a2</AXIS_EXPR></DATA_AXIS></AXIS><ZONE VTYPE="body"><WOB NBROWS="1" NBCOLS="3">)"
       R"(<CELL BID="100" SID="1" ROW="0" COL="0"><CONTENT TYPE="formula">f301$a1</CONTENT></CELL>)"
       R"(<CELL BID="101" SID="1" ROW="0" COL="1"><CONTENT TYPE="formula">f301$a2</CONTENT></CELL>)"
       R"(<CELL BID="102" SID="1" ROW="0" COL="2"><CONTENT TYPE="formula" FORMATNUMBER="T[0]T[ds]T[0]T[0]">)"
       R"(f301$a3</CONTENT></CELL></WOB></ZONE></VTABLE></PAGE_BODY></REPORT></DOCUMENT>)"},
      {"data-read report of names from the answer",
       report_request::DataReadReportSpec("P&amp;L", "7", {}, {}),
       R"(<DOCUMENT UNIT="metric"><STYLEDICT><STYLE SID="1"></STYLE></STYLEDICT><REPORT NAME="P&amp;L" RID="7">)"
       R"(<PAGE_BODY NAME="body" SID="1" BID="1"><VTABLE NAME="default" SID="1" BID="2">)"
       R"(<DATA_BLOCK DUPLICATE_ROWS="aggregate"></DATA_BLOCK><AXIS><DATA_AXIS></DATA_AXIS></AXIS>)"
       R"(<ZONE VTYPE="body"><WOB NBROWS="1" NBCOLS="0"></WOB></ZONE></VTABLE></PAGE_BODY></REPORT></DOCUMENT>)"},
      {"media of a build", buildMedia,
       R"(<MEDIA><PROPERTY NAME="output.selected">xml</PROPERTY><PROPERTY NAME="output.dpi">96</PROPERTY></MEDIA>)"},
      {"media of a read", report_request::ReadMedia(),
       R"(<MEDIA><PROPERTY NAME="mode.selected">normal</PROPERTY><PROPERTY NAME="output.selected">xml</PROPERTY>)"
       R"(</MEDIA>)"},
      {"report selector", report_request::ReportSelector("12"), "12:1"},
      {"chosen groups", report_request::ChosenGroups("Every&amp;one", "1"),
       R"(<CHOSENGROUPS><GROUP NAME="Every&amp;one" UID="1"/></CHOSENGROUPS>)"},
      {"universe description", report_request::UniverseDescription(-1, "AaB<", "Sales&Co", "Long name"),
       "RepoId=-1;UnivCUID=AaB<;UnivName=Sales&Co;UnivLongName=Long name"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.built.str(), c.expected) << c.what;
    // Only texts starting with '<' are XML; the report selector "12:1" and the universe
    // description are not.
    if (c.expected[0] == '<') {
      EXPECT_TRUE(ParsesAsXml(c.built)) << c.what;
    }
  }
}

TEST(RequestTextTest, DocumentPropertiesEscapeValuesAndUseOneDate) {
  zq_utf8string out("previous text");
  // The arguments are the creator, name, description, date, title and refresh flag. The one date
  // fills both the creation and modification dates, keywords and locale stay empty, and the
  // properties come out sorted by name.
  EXPECT_EQ(
      report_request::CreatePropertiesForDoc("Ann & Bob", "N<1>", "\"d\"", "2024-01-02", "T'1", false, out),
      0);
  EXPECT_EQ(
      out.str(),
      R"(<DOCUMENTPROPERTIES><DOCUMENTPROPERTY NAME="createdby">Ann &amp; Bob</DOCUMENTPROPERTY>)"
      R"(<DOCUMENTPROPERTY NAME="creationdate">2024-01-02</DOCUMENTPROPERTY>)"
      R"(<DOCUMENTPROPERTY NAME="description">&quot;d&quot;</DOCUMENTPROPERTY>)"
      R"(<DOCUMENTPROPERTY NAME="keywords"></DOCUMENTPROPERTY><DOCUMENTPROPERTY NAME="locale"></DOCUMENTPROPERTY>)"
      R"(<DOCUMENTPROPERTY NAME="modificationdate">2024-01-02</DOCUMENTPROPERTY>)"
      R"(<DOCUMENTPROPERTY NAME="name">N&lt;1&gt;</DOCUMENTPROPERTY>)"
      R"(<DOCUMENTPROPERTY NAME="title">T&apos;1</DOCUMENTPROPERTY>)"
      R"(<DOCUMENTOPTION NAME="refreshonopen" ACTIVE="FALSE"></DOCUMENTOPTION></DOCUMENTPROPERTIES>)");
  EXPECT_TRUE(ParsesAsXml(out));
  // A true refresh flag gives ACTIVE="TRUE".
  report_request::CreatePropertiesForDoc("", "", "", "", "", true, out);
  EXPECT_NE(out.find(R"(<DOCUMENTOPTION NAME="refreshonopen" ACTIVE="TRUE"></DOCUMENTOPTION>)"),
            zq_utf8string::npos);
}

// A prompt list whose question stands in front of the prompt's other
// attributes, which are read from just before the question on.
const char kPrompts[] =
    R"(<PROMPTS><PROMPT QUESTION="Which city?" PID="P&amp;1" RESPONSE="mono" PERSISTENT="false" )"
    R"(CONSTRAINED="true" TYPE="string"/><PROMPT QUESTION="Which year?" PID="P2" RESPONSE="list"/></PROMPTS>)";

TEST(PromptAnswerTest, AppendsOnePromptPerCallWithAttributesCopiedUnchanged) {
  // The output already holds an opening tag, which shows that each call appends after the existing
  // text.
  zq_utf8string out("<PROMPTDICT>");
  EXPECT_EQ(report_request::CreatePromptXml("Which city?", kPrompts, "Paris & <Co>", out), 0);
  EXPECT_EQ(report_request::CreatePromptXml("Which year?", kPrompts, "2024", out), 0);
  // Attributes are copied from the prompt list as they stand, so P&amp;1 is not escaped again.
  // Attributes missing from the second prompt become empty, and only the answer value is escaped.
  EXPECT_EQ(out.str(),
            R"(<PROMPTDICT><PROMPT PID="P&amp;1" RESPONSE="mono" PERSISTENT="false" CONSTRAINED="true" )"
            R"(TYPE="string"><QUESTION>Which city?</QUESTION><DEFAULT/><CURRENTCHOICE>)"
            R"(<VALUE>Paris &amp; &lt;Co&gt;</VALUE></CURRENTCHOICE></PROMPT>)"
            R"(<PROMPT PID="P2" RESPONSE="list" PERSISTENT="" CONSTRAINED="" TYPE=""><QUESTION>Which year?)"
            R"(</QUESTION><DEFAULT/><CURRENTCHOICE><VALUE>2024</VALUE></CURRENTCHOICE></PROMPT>)");
  // The closing tag is added here because the builder never closes the dictionary.
  EXPECT_TRUE(ParsesAsXml(out + "</PROMPTDICT>"));
}

TEST(PromptAnswerTest, FailsWithoutTouchingTheTextWhenTheQuestionIsMissingOrTooEarly) {
  struct Case {
    const char* question;
    const char* prompts;
    int result;
  };
  // The question must be found at position 7 or later of the prompt list. A missing question, one
  // found earlier, or an empty question (found at 0) gives -1.
  const Case cases[] = {
      {"Which month?", kPrompts, -1},
      {"Q", "<A>Q PID=\"1\"", -1},     // position 3
      {"Q", "<ABCD>Q PID=\"1\"", -1},  // position 6
      {"Q", "<ABCDE>Q PID=\"1\"", 0},  // position 7 is the first allowed one
      {"", kPrompts, -1},              // an empty question is found at position 0
  };
  for (const Case& c : cases) {
    zq_utf8string out("kept");
    EXPECT_EQ(report_request::CreatePromptXml(c.question, c.prompts, "v", out), c.result) << c.prompts;
    // A failing call leaves the output exactly as it was.
    if (c.result != 0) {
      EXPECT_EQ(out, "kept");
    }
  }
}

}  // namespace
