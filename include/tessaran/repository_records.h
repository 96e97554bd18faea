// The records the repository members of NXSession hand to the host, the
// areas of the repository and the document kinds.
//
// The host is built against these layouts: members keep their order, and the
// platform's 32-bit "long" and "int" fields are int32_t.
#ifndef TESSARAN_REPOSITORY_RECORDS_H
#define TESSARAN_REPOSITORY_RECORDS_H

#include "tessaran/export.h"
#include <cstdint>
#include <vector>

#include "talvoc/zq_utf8string.h"
#include "tessaran/user_record.h"

// The area argument of the repository members.
enum RepoType : int32_t {
  RepoTypeCorporate = 1,  // public folders (root 23), corporate categories (root 45)
  RepoTypePersonal = 2,   // the user's favorites folder and personal categories
  RepoTypeInbox = 3,      // the user's inbox
};

// Document kinds; a kind's object-kind identifier is the SI_PROGID of its
// objects (see document_kinds in the session code for the table).
enum DocumentType : int32_t {
  DocTypeUnknown = 0,
  DocTypeReport = 1,
  DocTypeOrvik = 2,
  DocTypeAnalytic = 3,
  DocTypeAnalysis = 4,
  DocTypeExcel = 5,
  DocTypeHyperlink = 6,
  DocTypePdf = 7,
  DocTypePowerpoint = 8,
  DocTypeRtf = 9,
  DocTypeTxt = 10,
  DocTypeWord = 11,
  DocTypeFullClient = 12,
  DocTypeAnalysisProcess = 13,
  DocTypeAgnostic = 14,
  DocTypeFlash = 15,
  DocTypeMDAnalysis = 16,
  DocTypeBrivantEnterprise = 17,  // 64-bit line only
};

// A category: `path` is the "/"-joined path ending with its own name.
struct TESSARAN_API CategoryS {
  CategoryS(int32_t id, const zq_utf8string& name, int32_t parentId, const zq_utf8string& path)
      : id(id), name(name), parentId(parentId), path(path) {}

  int32_t id;
  zq_utf8string name;
  int32_t parentId;  // 0 for a category at the top of its area
  zq_utf8string path;
};

// A repository folder.
struct TESSARAN_API Folder {
  Folder(int32_t id, const zq_utf8string& name, int32_t parentId) : id(id), name(name), parentId(parentId) {}

  int32_t id;
  zq_utf8string name;  // title
  int32_t parentId;    // 0 for a folder at the top of its area
};

// A repository document as the listings describe it and the publishing
// members read it.
struct TESSARAN_API Document {
  int32_t id = -1;  // -1: not stored yet
  zq_utf8string cuid;
  RepoType repoType = RepoTypeCorporate;
  zq_utf8string name;
  DocumentType docType = DocTypeAnalytic;
  // Listed: the parent folder's title (its CUID when the folder is not
  // visible). Publishing: the target folder.
  zq_utf8string folder;
  // SI_UPDATE_TS in seconds since 1970 reckoned in the local zone; kept in
  // 32 bits for the host, so dates after 2038-01-19 wrap.
  int32_t updateTime = 0;
  zq_utf8string ext;  // without the dot
  zq_utf8string description;
  zq_utf8string keywords;
  std::vector<CategoryS> categories;  // not filled by the library
  int32_t reserved = 0;
  zq_utf8string owner;
};

// The area as the host stores it in AnalyticImportInfo. It numbers the
// areas differently from RepoType; nothing converts between the two.
class TESSARAN_API RepoTypeHelper {
 public:
  enum RepoType : int32_t {
    None = 1,
    Corporate = 2,
    Inbox = 3,
    Personal = 4,
  };

  static const zq_utf8string REPO_NONE;
  static const zq_utf8string REPO_CORPORATE;
  static const zq_utf8string REPO_INBOX;
  static const zq_utf8string REPO_PERSONAL;

  // Exact comparison; every unknown text, "REPO_NONE" included, gives None.
  static RepoType FromStr(const zq_utf8string& text);
  static void ToStr(RepoType type, zq_utf8string& out);
  // 'C' and 'I' read as Corporate and Inbox, every other letter as Personal.
  static RepoType FromChar(unsigned char c);
  // 'C', 'I', 'M', and 'N' for every other value.
  static void ToChar(RepoType type, unsigned char& out);

  // The class has no data; assignment copies nothing.
  RepoTypeHelper& operator=(const RepoTypeHelper&) { return *this; }
};

// Orders the library's maps of texts by the tool library's UTF-8 comparison.
struct TESSARAN_API StrLess {
  bool operator()(const zq_utf8string& a, const zq_utf8string& b) const;
};

#endif  // TESSARAN_REPOSITORY_RECORDS_H
