/*
 * Builds the texts of the report-server requests: user info, document specs, output modes,
 * data-provider commands, query and report templates, secured filters, prompts, media, document
 * properties, chosen groups and universe descriptions. Most builders write through RequestText. It
 * appends markup unchanged with raw() and passes free texts through XMLEscaped with escaped(), so
 * a value written with raw() must already be valid where it lands. The builders share no state:
 * each either returns its text, or writes it to `out` and returns a status.
 */
#include "report/request_xml.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "lqtools/log.h"
#include "lqtools/number_text.h"
#include "lqtools/xml_text.h"

namespace report_request {
namespace {

// A text built piece by piece; plain values are XML-escaped on the way in.
class RequestText {
 public:
  // Appends exactly what it is given. It is used for fixed markup and for values that must already
  // be valid in their XML place.
  RequestText& raw(const char* text) {
    text_ += text;
    return *this;
  }
  RequestText& raw(const zq_utf8string& text) {
    text_ += text.str();
    return *this;
  }
  // Used for free texts such as names, captions, prompt values and the logon token.
  RequestText& escaped(const zq_utf8string& text) { return raw(XMLEscaped(text)); }
  // Uses std::to_string of a 64-bit value, so a sign is kept and a large count cannot wrap.
  RequestText& decimal(int64_t value) {
    text_ += std::to_string(value);
    return *this;
  }
  // An object id in a key: lower-case hexadecimal of its unsigned 32 bits.
  RequestText& hexId(int id) {
    // Eight hex digits plus the terminator hold any 32-bit value, with no leading zeros. For
    // example, 300 gives "12c" and -1 gives "ffffffff".
    char digits[9];
    std::snprintf(digits, sizeof digits, "%" PRIx32, static_cast<uint32_t>(id));
    text_ += digits;
    return *this;
  }
  // Moves the text out, so each RequestText is taken once, at the end of its build.
  zq_utf8string take() { return zq_utf8string(std::move(text_)); }

 private:
  std::string text_;
};

// Gives the OTYPE of each output item in order. OutputMode numbers them from 1, so Document gives
// documentdict=1, report=2 and query=3.
std::vector<const char*> outputKindsOf(OutputModeUse use) {
  switch (use) {
    case OutputModeUse::DataProvider:
      return {"documentdict", "query"};
    case OutputModeUse::Document:
      return {"documentdict", "report", "query"};
    case OutputModeUse::DocumentId:
      return {"documentid"};
    case OutputModeUse::Report:
      return {"report"};
    case OutputModeUse::Import:
      return {"documentid", "query", "documentdict", "properties"};
  }
  // Reached only for a value outside the named cases, and it gives an OUTPUTMODE with no items.
  return {};
}

// The sort element of the report template, or nothing.
void appendSort(const std::vector<int>& objects, int sort, RequestText& text) {
  // A sort of 0 means the template has no sort element.
  if (sort == 0) return;
  // |INT_MIN| does not fit an int: compare in 64 bits, where no object id can
  // match it.
  const int64_t sortedId = std::llabs(static_cast<int64_t>(sort));
  // For example, objects {12, 7, 30} with sort -7 give position 2, which yields SIGN="desc"
  // EXPR="f301$a2", the alias of the second column.
  std::size_t position = 0;  // 1-based; the last match wins
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (static_cast<int64_t>(objects[i]) == sortedId) position = i + 1;
  }
  // A sorted id that is none of the report's objects is dropped without error.
  if (position == 0) return;
  text.raw("<SORTS><SORT SIGN=\"")
      .raw(sort > 0 ? "asc" : "desc")
      .raw("\" EXPR=\"f301$a")
      .decimal(static_cast<int64_t>(position))
      .raw("\" /></SORTS>");
}

// Writes one cell of a table zone. Column `column` counts from 0 and shows alias column+1 wrapped
// in formulaStart and formulaEnd. For example, column 0 gives "f301$a1" in the body and
// "f301$f291$f456$a1$f457" in the header.
void appendTemplateCell(int64_t blockId, const char* styleId, int64_t column, const char* formulaStart,
                        const char* formulaEnd, RequestText& text) {
  text.raw("<CELL BID=\"")
      .decimal(blockId)
      .raw("\" SID=\"")
      .raw(styleId)
      .raw("\" X=\"0\" Y=\"0\" HIDE=\"no\" ROW=\"0\" COL=\"")
      .decimal(column)
      .raw(
          "\" WIDTH=\"4050\" HEIGHT=\"675\" AUTOFIT_HEIGHT=\"no\" AUTOFIT_WIDTH=\"no\">"
          "<CONTENT TYPE=\"formula\">")
      .raw(formulaStart)
      .decimal(column + 1)
      .raw(formulaEnd)
      .raw("</CONTENT></CELL>");
}

// Both forms of the document specification; DOCDATE, when given, follows REPONAME.
zq_utf8string docSpecText(int docId, const zq_utf8string& docName, const zq_utf8string& repoName,
                          std::optional<int32_t> docDate) {
  RequestText text;
  text.raw("<DOCSPEC DOCID=\"")
      .decimal(docId)
      .raw("\" DOCNAME=\"")
      .escaped(docName)
      .raw("\" TYPE=\"vskdocument\" REPOTYPE=\"corporate\" REPONAME=\"")
      .escaped(repoName);
  if (docDate) text.raw("\" DOCDATE=\"").decimal(*docDate);
  return text.raw("\" />").take();
}

// The value is escaped, while the name is one of CreatePropertiesForDoc's fixed names.
void appendDocumentProperty(const char* name, const zq_utf8string& value, RequestText& text) {
  text.raw("<DOCUMENTPROPERTY NAME=\"").raw(name).raw("\">").escaped(value).raw("</DOCUMENTPROPERTY>");
}

}  // namespace

