// The report client's data reads: open a repository document on the report
// server, optionally run its query again, ask for data and turn the answers
// into a cube with the answer parsers.
//
// Every read keeps its own counted reference to the server from start to end,
// passes an empty session key and token mode TM_MEMORY, and threads the
// document token from one answer to the next call. Whatever a read cuts from
// an answer is checked first (answer_blocks.h), and every parse is checked:
// a missing block or a malformed answer ends the read with -1 and a log
// record, instead of a partial cube reported as a success. Logs carry
// statuses and fixed texts only: never the token, a request or an answer.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lqtools/clock.h"
#include "lqtools/log.h"
#include "lqtools/xml_text.h"
#include "report/answer_blocks.h"
#include "report/number_format_rewrite.h"
#include "report/ovvelisca.h"
#include "report/parser_support.h"
#include "report/report_structure_pass.h"
#include "report/request_xml.h"
#include "tessaran/report_parsers.h"

namespace {

using report_call::OctetReply;
using report_call::Reply;
using report_request::OutputModeUse;
using ServerRef = OBObjVar<OVVSKServer_OVVSK>;

constexpr int kLogLevel = report_call::kLogLevel;

long StatusOf(const Reply& reply) { return static_cast<long>(reply.status); }
long StatusOf(const OctetReply& reply) { return static_cast<long>(reply.status); }

void LogMissingBlock(const char* caption, const char* block) {
  PXLogError(kLogLevel, caption, "The server's answer holds no %s block", block);
}

// openDocumentMDP(no session key, TM_MEMORY, docSpec, output mode).
Reply OpenDocument(const ServerRef& server, const zq_utf8string& docSpec, OutputModeUse use) {
  const zq_utf8string outputMode = report_request::OutputMode(use);
  return report_call::Call(server, [&](OVVSKServer_OVVSK& vsk, ASFTypes_UTF8String*& answer) {
    return vsk.openDocumentMDP(report_call::NoSessionKey(), report_call::kReadingTokenMode,
                               report_call::Octets(docSpec), report_call::Octets(outputMode), answer);
  });
}

// The opening step of the data, document and view reads: a refused opening is
// logged under `caption` (each read words its own).
std::optional<Reply> OpenForRead(const ServerRef& server, const zq_utf8string& docSpec, OutputModeUse use,
                                 const char* caption) {
  Reply opened = OpenDocument(server, docSpec, use);
  if (!opened.succeeded()) {
    PXLogError(kLogLevel, caption, "Couldn't open document : error code %ld", StatusOf(opened));
    return std::nullopt;
  }
  return opened;
}

// Reads the dictionary, the warehouse block of the opening answer, into `parser`.
bool ReadDictionary(VSKBasis& parser, const zq_utf8string& openingAnswer, const char* caption) {
  const std::optional<zq_utf8string> warehouse = report_answer::WarehouseBlock(openingAnswer);
  if (!warehouse) {
    LogMissingBlock(caption, "warehouse");
    return false;
  }
  return report_parsing::ParseAnswer(parser, *warehouse, caption);
}

// The refresh step: runs the first query block of the opening answer for the
// data provider that answer names first, and moves `docToken` on.
bool RunQuery(const ServerRef& server, const zq_utf8string& openingAnswer, zq_utf8string& docToken,
              const char* caption) {
  const std::optional<zq_utf8string> query = report_answer::QueryBlock(openingAnswer);
  if (!query) {
    LogMissingBlock(caption, "query");
    return false;
  }
  const zq_utf8string command =
      report_request::RunQueryCommand(report_call::AttributeValue("DPID", openingAnswer), *query);
  const Reply reply = report_call::Call(server, [&](OVVSKServer_OVVSK& vsk, ASFTypes_UTF8String*& answer) {
    return vsk.processDPCommands(report_call::NoSessionKey(), report_call::Octets(docToken),
                                 report_call::kReadingTokenMode, report_call::Octets(command), true, answer);
  });
  if (!reply.succeeded()) {
    PXLogError(kLogLevel, caption, "Error in updateQuery : error code %ld", StatusOf(reply));
    return false;
  }
  docToken = report_call::DocTokenElement(reply.answer);
  return true;
}

// submitReport(no session key, docToken, TM_MEMORY, "{reportId}:1", the
// data-read media, specification, true, false, 0). The rows are parsed at
// once: the answer stays the octet sequence it came as.
OctetReply SubmitReport(const ServerRef& server, const zq_utf8string& docToken, const zq_utf8string& reportId,
                        const zq_utf8string& specification) {
  const zq_utf8string selector = report_request::ReportSelector(reportId);
  const zq_utf8string media = report_request::ReadMedia();
  return report_call::CallForOctets(server, [&](OVVSKServer_OVVSK& vsk, ASFTypes_UTF8String*& answer) {
    return vsk.submitReport(report_call::NoSessionKey(), report_call::Octets(docToken),
                            report_call::kReadingTokenMode, report_call::Octets(selector),
                            report_call::Octets(media), report_call::Octets(specification), true, false,
                            OVVSKServer_GPM_NORMAL, answer);
  });
}

// The last steps of the document and view reads: the refresh when asked,
// then the report `reportId` rendered from `specification`, its rows read
// into `parser`. The document token starts as the opening answer gave it.
bool ReadReportRows(const ServerRef& server, const zq_utf8string& openingAnswer, bool refresh,
                    const zq_utf8string& reportId, const zq_utf8string& specification, VSKBasis& parser,
                    const char* caption) {
  zq_utf8string docToken = report_call::DocTokenElement(openingAnswer);
  if (refresh && !RunQuery(server, openingAnswer, docToken, caption)) return false;
  const OctetReply rows = SubmitReport(server, docToken, reportId, specification);
  if (!rows.succeeded()) {
    PXLogError(kLogLevel, caption, "Error in submitDocument : error code %ld", StatusOf(rows));
    return false;
  }
  return report_parsing::ParseAnswer(parser, rows.data(), rows.length(), caption);
}

// The report definition whose unescaped NAME equals `reportName`, byte for byte.
std::optional<zq_utf8string> ReportNamed(const zq_utf8string& documentBlock,
                                         const zq_utf8string& reportName) {
  for (zq_utf8string& block : report_answer::ReportBlocks(documentBlock)) {
    zq_utf8string name = GetAttributeString("NAME", block, 0);
    unescapeXMLFromOV(name);
    if (name == reportName) return std::move(block);
  }
  return std::nullopt;
}

// The view's header: the table's dimension columns, then its measure columns,
// each in table order; every column object learns its header position, where
// the data pass puts its cells.
void WriteViewHeader(DocViewparser& parser, sCube& cube) {
  std::vector<sCubeColumn>& header = *cube.header;
  header.assign(parser.tableColumns.size(), sCubeColumn());
  std::size_t position = 0;
  for (const int32_t kind : {sDictObject::kDimension, sDictObject::kMeasure}) {
    for (sDictObject* column : parser.tableColumns) {
      if (column->kind != kind) continue;
      const bool measure = kind == sDictObject::kMeasure;
      header[position] = sCubeColumn(column->caption, measure,
                                     measure ? sCubeColumn::kMeasureType : sCubeColumn::kDimensionType);
      column->index = static_cast<int32_t>(position);
      ++position;
    }
  }
}

// One entry of the structure text for a report that is one vertical table,
// or nothing when the table shows no measure.
std::optional<zq_utf8string> StructureEntry(const zq_utf8string& reportBlock, const DocViewparser& parser) {
  zq_utf8string entry = "<REPORT NAME=\"";
  entry += GetAttributeString("NAME", reportBlock, 0);  // as the answer wrote it (escaped)
  entry += "\"><OBJECTS>";
  bool showsMeasure = false;
  for (const sDictObject* column : parser.tableColumns) {
    const bool measure = column->kind == sDictObject::kMeasure;
    showsMeasure = showsMeasure || measure;
    entry += measure ? "<OBJECT TYPE=\"MEASURE\">" : "<OBJECT TYPE=\"DIMENSION\">";
    entry += XMLEscaped(column->caption);
    entry += "</OBJECT>";
  }
  entry += "</OBJECTS></REPORT>";
  if (!showsMeasure) return std::nullopt;
  return entry;
}

}  // namespace

