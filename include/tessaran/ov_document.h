// OVDocument: a repository document as the host sees it, and its two kinds.
//
// A document holds a small descriptor (repository kind letter, repository
// name, extension, id, name, date, the report server's document token), the
// prompt answers the host wants applied, what an import on the report server
// leaves behind (data provider, query, properties) and the session it works
// with (not owned). Documents are made by OVDocManager, which binds them to a
// session; the host deletes them through the virtual destructor.
//
// OVVSKDocument lives on the report server (extension "ovd"): it is opened,
// published, sent and refreshed there. OVFCDocument stands for every other
// kind and answers every operation with a fixed result.
//
// The host is built against these layouts: members and virtual operations
// keep their order. A document is used by one host thread at a time.
#ifndef TESSARAN_OV_DOCUMENT_H
#define TESSARAN_OV_DOCUMENT_H

#include <cstdint>
#include <map>
#include <vector>

#include "talvoc/zq_utf8string.h"
#include "tessaran/cube.h"
#include "tessaran/export.h"
#include "tessaran/prompt_values.h"
#include "tessaran/repository_records.h"

class NXSession;

class TESSARAN_API OVDocument {
 public:
  // The document kind letters.
  static const unsigned char ORVIK2;              // 'W'
  static const unsigned char BQ;                  // 'B'
  static const unsigned char FC;                  // 'R'
  static const unsigned char LQD;                 // 'X'
  static const unsigned char VSK;                 // 'Z'
  static const unsigned char AGN;                 // 'A'
  static const unsigned char OLAP;                // 'O'
  static const unsigned char REP;                 // 'R'
  static const unsigned char LUMORARPT;           // 'C'
  static const unsigned char LUMORACAR;           // 'Y'
  static const unsigned char REPHTML;             // 'H'
  static const unsigned char VELMORAND_INSTANCE;  // 'P'
  static const unsigned char OLAPAMW;             // 'M'
  static const unsigned char FLASH;               // 'S'
#ifndef TESSARAN_LINE32
  static const unsigned char BRIVANT;  // 'K'
#endif

  virtual ~OVDocument();

  virtual void SetSession(NXSession* session);
  // Compares `date` with the update time the repository lists for the
  // document (0 when it is not listed): 0 and `date` moved to it when they
  // differ, -1 when they are equal or the listing fails (or no session).
  virtual int RefreshDocCache();
  virtual bool Import() = 0;
  // 'C' publishes, 'M' and 'P' save, anything else does nothing (0); the
  // result and exceptions of Publish or Save pass on.
  virtual int Export(bool flag);
  virtual int Save(bool flag) = 0;
  virtual int Publish(bool flag) = 0;
  virtual int SendToUsers(const std::vector<zq_utf8string>& users, bool flag) = 0;
  virtual bool Refresh(OVPromptsInfo answers) = 0;

  const zq_utf8string& GetDocName() const { return docName; }
  void SetDocName(const zq_utf8string& name) { docName = name; }
  int32_t GetDocId() const { return docId; }
  void SetDocId(int id) { docId = id; }
  const zq_utf8string& GetDocExt() const { return docExt; }
  void SetDocExt(const zq_utf8string& ext) { docExt = ext; }
  const zq_utf8string& GetRepoName() const { return repoName; }
  void SetRepoName(const zq_utf8string& name) { repoName = name; }
  void SetDate(int value) { date = value; }
  int32_t GetDocDate() const { return date; }
  unsigned char GetRepoType() const { return repoType; }
  const zq_utf8string& GetCategories() const { return categories; }
  const zq_utf8string& GetStorageToken() const { return storageToken; }

  // Kept for hosts that call them: they change nothing.
  bool WrapDocument(const unsigned char* /*content*/) { return true; }
  bool ToXML(zq_utf8string& /*xml*/) { return true; }
  bool FetchCategories(NXSession* /*session*/) { return true; }
  void GetOrvikNameAndType(zq_utf8string& /*name*/, unsigned char& /*type*/) {}

