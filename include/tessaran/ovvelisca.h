// OVVelisca: a session's client of the report server.
//
// Each logged-on session owns at most one, made on first use with the user's
// logon token; the session opens the user's server instance with InitInstance
// before handing the client out and closes it with CloseInstance when it is
// destroyed. The client holds one counted reference to the report server, and
// that object is always the retry proxy around the server's interface: every
// call runs under the managed service's session lock and is retried on
// another server after a recoverable failure.
//
// The token is kept as at most its first 255 bytes, always NUL-terminated
// (a longer token is cut; the cut is logged without the token).
//
// Copies share the server object; copying neither opens nor closes a server
// instance. Once the server is bound, several threads may call one client at
// once. The first binding is one step per client (check, lookup and store
// under the client's own guard), so two threads never make two proxies.
//
// Exceptions: GetServer throws the C string "no VSK available" when the
// framework finds no service; the framework's RendoFrameworkException, the
// ORB's exceptions and allocation failures pass out of every member except
// the four data reads, which catch everything, log it and answer -1.
#ifndef TESSARAN_OVVELISCA_H
#define TESSARAN_OVVELISCA_H

#include "tessaran/export.h"
#include <cstddef>
#include <mutex>
#include <vector>

#include "OVVSKServer/ovvsk.h"
#include "talvoc/zq_utf8string.h"
#include "tessaran/cube.h"
#include "tessaran/export.h"
#include "tessaran/vsk_doc_info.h"

class NXSession;
struct Universe;

class TESSARAN_API OVVelisca {
 public:
  // Bytes of the logon token the client keeps (the last byte is the NUL).
  static constexpr std::size_t kLogonTokenSize = 256;

  explicit OVVelisca(const char* logonToken);
  OVVelisca(const OVVelisca& other);
  OVVelisca& operator=(const OVVelisca& other);
  // Releases the server reference; sends nothing (CloseInstance closes).
  ~OVVelisca();

  // The holder of the server reference, filled on first use: the managed
  // report-server service is looked up through the client framework for the
  // server named by the token (its text up to the first '@') and wrapped in
  // the retry proxy. A failed lookup leaves the holder empty, so the next
  // call looks up again.
  OBObjVar<OVVSKServer_OVVSK>& GetServer();

  // Opens the user's server instance (a USERINFO text carrying the token).
  // 0 on success; -1 with `err` set to the server's answer on failure.
  int InitInstance(zq_utf8string& err);
  // Closes the server instance when the client ever reached the server; a
  // client that never did sends nothing and answers 0.
  int CloseInstance(zq_utf8string& err);

  // Request texts. Each builds one text the report server reads and sends
  // nothing; each replaces `out` and returns 0, except CreatePromptXml, which
  // appends the answer `value` to the prompt of `promptsXml` (a server's
  // prompt list) asking `question`, and returns -1 with `out` unchanged when
  // the question is not in the list. Plain values are XML-escaped.
  int CreatePropertiesForDoc(const zq_utf8string& createdBy, const zq_utf8string& name,
                             const zq_utf8string& description, const zq_utf8string& date,
                             const zq_utf8string& title, bool refreshOnOpen, zq_utf8string& out);
  int CreateSecuredFilter(int objectId, const zq_utf8string& caption, zq_utf8string& out);
  int CreateDocMedia(zq_utf8string& out);
  TESSARAN_API int CreatePromptXml(const zq_utf8string& question, const zq_utf8string& promptsXml,
                                   const zq_utf8string& value, zq_utf8string& out);
  int CreateQuerySpec(const std::vector<int>& objects, const std::vector<int>& filters, int securedObjectId,
                      const zq_utf8string& securedCaption, const zq_utf8string& maxRows, zq_utf8string& out);
  int CreateReportSpec(const std::vector<int>& objects, const int& sort, zq_utf8string& out);

  // Data reads. Each opens the repository document `docId`, named `docName`,
  // of the repository `repoName` on the report server and reads it: 0 on
  // success, -1 on any failure (a server status other than 0, an answer that
  // lacks a block the read needs or is not well-formed XML, an exception),
  // each failure logged. With `refresh`, the query of the document's first
  // data provider runs first. A read keeps its own reference to the server
  // for its whole run and never closes the document it opened. After a
  // failure the cube holds what was written before it.

