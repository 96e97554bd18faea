// The request texts the library sends to the report server: XML texts (and
// one key-value text) built exactly, byte for byte, as the server reads them.
//
// Plain-text values (names, captions, dates, descriptions, titles, tokens,
// row limits) are XML-escaped with the tool library's escapeXML. Values copied
// from server answers (data-provider ids, report names and ids, dictionary
// keys, group names) and XML fragments (query blocks) arrive in their escaped
// form and are inserted unchanged. Ids in keys are written as lower-case
// hexadecimal of the id taken as an unsigned 32-bit number (26 -> "1a",
// -1 -> "ffffffff"); other numbers in decimal.
//
// Six builders are also the report-server client's exported members of the
// same names (OVVelisca::CreateQuerySpec, ...), which call these: each
// replaces its out text (CreatePromptXml appends) and returns 0.
#ifndef TESSARAN_REPORT_REQUEST_XML_H
#define TESSARAN_REPORT_REQUEST_XML_H

#include <cstdint>
#include <vector>

#include "talvoc/zq_utf8string.h"
#include "tessaran/dict_object.h"

namespace report_request {

// <USERINFO ORVIKSESSIONID="..."/>: opens the user's server instance.
zq_utf8string UserInfo(const zq_utf8string& logonToken);

// <DOCSPEC DOCID=".." DOCNAME=".." TYPE="vskdocument" REPOTYPE="corporate"
// REPONAME=".." />: the document to open.
zq_utf8string DocSpec(int docId, const zq_utf8string& docName, const zq_utf8string& repoName);
// The same with DOCDATE (the opening time, seconds since 1970 as a signed
// 32-bit number) after REPONAME: the form of the view read.
zq_utf8string DocSpec(int docId, const zq_utf8string& docName, const zq_utf8string& repoName,
                      int32_t docDate);

// Which parts of a document an answer must hold; each use asks for its own
// kinds in its own order.
enum class OutputModeUse {
  DataProvider,  // documentdict, query                     (data-provider read)
  Document,      // documentdict, report, query             (document, view and structure reads)
  DocumentId,    // documentid                              (document id of a built document)
  Report,        // report                                  (temporary save)
  Import,        // documentid, query, documentdict, properties  (document import)
};
zq_utf8string OutputMode(OutputModeUse use);

// <DPCOMMANDS>...runquery...: runs `queryBlock` (a whole <QUERY>...</QUERY>
// element, inserted unchanged) for the data provider `dpId`.
zq_utf8string RunQueryCommand(const zq_utf8string& dpId, const zq_utf8string& queryBlock);

// A new query: result objects `objects`, opaque filters `filters`, a secured
// filter on `securedObjectId` (only when it is above 0) equal to
// `securedCaption`, and the row limit `maxRows` (text; 0 or less, read the
// way atoi reads it, means no limit: inactive with 1000).
int CreateQuerySpec(const std::vector<int>& objects, const std::vector<int>& filters, int securedObjectId,
                    const zq_utf8string& securedCaption, const zq_utf8string& maxRows, zq_utf8string& out);

// The filter restricting a query to one value of one object; empty text when
// `objectId` is 0 or less.
int CreateSecuredFilter(int objectId, const zq_utf8string& caption, zq_utf8string& out);

// A new document's single report: one vertical table of `objects`, sorted on
// the last column showing |sort| (ascending when `sort` is positive,
// descending when negative; no sort for 0 or no such column).
int CreateReportSpec(const std::vector<int>& objects, const int& sort, zq_utf8string& out);

// The one-table report a document data read asks for: every dictionary
// object as a column, dimensions first. Name, id and keys come from the
// answer and are inserted unchanged.
zq_utf8string DataReadReportSpec(const zq_utf8string& reportName, const zq_utf8string& reportId,
                                 const sDictObjectList& dimensions, const sDictObjectList& measures);

// Media: how the server renders a submitted report.
int CreateDocMedia(zq_utf8string& out);  // building a document
zq_utf8string ReadMedia();               // the data reads

// Which report of the document to render: the report id followed by ":1".
zq_utf8string ReportSelector(const zq_utf8string& reportId);

// The properties a saved document gets. `date` serves as creation and
// modification date; keywords and locale are always empty.
int CreatePropertiesForDoc(const zq_utf8string& createdBy, const zq_utf8string& name,
                           const zq_utf8string& description, const zq_utf8string& date,
                           const zq_utf8string& title, bool refreshOnOpen, zq_utf8string& out);

// Appends to `out` the answer `value` to the prompt of `promptsXml` (a prompt
// list of a server answer) whose question is `question`; the prompt's
// attributes are copied unchanged from the list. -1, `out` unchanged, when
// the question is not in the list or too close to its start to follow a
// PROMPT start tag.
int CreatePromptXml(const zq_utf8string& question, const zq_utf8string& promptsXml,
                    const zq_utf8string& value, zq_utf8string& out);

// <CHOSENGROUPS><GROUP NAME=".." UID=".."/></CHOSENGROUPS>, both values as
// the server's answer wrote them.
zq_utf8string ChosenGroups(const zq_utf8string& groupName, const zq_utf8string& groupId);

// The key-value text that names a universe to build a document on. Not XML:
// values are inserted unchanged, so a ';' or '=' in them cannot be told from
// the separators (the server's format has no escape).
zq_utf8string UniverseDescription(int32_t folderId, const zq_utf8string& cuid, const zq_utf8string& name,
                                  const zq_utf8string& longName);

}  // namespace report_request

#endif  // TESSARAN_REPORT_REQUEST_XML_H