int OVVelisca::GetDataFromDP(int docId, const zq_utf8string& docName, const zq_utf8string& repoName,
                             bool refresh, sCube& cube) {
  constexpr const char* kCaption = "Tessaran::GetDataFromDP";
  try {
    const ServerRef server = GetServer();
    const std::optional<Reply> opened = OpenForRead(server, report_request::DocSpec(docId, docName, repoName),
                                                    OutputModeUse::DataProvider, "OVVelisca::GetDataFromDP");
    if (!opened) return -1;
    zq_utf8string docToken = report_call::DocTokenElement(opened->answer);

    // The whole opening answer is the dictionary: the answer holds no
    // result elements of its own.
    DPparser parser(cube);
    if (!report_parsing::ParseAnswer(parser, opened->answer, kCaption)) return -1;
    if (refresh && !RunQuery(server, opened->answer, docToken, kCaption)) return -1;

    // The results are parsed where the call received them, never copied to text.
    const OctetReply results = report_call::CallForOctets(server, [&](OVVSKServer_OVVSK& vsk,
                                                                      ASFTypes_UTF8String*& answer) {
      return vsk.getDPResults(report_call::NoSessionKey(), report_call::Octets(docToken),
                              report_call::Octets("0"), report_call::Octets("0"), OVVSKServer_DP_VSK, answer);
    });
    if (!results.succeeded()) {
      PXLogError(kLogLevel, kCaption, "Error in getDataProviderResults : error code %ld", StatusOf(results));
      return -1;
    }
    return report_parsing::ParseAnswer(parser, results.data(), results.length(), kCaption) ? 0 : -1;
  } catch (...) {
    PXLogError(kLogLevel, kCaption, "Unknown exception caught");
    return -1;
  }
}

