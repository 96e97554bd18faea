// OVDocument: the descriptor of a repository document (from a descriptor
// text or a key/value description), the extension tables, the change check
// against the repository listing, the export dispatch and the reads of a
// report-server document by key.
#include "tessaran/ov_document.h"

#include <string>

#include "OVVSKServer/ovvsk.h"
#include "lqtools/fields.h"
#include "lqtools/log.h"
#include "lqtools/number_text.h"
#include "lqtools/text.h"
#include "report/document_key.h"
#include "tessaran/nxsession.h"
#include "tessaran/ovvelisca.h"

// These are the type letters for repoType. The extension tables and Export below compare against
// literal letters, not these constants.
const unsigned char OVDocument::ORVIK2 = 'W';
const unsigned char OVDocument::BQ = 'B';
const unsigned char OVDocument::FC = 'R';
const unsigned char OVDocument::LQD = 'X';
const unsigned char OVDocument::VSK = 'Z';
const unsigned char OVDocument::AGN = 'A';
const unsigned char OVDocument::OLAP = 'O';
const unsigned char OVDocument::REP = 'R';
const unsigned char OVDocument::LUMORARPT = 'C';
const unsigned char OVDocument::LUMORACAR = 'Y';
const unsigned char OVDocument::REPHTML = 'H';
const unsigned char OVDocument::VELMORAND_INSTANCE = 'P';
const unsigned char OVDocument::OLAPAMW = 'M';
const unsigned char OVDocument::FLASH = 'S';
#ifndef TESSARAN_LINE32
const unsigned char OVDocument::BRIVANT = 'K';
#endif

namespace {

constexpr int kLogLevel = lqtools::kLogLevelStandard;

// Looks a CUID up through the supervisor session; a supervisor not created
// yet is a failed lookup. `id` changes only on success.
bool IdFromCuid(const zq_utf8string& cuidText, int32_t& id) {
  NXSession* supervisor = NXSession::GetSupervisorSession();
  if (supervisor == nullptr) return false;
  zq_utf8string cuid(cuidText), err;
  return supervisor->GetDocumentIDFromCUID(cuid, id, err);
}

// Steps over the character that ended a field, unless it ended the text.
const unsigned char* NextField(const unsigned char* end) { return *end != '\0' ? end + 1 : end; }

// The text after the last '.' of `name`; "" when it has none.
zq_utf8string AfterLastDot(const zq_utf8string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? zq_utf8string() : zq_utf8string(name.substr(dot + 1));
}

// One row of kLetters: an extension, compared without regard to case, and the type letter
// GetDocTypeFromExt returns for it.
struct ExtensionLetter {
  const char* ext;
  unsigned char letter;
};

// First match wins.
const ExtensionLetter kLetters[] = {
    {"ovq", 'W'}, {"bqy", 'B'}, {"rep", 'R'}, {"lqd", 'X'}, {"agn", 'X'}, {"ovd", 'Z'},
    {"owr", 'O'}, {"rpt", 'C'}, {"car", 'Y'}, {"vmi", 'P'}, {"amw", 'M'}, {"swf", 'S'},
#ifndef TESSARAN_LINE32
    {"swf2", 'K'},
#endif
};

// One row of kKinds: an extension and the DocumentType that GetDocEnumTypeFromExt returns for it.
// Several extensions share a kind.
struct ExtensionKind {
  const char* ext;
  DocumentType kind;
};

const ExtensionKind kKinds[] = {
    {"ovq", DocTypeOrvik},    {"bqy", DocTypeOrvik},    {"ovd", DocTypeOrvik},    {"rep", DocTypeUnknown},
    {"owr", DocTypeUnknown},  {"lqd", DocTypeAnalytic}, {"xml", DocTypeAnalytic}, {"csv", DocTypeAnalytic},
    {"svg", DocTypeAnalytic}, {"agn", DocTypeAnalytic}, {"rpt", DocTypeReport},   {"car", DocTypeAnalysis},
};

// Logs an exception of a read: a CORBA exception by its identifying text,
// anything else as `other`.
template <class Body>
bool GuardedRead(const char* caption, const char* other, Body&& body) {
  // The body's result is passed through. Any exception is logged and becomes false, so callers
  // cannot tell a thrown error from a plain failure.
  try {
    return body();
  } catch (const CORBA_Exception& error) {
    const char* id = error._rep_id();
    PXLogError(kLogLevel, caption, "%s", id != nullptr ? id : "");
  } catch (...) {
    PXLogError(kLogLevel, caption, "%s", other);
  }
  return false;
}

}  // namespace