// The escaped logon token is the only value; OVVelisca::InitInstance sends this text.
zq_utf8string UserInfo(const zq_utf8string& logonToken) {
  return RequestText().raw("<USERINFO ORVIKSESSIONID=\"").escaped(logonToken).raw("\"/>").take();
}

// Without a date, the DOCDATE attribute is left out entirely rather than written empty.
zq_utf8string DocSpec(int docId, const zq_utf8string& docName, const zq_utf8string& repoName) {
  return docSpecText(docId, docName, repoName, std::nullopt);
}

zq_utf8string DocSpec(int docId, const zq_utf8string& docName, const zq_utf8string& repoName,
                      int32_t docDate) {
  return docSpecText(docId, docName, repoName, docDate);
}

// Item ids count from 1 in the order outputKindsOf gives.
zq_utf8string OutputMode(OutputModeUse use) {
  RequestText text;
  text.raw("<OUTPUTMODE>");
  int64_t itemId = 0;
  for (const char* kind : outputKindsOf(use)) {
    text.raw("<OUTPUTITEM OID=\"").decimal(++itemId).raw("\" OTYPE=\"").raw(kind).raw("\"/>");
  }
  return text.raw("</OUTPUTMODE>").take();
}

// Both values go in unescaped: `queryBlock` is expected to be XML already, and `dpId` must already
// be valid inside an attribute.
zq_utf8string RunQueryCommand(const zq_utf8string& dpId, const zq_utf8string& queryBlock) {
  return RequestText()
      .raw("<DPCOMMANDS><DPCOMMAND CID=\"1\" CNAME=\"runquery\"><DP DPID=\"")
      .raw(dpId)
      .raw("\">")
      .raw(queryBlock)
      .raw("</DP></DPCOMMAND></DPCOMMANDS>")
      .take();
}

