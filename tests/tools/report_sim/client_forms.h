// The request texts of the report client and the way it reads answers, as
// the tests of the simulated server need them: requests in the exact forms
// the client sends, and answers cut and read with the client's own rules
// (first occurrences, blocks from a start text to an end text).
#ifndef TESSARAN_TESTS_TOOLS_REPORT_SIM_CLIENT_FORMS_H
#define TESSARAN_TESTS_TOOLS_REPORT_SIM_CLIENT_FORMS_H

#include <string>
#include <vector>

#include "report_sim/text.h"
#include "report_sim/xml_tree.h"

namespace report_sim_test {

// Plain values in requests are escaped as the client's escapeXML does it
// (& < > " '), which is the simulator's own escaping.
using report_sim::escaped;

// ---- Requests -------------------------------------------------------------

inline std::string UserInfo(const std::string& logonToken) {
  return "<USERINFO ORVIKSESSIONID=\"" + escaped(logonToken) + "\"/>";
}

inline std::string DocSpec(int id, const std::string& name, const std::string& repository) {
  return "<DOCSPEC DOCID=\"" + std::to_string(id) + "\" DOCNAME=\"" + escaped(name) +
         "\" TYPE=\"vskdocument\" REPOTYPE=\"corporate\" REPONAME=\"" + escaped(repository) + "\" />";
}

// The view read's form, with the opening time.
inline std::string DocSpecWithDate(int id, const std::string& name, const std::string& repository, int date) {
  return "<DOCSPEC DOCID=\"" + std::to_string(id) + "\" DOCNAME=\"" + escaped(name) +
         "\" TYPE=\"vskdocument\" REPOTYPE=\"corporate\" REPONAME=\"" + escaped(repository) +
         "\" DOCDATE=\"" + std::to_string(date) + "\" />";
}

inline std::string OutputMode(const std::vector<std::string>& kinds) {
  std::string out = "<OUTPUTMODE>";
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    out += "<OUTPUTITEM OID=\"" + std::to_string(i + 1) + "\" OTYPE=\"" + kinds[i] + "\"/>";
  }
  return out + "</OUTPUTMODE>";
}

inline std::string RunQuery(const std::string& dataProvider, const std::string& queryBlock) {
  return "<DPCOMMANDS><DPCOMMAND CID=\"1\" CNAME=\"runquery\"><DP DPID=\"" + dataProvider + "\">" +
         queryBlock + "</DP></DPCOMMAND></DPCOMMANDS>";
}

// A new query of result objects given by id, as the client's query builder
// writes it ("DO" and the id in lower-case hexadecimal); `maxRows` 0: no limit.
inline std::string QuerySpec(const std::vector<int>& objects, int maxRows) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out = "<QUERY><QUERYRESULT>";
  for (const int id : objects) {
    std::string hex;
    for (auto value = static_cast<unsigned>(id); value != 0 || hex.empty(); value /= 16) {
      hex.insert(hex.begin(), kDigits[value % 16]);
    }
    out += "<QUERYOBJECT KEY=\"DO" + hex + "\" />";
  }
  out += "</QUERYRESULT><QUERYSCOPE></QUERYSCOPE>";
  out += "<QUERYPROPERTIES><OPTION NAME=\"maxfetchtime\" ACTIVE=\"false\" VALUE=\"600\" />";
  out += maxRows > 0
             ? "<OPTION NAME=\"maxrowfetched\" ACTIVE=\"true\" VALUE=\"" + std::to_string(maxRows) + "\"/>"
             : std::string("<OPTION NAME=\"maxrowfetched\" ACTIVE=\"false\" VALUE=\"1000\"/>");
  return out + "</QUERYPROPERTIES></QUERY>";
}

inline std::string ReadMedia() {
  return "<MEDIA><PROPERTY NAME=\"mode.selected\">normal</PROPERTY><PROPERTY "
         "NAME=\"output.selected\">xml</PROPERTY></MEDIA>";
}

inline std::string BuildMedia() {
  return "<MEDIA><PROPERTY NAME=\"output.selected\">xml</PROPERTY><PROPERTY "
         "NAME=\"output.dpi\">96</PROPERTY></MEDIA>";
}