  // The results of the document's first data provider: one column per result
  // object (dimensions, then measures, each group ordered by caption) and one
  // row per result row; a missing value is an empty cell. A failed opening
  // leaves `cube` as it was; later failures leave it reset and partly filled.
  int GetDataFromDP(int docId, const zq_utf8string& docName, const zq_utf8string& repoName, bool refresh,
                    sCube& cube);
  // A table of every dictionary object of the document, as the server
  // renders it with the first report's name and id: dimensions (text cells),
  // then measures (number cells), in dictionary order. `cube` is reset first.
  int GetDocData(int docId, const zq_utf8string& docName, const zq_utf8string& repoName, bool refresh,
                 sCube& cube);
  // The table of the report named `reportName` (compared with the report's
  // unescaped name), which must be exactly one vertical table: its dimension
  // columns, then its measure columns, each in table order. `cube` is reset
  // first.
  int GetDocView(int docId, const zq_utf8string& docName, const zq_utf8string& reportName,
                 const zq_utf8string& repoName, bool refresh, sCube& cube);
  // `structure` := <REPORTS> with one <REPORT NAME=".."><OBJECTS> entry per
  // report that is exactly one vertical table showing at least one measure,
  // listing its objects as <OBJECT TYPE="DIMENSION|MEASURE">caption</OBJECT>
  // in table order. On failure `err` says why and `structure` is "" (left as
  // it was when the opening failed); `err` is not touched on success.
  int GetDocStruct(int docId, const zq_utf8string& docName, const zq_utf8string& repoName,
                   zq_utf8string& structure, zq_utf8string& err);


  // Building and saving a document. Each member works on the server's
  // document token: it sends the token it is given and, on success, replaces
  // it with the token of the server's answer. They answer 0 or -1. On a
  // server failure the token argument (or `out`) receives the server's error
  // text, so a caller that goes on after a failure works from its own copy.
  // Exceptions of the call pass to the caller, leaving every argument as it
  // was. Every call but the corporate save sends an empty session key.

  // A new, empty document on `universe`: `doc` receives its token and data
  // provider; unchanged on failure.
  int CreateEmptyDoc(const Universe& universe, sVSKDocInfo& doc);
  // `out` := the repository id of the document (as text), or the error text.
  int GetDocumentId(const zq_utf8string& docToken, zq_utf8string& out);
  // `out` := the group a corporate save names (<CHOSENGROUPS>...), or "" when
  // the server offers none or the call fails. Always 0.
  int Get1VSKGroup(zq_utf8string& out);
  // Runs `query` (a whole <QUERY> element) for the document's data provider;
  // `out` := the server's answer (or error text).
  int UpdateQuery(const zq_utf8string& query, sVSKDocInfo& doc, zq_utf8string& out);
  // The same with a query built from object and filter ids (CreateQuerySpec).
  int UpdateQuery(const std::vector<int>& objects, const std::vector<int>& filters, int securedObjectId,
                  const zq_utf8string& securedCaption, const zq_utf8string& maxRows, sVSKDocInfo& doc,
                  zq_utf8string& out);
  // Sends the host's prompt answers (a prompt dictionary) unchanged.
  int AnswerPrompts(const zq_utf8string& promptsXml, zq_utf8string& docToken);
  // Lays the document's report out as one vertical table of `objects`,
  // sorted on |sort| (see CreateReportSpec).
  int SubmitDocument(const std::vector<int>& objects, const int& sort, zq_utf8string& docToken);
  int SaveDocumentToTemporary(const zq_utf8string& createdBy, const zq_utf8string& name,
                              const zq_utf8string& description, const zq_utf8string& date,
                              const zq_utf8string& title, bool refreshOnOpen, zq_utf8string& docToken);
  int SaveDocumentToPersonal(const zq_utf8string& createdBy, const zq_utf8string& name,
                             const zq_utf8string& description, const zq_utf8string& date,
                             const zq_utf8string& title, bool refreshOnOpen, bool flag, zq_utf8string& docToken);
  // Saves to the session's first corporate domain, created by the session's
  // user, with the server's first group; sends the session's token as the
  // session key. -1 without a save call when there is no session, the
  // domains cannot be read or there is none.
  int SaveDocumentToCorporate(NXSession* session, const zq_utf8string& name, const zq_utf8string& description,
                              const zq_utf8string& date, const zq_utf8string& title, bool refreshOnOpen,
                              bool flag, zq_utf8string& docToken);

 private:
  // A counted copy of the server reference as held now, without a lookup
  // (empty when the client never reached the server).
  OBObjVar<OVVSKServer_OVVSK> heldServer() const;

  char logonToken[kLogonTokenSize];
  OBObjVar<OVVSKServer_OVVSK> server;
  // Makes the first binding of `server` (and its replacement by assignment)
  // one step per client. Each copy has its own.
  mutable std::mutex serverGuard;
};

#endif  // TESSARAN_OVVELISCA_H