// Each result object becomes the key "DO" plus its hex id, so 300 gives "DO12c".
int CreateQuerySpec(const std::vector<int>& objects, const std::vector<int>& filters, int securedObjectId,
                    const zq_utf8string& securedCaption, const zq_utf8string& maxRows, zq_utf8string& out) {
  RequestText text;
  text.raw("<QUERY><QUERYRESULT>");
  for (const int object : objects) text.raw("<QUERYOBJECT KEY=\"DO").hexId(object).raw("\" />");
  text.raw("</QUERYRESULT><QUERYSCOPE></QUERYSCOPE>");

  zq_utf8string securedFilter;
  // The filter is built only for a positive id. Otherwise `securedFilter` stays empty, and
  // appending it adds nothing.
  if (securedObjectId > 0) CreateSecuredFilter(securedObjectId, securedCaption, securedFilter);
  const bool secured = securedObjectId > 0;
  if (!filters.empty() || secured) {
    // An AND operator wraps the conditions when there are two or more, and always when there is a
    // secured filter. For example, filters {5} with no secured id give a WHERE holding just the
    // filter with key "DF5".
    const bool withOperator = filters.size() >= 2 || secured;
    text.raw("<QUERYCONDITION><WHERE>");
    if (withOperator) text.raw("<OPERATOR VALUE=\"AND\">");
    // The secured filter comes first inside the condition, ahead of the opaque filters.
    text.raw(securedFilter);
    for (const int filter : filters) text.raw("<OPAQUEFILTER KEY=\"DF").hexId(filter).raw("\" />");
    if (withOperator) text.raw("</OPERATOR>");
    text.raw("</WHERE></QUERYCONDITION>");
  }

  // When px_atoi reads `maxRows` as positive, the limit is active and the text is written escaped,
  // as given. For example, "50" gives ACTIVE="true" VALUE="50". Otherwise the limit is inactive
  // with VALUE="1000".
  const bool limited = px_atoi(maxRows) > 0;
  text.raw(
          "<QUERYPROPERTIES><OPTION NAME=\"maxfetchtime\" ACTIVE=\"false\" VALUE=\"600\" />"
          "<OPTION NAME=\"maxrowfetched\" ACTIVE=\"")
      .raw(limited ? "true" : "false")
      .raw("\" VALUE=\"");
  if (limited) {
    text.escaped(maxRows);
  } else {
    text.raw("1000");
  }
  text.raw("\"/></QUERYPROPERTIES></QUERY>");
  out = text.take();

  // The query itself is a request body and stays out of the log: record its
  // shape only.
  PXLogInformation(
      lqtools::kLogLevelStandard, "OVVelisca::CreateQuerySpec", "ovvelisca params %s",
      ("result objects " + std::to_string(objects.size()) + ", filters " + std::to_string(filters.size()) +
       ", secured filter " + (secured ? "yes" : "no") + ", row limit " + (limited ? "active" : "inactive"))
          .c_str());
  return 0;
}

int CreateSecuredFilter(int objectId, const zq_utf8string& caption, zq_utf8string& out) {
  // A non-positive id makes no filter: `out` is emptied and 0 returned, so a caller can append
  // `out` either way.
  if (objectId <= 0) {
    out.clear();
    return 0;
  }
  // The escaped caption is matched with Equal against the object keyed "DO" plus its hex id.
  out = RequestText()
            .raw("<FILTER KEY=\"DO")
            .hexId(objectId)
            .raw("\"><CONDITION OPERATORCONDITION=\"Equal\"><CONSTANT CAPTION=\"")
            .escaped(caption)
            .raw("\"/></CONDITION></FILTER>")
            .take();
  return 0;
}