// The one-table report specification of the document data read: dimensions
// then measures, keys as the dictionary gives them.
inline std::string DataReadReportSpec(const std::string& name, const std::string& id,
                                      const std::vector<std::string>& dimensions,
                                      const std::vector<std::string>& measures) {
  const std::size_t d = dimensions.size();
  const std::size_t n = d + measures.size();
  std::string out =
      "<DOCUMENT UNIT=\"metric\"><STYLEDICT><STYLE SID=\"1\"></STYLE></STYLEDICT><REPORT NAME=\"" + name +
      "\" RID=\"" + id +
      "\"><PAGE_BODY NAME=\"body\" SID=\"1\" BID=\"1\"><VTABLE NAME=\"default\" SID=\"1\" BID=\"2\">"
      "<DATA_BLOCK DUPLICATE_ROWS=\"aggregate\">";
  for (std::size_t i = 0; i < n; ++i) {
    out += "<ALIAS AID=\"" + std::to_string(i + 1) + "\">o" + (i < d ? dimensions[i] : measures[i - d]) +
           "</ALIAS>";
  }
  out += "</DATA_BLOCK><AXIS><DATA_AXIS>";
  for (std::size_t i = 0; i < d; ++i) out += "<AXIS_EXPR>$f301$a" + std::to_string(i + 1) + "</AXIS_EXPR>";
  out += "</DATA_AXIS></AXIS><ZONE VTYPE=\"body\"><WOB NBROWS=\"1\" NBCOLS=\"" + std::to_string(n) + "\">";
  for (std::size_t c = 0; c < n; ++c) {
    out += "<CELL BID=\"" + std::to_string(100 + c) + "\" SID=\"1\" ROW=\"0\" COL=\"" + std::to_string(c) +
           "\"><CONTENT TYPE=\"formula\"" + (c >= d ? " FORMATNUMBER=\"T[0]T[ds]T[0]T[0]\"" : "") +
           ">f301$a" + std::to_string(c + 1) + "</CONTENT></CELL>";
  }
  return out + "</WOB></ZONE></VTABLE></PAGE_BODY></REPORT></DOCUMENT>";
}

// The new document's report template (one vertical table of the objects, no
// sort), in the client's form: header and body zones, keys "oDO{hex}".
inline std::string ReportTemplate(const std::vector<std::string>& keys) {
  const std::string n = std::to_string(keys.size());
  std::string out =
      "<DOCUMENT UNIT=\"metric\"><PAGEDICT><PAGEDEF PID=\"1\"><FORMAT NAME=\"A4\" ORIENTATION=\"portrait\" "
      "WIDTH=\"187500\" HEIGHT=\"187500\"/><MARGIN LEFT=\"2833.2\" RIGHT=\"2833.2\" TOP=\"2833.2\" "
      "BOTTOM=\"2833.2\" /></PAGEDEF></PAGEDICT><STYLEDICT><STYLE SID=\"1\" ><FONT /></STYLE></STYLEDICT>"
      "<REPORT NAME=\"Report 1\"  PID=\"1\" RID=\"2\"  ><PAGE_HEADER NAME=\"header\" SID=\"1\" BID=\"4\" "
      "HEIGHT=\"0\"></PAGE_HEADER><PAGE_BODY NAME=\"body\" SID=\"1\" BID=\"1\"><VTABLE NAME=\"default\" "
      "BID=\"5\" "
      "SID=\"2\"  X=\"1125\" Y=\"2250\" PADDING=\"0\" SPACING=\"0\" CHILDPADDING=\"75\" ><DATA_BLOCK "
      "DUPLICATE_ROWS=\"aggregate\">";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    out += "<ALIAS AID=\"" + std::to_string(i + 1) + "\">o" + keys[i] + "</ALIAS>";
  }
  out += "<HIDE WHEN=\"ifempty\" /></DATA_BLOCK><AXIS><DATA_AXIS>";
  for (std::size_t i = 0; i < keys.size(); ++i)
    out += "<AXIS_EXPR>$f301$a" + std::to_string(i + 1) + "</AXIS_EXPR>";
  out += "<HIDE WHEN=\"ifempty\" /></DATA_AXIS></AXIS><ZONE VTYPE=\"header\"><WOB NBROWS=\"1\" NBCOLS=\"" +
         n + "\" ONEVERYPAGE=\"yes\">";
  for (std::size_t c = 0; c < keys.size(); ++c) {
    out += "<CELL BID=\"" + std::to_string(7 + c) + "\" SID=\"4\" ROW=\"0\" COL=\"" + std::to_string(c) +
           "\"><CONTENT TYPE=\"formula\">f301$f291$f456$a" + std::to_string(c + 1) + "$f457</CONTENT></CELL>";
  }
  out += "</WOB></ZONE><ZONE VTYPE=\"body\"><WOB NBROWS=\"1\" NBCOLS=\"" + n + "\" ONEVERYPAGE=\"no\">";
  for (std::size_t c = 0; c < keys.size(); ++c) {
    out += "<CELL BID=\"" + std::to_string(7 + keys.size() + c) + "\" SID=\"6\" ROW=\"0\" COL=\"" +
           std::to_string(c) + "\"><CONTENT TYPE=\"formula\">f301$a" + std::to_string(c + 1) +
           "</CONTENT></CELL>";
  }
  return out +
         "</WOB></ZONE></VTABLE></PAGE_BODY><PAGE_FOOTER NAME=\"footer\" SID=\"1\" BID=\"6\" HEIGHT=\"0\">"
         "</PAGE_FOOTER></REPORT></DOCUMENT>";
}

