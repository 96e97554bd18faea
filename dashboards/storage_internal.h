// The private part of the storage manager: the supervisor's store and
// enterprise session, the object kind of personal files, and the repository
// steps of the personal-file members. It stays inside the library: the
// class is hidden even though the class that holds it is published.
#ifndef TESSARAN_DASHBOARDS_STORAGE_INTERNAL_H
#define TESSARAN_DASHBOARDS_STORAGE_INTERNAL_H

#include <cstdint>
#include <vector>

#include "com/com.h"
#include "dashboard_support.h"
#include "sdk/com/session_interfaces.h"
#include "sdk/com/store_interfaces.h"
#include "talvoc/zq_utf8string.h"
#include "tessaran/storage_manager.h"

class NXSession;

// A class nested in a published one takes that class's visibility unless it
// is given its own.
#if defined(__GNUC__)
#define TESSARAN_STORAGE_HIDDEN __attribute__((visibility("hidden")))
#else
#define TESSARAN_STORAGE_HIDDEN
#endif

class TESSARAN_STORAGE_HIDDEN OVStorageMgr::InternalImpl {
 public:
  // Whether a repository object was found: Present, Absent (nothing logged)
  // or Failed (the failing step was logged).
  using Lookup = dashboards::Read;

  CComPtr<ISInfoStore> infoStore;
  CComPtr<ISEnterpriseSession> enterpriseSession;
  zq_utf8string fileProgID;

  // Takes the supervisor session's store and enterprise session; false, with
  // a record saying why and every reference left null, without a supervisor
  // or when the supervisor holds no info store (its logon failed).
  bool init();
  // The user's personal folder (below 18, named after the user). Absent when
  // there is none or the manager has no store.
  Lookup getUserFolder(const char* userName, ISInfoObject** folder);
  // Whether a personal file titled `title` exists for the user.
  Lookup isObjectExist(const char* userName, const char* title);
  // Whether the user's personal folder holds a file named `fileName`: the
  // folder is looked up, then the file in it. Absent when there is no such
  // folder or no such file; Failed when either look-up failed.
  Lookup findPersonalFile(const char* userName, const unsigned char* fileName, NXSession* session);
  // Renames the user's personal file titled `oldName`; true when there is
  // nothing to rename.
  bool changePageName(const char* userName, const unsigned char* oldName, const unsigned char* newName);
  // Finds (or, with `create`, makes and commits) a personal file below
  // `folder` or the folder `folderId`. List mode with "mymenu.xml" lists the
  // other files into the three vectors and finds the personal menu. Absent
  // when nothing is found and nothing was to be (or could be) created.
  Lookup getFile(const unsigned char* title, const unsigned char* fileName, const unsigned char* categoryIds,
                 ISInfoObject* folder, ISInfoObject** object, bool create, int32_t folderId, bool listMode,
                 std::vector<zq_utf8string>* titles, std::vector<zq_utf8string>* fileNames,
                 std::vector<zq_utf8string>* ids, NXSession* session);
  // Whether the folder `folderId` is the session user's personal folder or
  // lies below it; always true without a session. A refusal is logged.
  bool isOwnFolder(NXSession* session, int32_t folderId);
  // Whether a member may act for `userName`: always without a session; with
  // one only when it is the session's own user (a refusal is logged).
  static bool actsFor(NXSession* session, const unsigned char* userName, const char* member);
};

#endif  // TESSARAN_DASHBOARDS_STORAGE_INTERNAL_H