int CreateReportSpec(const std::vector<int>& objects, const int& sort, zq_utf8string& out) {
  const int64_t count = static_cast<int64_t>(objects.size());
  RequestText text;
  text.raw(
      "<DOCUMENT UNIT=\"metric\">"
      "<PAGEDICT><PAGEDEF PID=\"1\"><FORMAT NAME=\"A4\" ORIENTATION=\"portrait\" WIDTH=\"187500\" "
      "HEIGHT=\"187500\"/>"
      "<MARGIN LEFT=\"2833.2\" RIGHT=\"2833.2\" TOP=\"2833.2\" BOTTOM=\"2833.2\" /></PAGEDEF></PAGEDICT>"
      "<STYLEDICT><STYLE SID=\"1\" >"
      "<FONT /><BACKGROUND R=\"255\" G=\"255\" B=\"255\" /></STYLE><STYLE SID=\"2\" ><FONT /></STYLE>"
      "<STYLE SID=\"3\" PARENT=\"2\">"
      "<FONT FACE=\"Arial\" SIZE=\"10\" BOLD=\"yes\" ITALIC=\"no\" UNDERLINE=\"no\" STRIKE=\"no\" "
      "WRAPTEXT=\"no\" R=\"255\" G=\"255\" B=\"255\"/>"
      "<BACKGROUND R=\"0\" G=\"33\" B=\"148\" /><BORDER SIDE=\"all\"  R=\"0\" G=\"0\" B=\"0\"  THICK=\"50\" "
      "STYLE=\"plain\"/><VALIGN VALUE=\"center\" />"
      "<HALIGN VALUE=\"left\" /></STYLE><STYLE SID=\"4\" PARENT=\"3\"><FONT /><HALIGN VALUE=\"left\" />"
      "</STYLE><STYLE SID=\"5\" PARENT=\"2\">"
      "<FONT FACE=\"Arial\" SIZE=\"10\" BOLD=\"no\" ITALIC=\"no\" UNDERLINE=\"no\" STRIKE=\"no\" "
      "WRAPTEXT=\"no\" R=\"0\" G=\"0\" B=\"0\"/>"
      "<BACKGROUND R=\"255\" G=\"255\" B=\"255\" /><BORDER SIDE=\"all\"  R=\"0\" G=\"0\" B=\"0\"  "
      "THICK=\"50\" "
      "STYLE=\"plain\"/><VALIGN VALUE=\"center\" />"
      "<HALIGN VALUE=\"left\" /></STYLE><STYLE SID=\"6\" PARENT=\"5\"><FONT /><HALIGN VALUE=\"left\" />"
      "</STYLE></STYLEDICT>"
      "<REPORT NAME=\"Report 1\"  PID=\"1\" RID=\"2\"  >"
      "<PAGE_HEADER NAME=\"header\" SID=\"1\" BID=\"4\" HEIGHT=\"0\"></PAGE_HEADER>"
      "<PAGE_BODY NAME=\"body\" SID=\"1\" BID=\"1\"><VTABLE NAME=\"default\" BID=\"5\" SID=\"2\"  X=\"1125\" "
      "Y=\"2250\" PADDING=\"0\" SPACING=\"0\" CHILDPADDING=\"75\" >"
      "<DATA_BLOCK DUPLICATE_ROWS=\"aggregate\">");
  // Alias ids are the 1-based positions of the objects, each aliasing "oDO" plus its hex id. The
  // axis, the sort and the cells all refer to them as f301$a followed by the position.
  for (int64_t i = 0; i < count; ++i) {
    text.raw("<ALIAS AID=\"")
        .decimal(i + 1)
        .raw("\">oDO")
        .hexId(objects[static_cast<std::size_t>(i)])
        .raw("</ALIAS>");
  }
  text.raw("<HIDE WHEN=\"ifempty\" /></DATA_BLOCK><AXIS><DATA_AXIS>");
  // Every object is also an axis expression, in the same order as the aliases.
  for (int64_t i = 0; i < count; ++i) text.raw("<AXIS_EXPR>$f301$a").decimal(i + 1).raw("</AXIS_EXPR>");
  appendSort(objects, sort, text);
  text.raw("<HIDE WHEN=\"ifempty\" /></DATA_AXIS></AXIS><ZONE VTYPE=\"header\"><WOB NBROWS=\"1\" NBCOLS=\"")
      .decimal(count)
      .raw("\" ONEVERYPAGE=\"yes\">");
  // Header cells take block ids from 7 with style 4, and body cells continue at 7+count with style
  // 6. No cell then shares a BID with the fixed blocks 1, 4, 5 and 6 or with another cell. For
  // example, three objects give header cells 7, 8 and 9 and body cells 10, 11 and 12.
  for (int64_t c = 0; c < count; ++c) appendTemplateCell(7 + c, "4", c, "f301$f291$f456$a", "$f457", text);
  text.raw("</WOB></ZONE><ZONE VTYPE=\"body\"><WOB NBROWS=\"1\" NBCOLS=\"")
      .decimal(count)
      .raw("\" ONEVERYPAGE=\"no\">");
  for (int64_t c = 0; c < count; ++c) appendTemplateCell(7 + count + c, "6", c, "f301$a", "", text);
  text.raw(
      "</WOB></ZONE></VTABLE></PAGE_BODY><PAGE_FOOTER NAME=\"footer\" SID=\"1\" BID=\"6\" HEIGHT=\"0\">"
      "</PAGE_FOOTER></REPORT></DOCUMENT>");
  out = text.take();
  return 0;
}

