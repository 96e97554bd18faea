// OVStorageMgr: the host's one entry point for stored things: dashboard menus
// and pages (forwarded to the dashboard manager), local server configuration
// files, export-list files on the server's disk, and each user's personal
// files in the repository (read and written through the handle zq_file).
//
// The host makes one at start-up and calls Init, InitializeResource and
// InitializeDashboardRefreshThread in that order. Personal-file members give
// the host no error text: only false, 0 or null; the reason is in the log.
//
// Whose files: a member given a session acts only for the session's own
// user; a user name that is not the session's, or a folder given by id that
// is not in that user's personal folder, is refused (nothing is read, written
// or created). Members without a session (ChangePageName, and the
// others when the host passes no session) act for the user name the host
// gives, so the host must pass only the name of the user it serves.
#ifndef TESSARAN_STORAGE_MANAGER_H
#define TESSARAN_STORAGE_MANAGER_H

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "com/com.h"
#include "norvex/seq/ob_fix_seq.h"
#include "sdk/com/store_interfaces.h"
#include "talvoc/zq_utf8string.h"
#include "tessaran/export.h"

class CCorporateDashboardHelperMgr;
class NXSession;

// One open personal file: the repository object, whether it was opened for
// writing, and its parent's id. Copies hold their own reference.
struct TESSARAN_API zq_file {
  CComPtr<ISInfoObject> object;
  bool readOnly = true;
  int32_t parentId = 0;

  bool is_open() const { return object != nullptr; }
};

class TESSARAN_API OVStorageMgr {
 public:
  OVStorageMgr();
  ~OVStorageMgr();
  OVStorageMgr(const OVStorageMgr&) = delete;
  OVStorageMgr& operator=(const OVStorageMgr&) = delete;

  // Binds to the supervisor session and loads the dashboard page cache.
  // False, with a record saying why, without a supervisor session or when the
  // supervisor holds no info store (its logon failed).
  bool Init();

  // ---- Dashboards and configuration ----------------------------------------
  // "menu.xml": the session's dashboard menu. Another name: false when a local
  // configuration file of that name exists (it is not read here), else the
  // cached dashboard page of that name. `status` is 1 except on the menu path.
  bool ConfigReadXML(NXSession* session, const unsigned char* name, zq_utf8string& xml, long& status);
  bool ConfigSaveXML(NXSession* session, const unsigned char* name, zq_utf8string& xml, zq_utf8string& err);
  bool SaveDashXML(NXSession* session, const unsigned char* dashboardName, const unsigned char* newName,
                   const unsigned char* dashboardCUID, const unsigned char* mode, zq_utf8string baseXML,
                   zq_utf8string newXML, zq_utf8string& err);
  bool GetDashboardXML(NXSession* session, zq_utf8string dashboardCUID, zq_utf8string& xml);
  bool SaveLayout(NXSession* session, zq_utf8string& pageName, zq_utf8string& layout);
  bool GetDashboardPageURL(zq_utf8string& pageName);
  bool CheckDashboardPage(zq_utf8string& pageName);
  bool CopyDashboardPage(NXSession* session, zq_utf8string& sourcePageName, zq_utf8string& newPageName);
  void InitializeResource(std::map<zq_utf8string, zq_utf8string>& texts);
#ifndef TESSARAN_LINE32
  void CleanDBCache();
#endif
  void InitializeDashboardRefreshThread();

  // Writes `data` (NUL bytes included) as the file `name` in the folder
  // `subFolder` of the server's export-list folder, replacing a file of that
  // name whole. An empty name takes the first free "exportlist_<n>" (n from
  // 1 to 999) and fails when all are taken. Names and subfolders must be one
  // plain folder entry (no "/", "\", NUL, "." or ".."); others are refused.
  // Readers never see a half-written file.
  static bool WriteExportListFile(const unsigned char* name, const unsigned char* subFolder,
                                  const OBFixSeq<unsigned char>& data);

  // ---- Personal files ---------------------------------------------------------
  // The object kind of personal files (meant for start-up).
  void setFileProgID(const unsigned char* progId);
  void OpenRead(zq_file& file, const unsigned char* userName, const unsigned char* ignoredText,
                const unsigned char* fileName, NXSession* session);
  // With "mymenu.xml": opens the user's personal menu and appends the title,
  // file name and id of each other personal file to the three vectors.
  void OpenReadMyMenu(zq_file& file, const unsigned char* userName, const unsigned char* ignoredText,
                      const unsigned char* fileName, std::vector<zq_utf8string>& titles,
                      std::vector<zq_utf8string>& fileNames, std::vector<zq_utf8string>& ids, NXSession* session);
  // Opens the file for writing, creating it (committed at once) when missing;
  // in the folder `folderId` when it is not 0, else in the personal folder.
  void OpenWrite(zq_file& file, const unsigned char* title, const unsigned char* categoryIds,
                 const unsigned char* userName, const unsigned char* fileName, unsigned char ignoredFlag,
                 long folderId, NXSession* session);
  unsigned long IsFileExist(const unsigned char* userName, const unsigned char* fileName, NXSession* session);
  void RemoveFile(const unsigned char* userName, const unsigned char* fileName, NXSession* session);
  // base + the first number from 0 to 999 shown free (without the
  // extension). A check that is refused (another user's name with a session)
  // or fails counts the number as taken; "" when no number is shown free.
  // `title` becomes title + the first number shown free when the title is not
  // shown free; it stays as it was when no name is given, or when no
  // numbered title is shown free.
  zq_utf8string GetMyNewPageName(const unsigned char* userName, const unsigned char* base,
                                 const unsigned char* extension, zq_utf8string& title, NXSession* session);
  bool ChangePageName(const unsigned char* userName, const unsigned char* oldName, const unsigned char* newName);
  // The file's text as a new sequence the caller frees; null when closed.
  OBFixSeq<unsigned char>* Read(zq_file& file, unsigned long ignoredCount);
  // Replaces the file's text (stored at Close). Returns the number of bytes
  // stored: the whole length, or 0 when nothing was stored (data holding a
  // NUL byte or text that is not UTF-8 is refused whole).
  unsigned long Write(zq_file& file, const OBFixSeq<unsigned char>& data);
  // Commits a file opened for writing, then releases it. 0 when the commit
  // failed or this manager was never initialised (the handle keeps its object
  // and the repository its last commit).
  unsigned long Close(zq_file& file);

 private:
  class InternalImpl;
  std::unique_ptr<InternalImpl> impl;
  // Held through a pointer: the dashboard manager is the library's own
  // (dashboards/), not part of what a host compiles against.
  std::unique_ptr<CCorporateDashboardHelperMgr> manager;
};

#endif  // TESSARAN_STORAGE_MANAGER_H