int OVVelisca::GetDocData(int docId, const zq_utf8string& docName, const zq_utf8string& repoName,
                          bool refresh, sCube& cube) {
  constexpr const char* kCaption = "Tessaran::GetDocData";
  try {
    const ServerRef server = GetServer();
    DocDataparser parser(cube);
    const std::optional<Reply> opened = OpenForRead(server, report_request::DocSpec(docId, docName, repoName),
                                                    OutputModeUse::Document, kCaption);
    if (!opened) return -1;
    if (!ReadDictionary(parser, opened->answer, kCaption)) return -1;
    std::vector<sCubeColumn>& header = *cube.header;
    for (const auto& dimension : parser.dimensions)
      header.emplace_back(dimension->caption, false, sCubeColumn::kDimensionType);
    for (const auto& measure : parser.measures)
      header.emplace_back(measure->caption, true, sCubeColumn::kMeasureType);

    // The table is asked for under the name and id of the document's first report.
    const std::size_t firstReport = opened->answer.find("<REPORT ");
    if (firstReport == std::string::npos) {
      LogMissingBlock(kCaption, "report");
      return -1;
    }
    const zq_utf8string reportName = GetAttributeString("NAME", opened->answer, firstReport);
    const zq_utf8string reportId = GetAttributeString("RID", opened->answer, firstReport);
    const zq_utf8string specification =
        report_request::DataReadReportSpec(reportName, reportId, parser.dimensions, parser.measures);

    if (!ReadReportRows(server, opened->answer, refresh, reportId, specification, parser, kCaption))
      return -1;
    return 0;
  } catch (...) {
    PXLogError(kLogLevel, kCaption, "Unknown Exception caught");
    return -1;
  }
}