zq_utf8string DataReadReportSpec(const zq_utf8string& reportName, const zq_utf8string& reportId,
                                 const sDictObjectList& dimensions, const sDictObjectList& measures) {
  const int64_t dimensionCount = static_cast<int64_t>(dimensions.size());
  const int64_t columnCount = dimensionCount + static_cast<int64_t>(measures.size());
  RequestText text;
  text.raw("<DOCUMENT UNIT=\"metric\"><STYLEDICT><STYLE SID=\"1\"></STYLE></STYLEDICT><REPORT NAME=\"")
      .raw(reportName)
      .raw("\" RID=\"")
      .raw(reportId)
      .raw(
          "\"><PAGE_BODY NAME=\"body\" SID=\"1\" BID=\"1\"><VTABLE NAME=\"default\" SID=\"1\" BID=\"2\">"
          "<DATA_BLOCK DUPLICATE_ROWS=\"aggregate\">");
  // Dimensions come first and then measures, so alias ids 1 to dimensionCount are the dimensions.
  // Only those go on the data axis, and only measure cells get a number format. Object keys go in
  // raw behind the "o".
  int64_t aliasId = 0;
  for (const sDictObjectList* objects : {&dimensions, &measures}) {
    for (const auto& object : *objects) {
      text.raw("<ALIAS AID=\"").decimal(++aliasId).raw("\">o").raw(object->key).raw("</ALIAS>");
    }
  }
  text.raw("</DATA_BLOCK><AXIS><DATA_AXIS>");
  for (int64_t i = 1; i <= dimensionCount; ++i) text.raw("<AXIS_EXPR>$f301$a").decimal(i).raw("</AXIS_EXPR>");
  text.raw("</DATA_AXIS></AXIS><ZONE VTYPE=\"body\"><WOB NBROWS=\"1\" NBCOLS=\"")
      .decimal(columnCount)
      .raw("\">");
  // Cell block ids start at 100. For example, two dimensions and one measure give plain cells 100
  // and 101 and the formatted cell 102, with formulas f301$a1 to f301$a3.
  for (int64_t c = 0; c < columnCount; ++c) {
    text.raw("<CELL BID=\"")
        .decimal(100 + c)
        .raw("\" SID=\"1\" ROW=\"0\" COL=\"")
        .decimal(c)
        .raw(c < dimensionCount ? "\"><CONTENT TYPE=\"formula\">"
                                : "\"><CONTENT TYPE=\"formula\" FORMATNUMBER=\"T[0]T[ds]T[0]T[0]\">")
        .raw("f301$a")
        .decimal(c + 1)
        .raw("</CONTENT></CELL>");
  }
  text.raw("</WOB></ZONE></VTABLE></PAGE_BODY></REPORT></DOCUMENT>");
  return text.take();
}

// A fixed text that selects xml output at 96 dpi, and it always returns 0.
int CreateDocMedia(zq_utf8string& out) {
  out =
      "<MEDIA><PROPERTY NAME=\"output.selected\">xml</PROPERTY><PROPERTY NAME=\"output.dpi\">96</PROPERTY>"
      "</MEDIA>";
  return 0;
}