OVDocument::OVDocument() = default;

// The result of FromXML is dropped; it returns true in every case anyway.
OVDocument::OVDocument(const std::map<zq_utf8string, zq_utf8string>& values) { FromXML(values); }

// The descriptor holds six fields in this order, each ended by one separator character: the type
// letter, repository name, extension, id, name and storage token. A null descriptor is read as an
// empty text.
OVDocument::OVDocument(const unsigned char* descriptor) {
  static const unsigned char kEmpty[] = {0};
  const unsigned char* at = descriptor != nullptr ? descriptor : kEmpty;
  char letter = '\0';
  at = NextField(ExtractChar(at, letter));
  repoType = static_cast<unsigned char>(letter);
  at = NextField(ExtractString(at, repoName));
  at = NextField(ExtractString(at, docExt));
  zq_utf8string id;
  at = NextField(ExtractString(at, id));
  docId = px_atoi(id);
  // A zero id is taken as a CUID and looked up through the supervisor. If that lookup fails, docId
  // stays 0 and only the log shows it.
  if (docId == 0 && !IdFromCuid(id, docId)) {
    PXLogError(kLogLevel, "OVDocument::OVDocument", "Can not get document ID %d", static_cast<int>(docId));
  }
  at = NextField(ExtractString(at, docName));
  // The storage token is the last field, so nothing after it is stepped over.
  ExtractString(at, storageToken);
}

OVDocument::~OVDocument() = default;

bool OVDocument::FromXML(const std::map<zq_utf8string, zq_utf8string>& values) {
  const auto value = [&](const char* key) -> const zq_utf8string* {
    const auto found = values.find(zq_utf8string(key));
    return found != values.end() ? &found->second : nullptr;
  };
  // A key absent from values leaves its member as it was. DOCNAME wins over NAME for the name.
  if (const zq_utf8string* domain = value("DOMAIN")) repoName = *domain;
  if (const zq_utf8string* name = value("DOCNAME")) {
    docName = *name;
  } else if (const zq_utf8string* other = value("NAME")) {
    docName = *other;
  }
  if (const zq_utf8string* type = value("REPOTYPE"); type != nullptr && !type->empty()) {
    repoType = static_cast<unsigned char>((*type)[0]);
  }
  // This runs after docName is set, since the fallback takes the extension from the name. DOCTYPE
  // "Z" with DOCNAME "sales.ovd" gives "ovd", while "W", "B", "H" and "R" map directly. A DOCEXT
  // wins over all of this.
  if (const zq_utf8string* ext = value("DOCEXT")) {
    docExt = *ext;
  } else if (const zq_utf8string* type = value("DOCTYPE")) {
    if (*type == "W") {
      docExt = "ovq";
    } else if (*type == "B") {
      docExt = "bqy";
    } else if (*type == "H" || *type == "R") {
      docExt = "rep";
    } else {
      docExt = AfterLastDot(docName);
    }
  }
  // A numeric DOCID is parsed; anything else is tried as a CUID, and if that lookup fails docId
  // keeps its earlier value. No DOCID at all sets -1.
  if (const zq_utf8string* id = value("DOCID")) {
    if (is_numeric(*id)) {
      docId = px_atol(*id);
    } else if (!IdFromCuid(*id, docId)) {
      PXLogError(kLogLevel, "OVDocument::FromXML", "Invalid doc id Doc full info: %s, Doc id: %d", docName.c_str(),
                 static_cast<int>(docId));
    }
  } else {
    docId = -1;
  }
  const zq_utf8string* docDate = value("DOCDATE");
  // No DOCDATE means date 0, the value RefreshDocCache compares against.
  date = docDate != nullptr ? px_atol(*docDate) : 0;
  return true;
}

void OVDocument::SetSession(NXSession* value) { session = value; }

unsigned char OVDocument::GetDocTypeFromExt(const zq_utf8string& ext) {
  for (const ExtensionLetter& entry : kLetters) {
    if (px_stricmp(ext, zq_utf8string(entry.ext)) == 0) return entry.letter;
  }
  return 'A';
}

DocumentType OVDocument::GetDocEnumTypeFromExt(const zq_utf8string& ext) {
  for (const ExtensionKind& entry : kKinds) {
    if (px_stricmp(ext, zq_utf8string(entry.ext)) == 0) return entry.kind;
  }
  return DocTypeUnknown;
}