  // The kind letter and the document kind of a file extension (letter case
  // ignored).
  static unsigned char GetDocTypeFromExt(const zq_utf8string& ext);
  static DocumentType GetDocEnumTypeFromExt(const zq_utf8string& ext);

  // Reads of a report-server document named by a key "<id>-<name>.ovd"
  // through the session's report client: false for any other key, when the
  // session has no client, and when the read fails (logged).
  bool GetDocumentData(const zq_utf8string& key, const zq_utf8string& repoName, bool refresh, sCube& cube);
  bool GetDocumentView(const zq_utf8string& key, const zq_utf8string& reportName, const zq_utf8string& repoName,
                       bool refresh, sCube& cube);
  // `err` says why on failure (left as it was when there is no client).
  bool GetDocStruct(const zq_utf8string& key, const zq_utf8string& repoName, zq_utf8string& structure,
                    zq_utf8string& err);

 protected:
  OVDocument();
  explicit OVDocument(const std::map<zq_utf8string, zq_utf8string>& values);
  // Six tab-separated fields: kind letter, repository name, extension, id
  // (a number, or a CUID looked up through the supervisor session), name and
  // document token. Missing fields read as empty.
  explicit OVDocument(const unsigned char* descriptor);

  // Fills the descriptor from DOMAIN, DOCNAME (or NAME), REPOTYPE, DOCEXT (or
  // DOCTYPE), DOCID and DOCDATE. Always true.
  bool FromXML(const std::map<zq_utf8string, zq_utf8string>& values);

  std::map<zq_utf8string, zq_utf8string> promptAnswers;
  int32_t date = 0;
  int32_t docId = 0;
  unsigned char repoType = 0;
  zq_utf8string repoName;
  zq_utf8string docName;
  zq_utf8string docExt;
  zq_utf8string storageToken;
  zq_utf8string dpId;
  zq_utf8string categories;
  zq_utf8string query;
  zq_utf8string properties;
  NXSession* session = nullptr;
};

// A document of the report server. Every member but Save catches what the
// report server or the client throws and ends with its failure result.
class TESSARAN_API OVVSKDocument : public OVDocument {
 public:
  ~OVVSKDocument() override;

  // Opens the document on the report server: keeps its data provider,
  // token, query and the properties a publish or send may carry.
  bool Import() override;
  // Throws the C string "not implemented".
  int Save(bool flag) override;
  // Saves to the corporate domain `repoName`: 1, -1 on failure, 0 without a
  // report client.
  int Publish(bool flag) override;
  // Sends to the inboxes of `users`: 1, -1 on failure, 0 without a report
  // client. A failed send keeps the document's token.
  int SendToUsers(const std::vector<zq_utf8string>& users, bool flag) override;
  // Replaces the prompt answers, then Refresh().
  bool Refresh(OVPromptsInfo answers) override;
  // Runs the document's query again and answers its prompts from the stored
  // answers, else each prompt's previous choice, else its default.
  bool Refresh();

 protected:
  friend class OVDocManager;
  OVVSKDocument();
  explicit OVVSKDocument(const std::map<zq_utf8string, zq_utf8string>& values);
  explicit OVVSKDocument(const unsigned char* descriptor);
};

// Any other kind of document: fixed results, nothing sent anywhere.
class TESSARAN_API OVFCDocument : public OVDocument {
 public:
  ~OVFCDocument() override;

  bool Import() override { return true; }
  int Save(bool /*flag*/) override { return 1; }
  int Publish(bool /*flag*/) override { return -1; }
  int SendToUsers(const std::vector<zq_utf8string>& /*users*/, bool /*flag*/) override { return -1; }
  // The answers are not kept.
  bool Refresh(OVPromptsInfo /*answers*/) override { return false; }
  bool Refresh() { return false; }

 protected:
  friend class OVDocManager;
  OVFCDocument();
  explicit OVFCDocument(const std::map<zq_utf8string, zq_utf8string>& values);
  explicit OVFCDocument(const unsigned char* descriptor);
};

#endif  // TESSARAN_OV_DOCUMENT_H