// The media text for reading, which adds normal mode to xml output and has no dpi property.
zq_utf8string ReadMedia() {
  return "<MEDIA><PROPERTY NAME=\"mode.selected\">normal</PROPERTY><PROPERTY NAME=\"output.selected\">xml"
         "</PROPERTY></MEDIA>";
}

// Appends ":1" to the report id, so "5" gives "5:1".
zq_utf8string ReportSelector(const zq_utf8string& reportId) { return reportId + ":1"; }

// Writes the properties in a fixed order; keywords and locale are always empty.
int CreatePropertiesForDoc(const zq_utf8string& createdBy, const zq_utf8string& name,
                           const zq_utf8string& description, const zq_utf8string& date,
                           const zq_utf8string& title, bool refreshOnOpen, zq_utf8string& out) {
  RequestText text;
  text.raw("<DOCUMENTPROPERTIES>");
  appendDocumentProperty("createdby", createdBy, text);
  appendDocumentProperty("creationdate", date, text);
  appendDocumentProperty("description", description, text);
  appendDocumentProperty("keywords", zq_utf8string(), text);
  appendDocumentProperty("locale", zq_utf8string(), text);
  appendDocumentProperty("modificationdate", date, text);
  appendDocumentProperty("name", name, text);
  appendDocumentProperty("title", title, text);
  // Written in upper case as TRUE or FALSE, unlike the lower-case true and false of the query
  // options.
  text.raw("<DOCUMENTOPTION NAME=\"refreshonopen\" ACTIVE=\"")
      .raw(refreshOnOpen ? "TRUE" : "FALSE")
      .raw("\"></DOCUMENTOPTION></DOCUMENTPROPERTIES>");
  out = text.take();
  return 0;
}

int CreatePromptXml(const zq_utf8string& question, const zq_utf8string& promptsXml,
                    const zq_utf8string& value, zq_utf8string& out) {
  // The question follows the prompt's start tag; its attributes are read from
  // just before it on ("<PROMPT" is 7 bytes).
  const std::size_t position = promptsXml.find(question);
  if (position == zq_utf8string::npos || position < 7) return -1;
  const std::size_t start = position - 6;
  RequestText text;
  text.raw("<PROMPT");
  // Each attribute is copied as GetAttributeString returns it for `start`, without escaping, in
  // this fixed order. The question also goes in raw, and only the value is escaped.
  for (const char* attribute : {"PID", "RESPONSE", "PERSISTENT", "CONSTRAINED", "TYPE"}) {
    text.raw(" ").raw(attribute).raw("=\"").raw(GetAttributeString(attribute, promptsXml, start)).raw("\"");
  }
  text.raw("><QUESTION>")
      .raw(question)
      .raw("</QUESTION><DEFAULT/><CURRENTCHOICE><VALUE>")
      .escaped(value)
      .raw("</VALUE></CURRENTCHOICE></PROMPT>");
  // Appends, so prompts gather in `out` across calls; a caller wanting one prompt alone must clear
  // `out` first.
  out += text.take();
  return 0;
}

// The group's name and id go in unescaped.
zq_utf8string ChosenGroups(const zq_utf8string& groupName, const zq_utf8string& groupId) {
  return RequestText()
      .raw("<CHOSENGROUPS><GROUP NAME=\"")
      .raw(groupName)
      .raw("\" UID=\"")
      .raw(groupId)
      .raw("\"/></CHOSENGROUPS>")
      .take();
}

// This text is not XML but semicolon-separated key=value pairs in a fixed order, with the values
// written raw. For example, folder 12 starts the text with "RepoId=12;UnivCUID=".
zq_utf8string UniverseDescription(int32_t folderId, const zq_utf8string& cuid, const zq_utf8string& name,
                                  const zq_utf8string& longName) {
  return RequestText()
      .raw("RepoId=")
      .decimal(folderId)
      .raw(";UnivCUID=")
      .raw(cuid)
      .raw(";UnivName=")
      .raw(name)
      .raw(";UnivLongName=")
      .raw(longName)
      .take();
}

}  // namespace report_request