inline std::string Properties(const std::string& name, const std::string& title, bool refreshOnOpen) {
  return "<DOCUMENTPROPERTIES><DOCUMENTPROPERTY NAME=\"createdby\">alice</DOCUMENTPROPERTY><DOCUMENTPROPERTY "
         "NAME=\"creationdate\">2024-05-01</DOCUMENTPROPERTY><DOCUMENTPROPERTY "
         "NAME=\"description\"></DOCUMENTPROPERTY>"
         "<DOCUMENTPROPERTY NAME=\"keywords\"></DOCUMENTPROPERTY><DOCUMENTPROPERTY "
         "NAME=\"locale\"></DOCUMENTPROPERTY>"
         "<DOCUMENTPROPERTY NAME=\"modificationdate\">2024-05-01</DOCUMENTPROPERTY><DOCUMENTPROPERTY "
         "NAME=\"name\">" +
         escaped(name) + "</DOCUMENTPROPERTY><DOCUMENTPROPERTY NAME=\"title\">" + escaped(title) +
         "</DOCUMENTPROPERTY><DOCUMENTOPTION NAME=\"refreshonopen\" ACTIVE=\"" +
         (refreshOnOpen ? "TRUE" : "FALSE") + "\"></DOCUMENTOPTION></DOCUMENTPROPERTIES>";
}

// ---- Readings of answers --------------------------------------------------

// The value of the first NAME="..." at or after `from` ("" when there is none).
inline std::string AttributeFrom(const std::string& answer, const std::string& name, std::size_t from = 0) {
  const std::string marker = name + "=\"";
  const std::size_t start = answer.find(marker, from);
  if (start == std::string::npos) return "";
  const std::size_t value = start + marker.size();
  const std::size_t end = answer.find('"', value);
  return end == std::string::npos ? "" : answer.substr(value, end - value);
}

// The document token: the VALUE after the first "<DOCTOKEN ".
inline std::string DocToken(const std::string& answer) {
  const std::size_t at = answer.find("<DOCTOKEN ");
  return at == std::string::npos ? "" : AttributeFrom(answer, "VALUE", at);
}

// From the first `begin` to the end of the first `end` after it; "" when either is missing.
inline std::string Cut(const std::string& answer, const std::string& begin, const std::string& end,
                       std::size_t endSearchOffset = 0) {
  const std::size_t start = answer.find(begin);
  if (start == std::string::npos) return "";
  const std::size_t stop = answer.find(end, start + endSearchOffset);
  return stop == std::string::npos ? "" : answer.substr(start, stop + end.size() - start);
}

inline std::string QueryBlock(const std::string& answer) { return Cut(answer, "<QUERY>", "</QUERY>", 8); }
inline std::string WarehouseBlock(const std::string& answer) {
  return Cut(answer, "<WAREHOUSE ", "</WAREHOUSE>");
}
inline std::string DocumentBlock(const std::string& answer) {
  return Cut(answer, "<DOCUMENT ", "</DOCUMENT>");
}

inline std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The CONTENT texts of each TABLEROW of a report answer.
inline std::vector<std::vector<std::string>> TableRows(const std::string& answer) {
  std::vector<std::vector<std::string>> rows;
  const report_sim::XmlParseResult parsed = report_sim::parse_xml(answer);
  if (!parsed.ok) return rows;
  for (const report_sim::XmlElement& row : parsed.root.children) {
    if (row.name != "TABLEROW") continue;
    rows.emplace_back();
    for (const report_sim::XmlElement& content : row.children) rows.back().push_back(content.text);
  }
  return rows;
}

// The COLUMN captions and the ROW values (in column order, "-" for a missing
// value) of a data-provider answer.
inline std::vector<std::vector<std::string>> ProviderRows(const std::string& answer) {
  std::vector<std::vector<std::string>> rows;
  const report_sim::XmlParseResult parsed = report_sim::parse_xml(answer);
  if (!parsed.ok) return rows;
  std::vector<std::string> fields;
  rows.emplace_back();
  parsed.root.for_each_descendant([&](const report_sim::XmlElement& element) {
    if (element.name == "COLUMN") {
      rows.front().push_back(element.attribute_or("NAME"));
      fields.push_back(element.attribute_or("FIELDNAME"));
    } else if (element.name == "ROW") {
      rows.emplace_back();
      for (const std::string& field : fields) rows.back().push_back(element.attribute_or(field, "-"));
    }
  });
  return rows;
}

}  // namespace report_sim_test

#endif  // TESSARAN_TESTS_TOOLS_REPORT_SIM_CLIENT_FORMS_H