// Returns 0 only when the repository's update time for docId differs from date, and then stores
// it. No session, a failed listing, an unchanged time or any exception give -1. A document missing
// from the listing counts as update time 0, so with date 5 it returns 0 and sets date to 0.
int OVDocument::RefreshDocCache() {
  if (session == nullptr) return -1;
  try {
    // 'I' or 'i' lists the inbox and 'P' or 'p' the personal area; every other letter lists the
    // corporate area.
    RepoType area = RepoTypeCorporate;
    if (repoType == 'I' || repoType == 'i') {
      area = RepoTypeInbox;
    } else if (repoType == 'P' || repoType == 'p') {
      area = RepoTypePersonal;
    }
    std::vector<Document> listed;
    zq_utf8string err;
    if (!session->GetDocuments(area, zq_utf8string(), listed, err)) return -1;
    int32_t updated = 0;
    for (const Document& document : listed) {
      if (document.id == docId) {
        updated = document.updateTime;
        break;
      }
    }
    if (updated == date) return -1;
    date = updated;
    return 0;
  } catch (...) {
    return -1;
  }
}

// 'C' publishes and 'M' or 'P' saves, passing flag on. Any other repository type returns 0 having
// done nothing.
int OVDocument::Export(bool flag) {
  if (repoType == 'C') return Publish(flag);
  if (repoType == 'M' || repoType == 'P') return Save(flag);
  return 0;
}

// A malformed key or a missing session fails before any server call. GetDocData's 0 means success;
// any other code is logged and turns into false.
bool OVDocument::GetDocumentData(const zq_utf8string& key, const zq_utf8string& repo, bool refresh,
                                 sCube& cube) {
  constexpr const char* kCaption = "OVDocument::GetDocumentData";
  const document_key::Key parsed = document_key::Parse(key);
  if (parsed.error != document_key::Error::None || session == nullptr) return false;
  return GuardedRead(kCaption, "General Exception", [&] {
    OVVelisca* client = session->getVSKServer();
    if (client == nullptr) return false;
    const int result = client->GetDocData(parsed.id, parsed.name, repo, refresh, cube);
    if (result == 0) return true;
    PXLogError(kLogLevel, kCaption, "Error %d", result);
    return false;
  });
}

// Same path as GetDocumentData, with reportName passed on to GetDocView.
bool OVDocument::GetDocumentView(const zq_utf8string& key, const zq_utf8string& reportName,
                                 const zq_utf8string& repo, bool refresh, sCube& cube) {
  constexpr const char* kCaption = "OVDocument::GetDocumentView";
  const document_key::Key parsed = document_key::Parse(key);
  if (parsed.error != document_key::Error::None || session == nullptr) return false;
  return GuardedRead(kCaption, "General Exception", [&] {
    OVVelisca* client = session->getVSKServer();
    if (client == nullptr) return false;
    const int result = client->GetDocView(parsed.id, parsed.name, reportName, repo, refresh, cube);
    if (result == 0) return true;
    PXLogError(kLogLevel, kCaption, "Error %d", result);
    return false;
  });
}

// Unlike the two reads above, each key error gets its own message in err. A missing session or
// client returns false with err untouched. Exceptions are caught here rather than through
// GuardedRead so that err can be set.
bool OVDocument::GetDocStruct(const zq_utf8string& key, const zq_utf8string& repo, zq_utf8string& structure,
                              zq_utf8string& err) {
  constexpr const char* kCaption = "OVDocument::GetDocStruct";
  const document_key::Key parsed = document_key::Parse(key);
  switch (parsed.error) {
    case document_key::Error::NoId:
      err = "Couldn't find doc id";
      return false;
    case document_key::Error::NoExtension:
      err = "Couldn't find doc extension";
      return false;
    case document_key::Error::NotReportServerDocument:
      err = "This mode of introspection only supports velisca reports";
      return false;
    case document_key::Error::None:
      break;
  }
  if (session == nullptr) return false;
  try {
    OVVelisca* client = session->getVSKServer();
    if (client == nullptr) return false;
    return client->GetDocStruct(parsed.id, parsed.name, repo, structure, err) == 0;
  } catch (const CORBA_Exception& error) {
    const char* id = error._rep_id();
    PXLogError(kLogLevel, kCaption, "%s", id != nullptr ? id : "");
    err = "Corba exception caught";
  } catch (...) {
    PXLogError(kLogLevel, kCaption, "General Exception in GetDocStruct");
    err = "Unknown Exception caught";
  }
  return false;
}