int OVVelisca::GetDocView(int docId, const zq_utf8string& docName, const zq_utf8string& reportName,
                          const zq_utf8string& repoName, bool refresh, sCube& cube) {
  constexpr const char* kCaption = "Tessaran::GetDocView";
  try {
    const ServerRef server = GetServer();
    DocViewparser parser(cube);
    const int32_t openingTime = static_cast<int32_t>(lqtools::now());
    const std::optional<Reply> opened =
        OpenForRead(server, report_request::DocSpec(docId, docName, repoName, openingTime),
                    OutputModeUse::Document, "OVVelisca::GetDocView");
    if (!opened) return -1;
    if (!ReadDictionary(parser, opened->answer, kCaption)) return -1;
    const std::optional<zq_utf8string> documentBlock = report_answer::DocumentBlock(opened->answer);
    if (!documentBlock) {
      LogMissingBlock(kCaption, "document");
      return -1;
    }
    const std::optional<zq_utf8string> report = ReportNamed(*documentBlock, reportName);
    if (!report) {
      PXLogError(kLogLevel, kCaption, "Could not find report");
      return -1;
    }

    parser.structureMode = true;
    if (!report_parsing::ParseAnswer(parser, *report, kCaption)) return -1;
    if (!parser.tableOk) {
      PXLogError(kLogLevel, kCaption, "The document structure is not supported");
      return -1;
    }
    WriteViewHeader(parser, cube);

    // The report's own definition goes back as the report specification, its
    // measure cells given the number format the cube reads.
    const zq_utf8string reportId = GetAttributeString("RID", *report, 0);
    const zq_utf8string specification = report_request::RewriteNumberFormats(*documentBlock, parser);

    parser.structureMode = false;  // the rows come next
    if (!ReadReportRows(server, opened->answer, refresh, reportId, specification, parser, kCaption))
      return -1;
    return 0;
  } catch (...) {
    PXLogError(kLogLevel, kCaption, "Unknown Exception caught");
    return -1;
  }
}

int OVVelisca::GetDocStruct(int docId, const zq_utf8string& docName, const zq_utf8string& repoName,
                            zq_utf8string& structure, zq_utf8string& err) {
  constexpr const char* kCaption = "Tessaran::GetDocStruct";
  // A failure after the opening (or an exception): no structure, `err` says why.
  const auto fail = [&](const char* why) {
    structure = "";
    err = why;
    PXLogError(kLogLevel, kCaption, "Error %s", err.c_str());
    return -1;
  };
  try {
    const ServerRef server = GetServer();
    const Reply opened =
        OpenDocument(server, report_request::DocSpec(docId, docName, repoName), OutputModeUse::Document);
    if (!opened.succeeded()) {
      err = "Couldn't open document : error code " + std::to_string(opened.status);
      PXLogError(kLogLevel, kCaption, "Error %s", err.c_str());
      return -1;
    }
    const std::optional<zq_utf8string> warehouse = report_answer::WarehouseBlock(opened.answer);
    if (!warehouse) return fail("The server's answer holds no warehouse block");
    const std::optional<zq_utf8string> documentBlock = report_answer::DocumentBlock(opened.answer);
    if (!documentBlock) return fail("The server's answer holds no document block");

    zq_utf8string reports = "<REPORTS>";
    // The dictionary is read once, when the first report needs it; each
    // report is then read against it (report_structure_pass.h), so a
    // document of many reports costs its size, not reports x dictionary.
    sCube dictionaryCube;
    DocViewparser dictionary(dictionaryCube);
    bool dictionaryRead = false;
    for (const zq_utf8string& block : report_answer::ReportBlocks(*documentBlock)) {
      if (!dictionaryRead) {
        if (!report_parsing::ParseAnswer(dictionary, *warehouse, kCaption))
          return fail("The dictionary could not be read");
        dictionaryRead = true;
      }
      sCube reportCube;
      report_structure::ReportStructureParser parser(reportCube, dictionary);
      if (!report_parsing::ParseAnswer(parser, block, kCaption)) return fail("A report could not be read");
      if (!parser.tableOk) continue;
      if (const std::optional<zq_utf8string> entry = StructureEntry(block, parser)) reports += *entry;
    }
    reports += "</REPORTS>";
    structure = std::move(reports);
    return 0;
  } catch (...) {
    return fail("Unknown Exception caught");
  }
}
