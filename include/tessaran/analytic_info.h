// What a retrieve learned about an analytic document (AnalyticImportInfo) and
// what a publish needs besides the content (AnalyticExportInfo). The host
// makes, fills and owns both.
#ifndef TESSARAN_ANALYTIC_INFO_H
#define TESSARAN_ANALYTIC_INFO_H

#include "tessaran/export.h"
#include <vector>

#include "talvoc/zq_utf8string.h"
#include "tessaran/repository_records.h"

class TESSARAN_API AnalyticImportInfo {
 public:
  AnalyticImportInfo() = default;
  AnalyticImportInfo(const AnalyticImportInfo&) = default;
  AnalyticImportInfo& operator=(const AnalyticImportInfo&) = default;
  ~AnalyticImportInfo() = default;

  void SetRepoType(RepoTypeHelper::RepoType type) { repoType = type; }
  void SetAnalyticCUID(const zq_utf8string& cuid) { analyticCUID = cuid; }
  void SetHasAttachedFile(bool has) { hasAttachedFile = has; }
  void SetUnvBased(bool based) { unvBased = based; }

  RepoTypeHelper::RepoType GetRepoType() const { return repoType; }
  const zq_utf8string& GetAnalyticCUID() const { return analyticCUID; }
  bool HasAttachedFile() const { return hasAttachedFile; }
  bool IsUnvBased() const { return unvBased; }

 private:
  RepoTypeHelper::RepoType repoType = RepoTypeHelper::None;  // set by the host only
  zq_utf8string analyticCUID;
  bool hasAttachedFile = false;  // set, never cleared, by a retrieve
  bool unvBased = false;
};

class TESSARAN_API AnalyticExportInfo {
 public:
  AnalyticExportInfo() = default;
  ~AnalyticExportInfo() = default;

  void SetUnvBased(bool based) { unvBased = based; }
  bool IsUnvBased() const { return unvBased; }
  // Local paths of files to attach, in attaching order (an empty path too).
  void AddAttachedFile(const zq_utf8string& path) { attachedFiles.push_back(path); }
  const std::vector<zq_utf8string>& GetAttachedFiles() const { return attachedFiles; }
  bool HasAttachedFiles() const { return !attachedFiles.empty(); }

 private:
  bool unvBased = false;
  std::vector<zq_utf8string> attachedFiles;
};

#endif  // TESSARAN_ANALYTIC_INFO_H
