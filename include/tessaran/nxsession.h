// NXSession: one logon of one user to the central management server through
// the enterprise SDK, and everything the library hangs on it.
//
// The host makes a session from a user name and password or from a logon
// token, passes it to every other member of the library and destroys it when
// its request is done. A session object is used by one thread at a time; what
// sessions share between threads (the process's session manager, supervisor
// session, session cache, state holders, application configuration) is locked
// where it lives.
//
// Error convention of every member: a member that fails returns false (or its
// documented failure value) and leaves the reason in its trailing
// zq_utf8string&. After a failed SDK call the member logs its own context text
// followed by the SDK's error description (see HandleError); members that need
// a logged-on session answer "Invalid enterprise session." without one. No log
// record ever carries a logon token or a password.
//
// Process set-up and shutdown, in this order:
//   NXSession::SetCMSName(cms);
//   NXSession::CreateSupervisorSession(rest);   // the supervisor logs on as "cms@rest"
//   NXSession::CreateSessionCachingThread();    // cached token logons from now on
//   ... NXSession session(token, true); ...      // per request, any thread
//   NXSession::EndSessionCachingThread();       // stops the cache, frees the supervisor
#ifndef TESSARAN_NXSESSION_H
#define TESSARAN_NXSESSION_H

#include "tessaran/export.h"
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "ci/records.h"
#include "com/com.h"
#include "lqtools/log.h"
#include "quastelw/swcharstring.h"
#include "sdk/com/relation_interfaces.h"
#include "sdk/com/rights_interfaces.h"
#include "sdk/com/session_interfaces.h"
#include "sdk/com/store_interfaces.h"
#include "talvoc/zq_utf8string.h"
#include "tessaran/analytic_info.h"
#include "tessaran/itrwlock.h"
#include "tessaran/repository_records.h"
#include "tessaran/universe.h"
#include "tessaran/user_record.h"

class OVVelisca;
class NXSessionInfo;
class NXSessionStateInfo;
class NXSessionReportClient;

// Which of the three application objects _getApplicationLevelObject hands out.
enum ApplicationObjectType : int32_t {
  ApplicationObjectKorvel = 0,
  ApplicationObjectQuenmar = 1,
  ApplicationObjectTamsor = 3,
};

class TESSARAN_API NXSession {
 public:
  // ---- Construction ---------------------------------------------------------
  // Password logon. Never throws for a refused logon: the session is simply
  // not valid. A session may be valid and still lack its token texts or its
  // info store when a later step of the logon failed.
  NXSession(zq_utf8string& user, zq_utf8string& password, zq_utf8string& cmsName,
            zq_utf8string& authentication);
  // Token logon. The token is a logon token, optionally followed by a newline
  // and a server-affinity text. With useCache, a logon of the same logon
  // token made earlier in the process is adopted instead of logging on again,
  // and a token equal to the supervisor's (letter case aside) shares the
  // supervisor's enterprise session.
  NXSession(const char* token, bool useCache);
  // Copies share the enterprise session, the info store, the state holder and
  // the report-server client; the last of them closes the client.
  NXSession(const NXSession& other);
  NXSession& operator=(const NXSession& other);
  ~NXSession();

  // ---- The logon ------------------------------------------------------------
  bool IsValid() const { return m_session != nullptr; }
  // The token exactly as given to the token constructor (a password logon's
  // default token); lives as long as the session.
  const char* GetToken() const { return m_token.c_str(); }
  // The logon token without its server-affinity part.
  const char* GetRealLogonToken() const { return m_realLogonToken.c_str(); }
  QUASTEL_NS::SWCharString GetServerAffinityInfo() const { return m_serverAffinity; }
  // Splits a token at its last newline: the logon token before it, the
  // affinity after it. The affinity is left as it was when nothing follows.
  static void ParseLogonToken(const char* token, zq_utf8string& logonToken, QUASTEL_NS::SWCharString& affinity);
  // The info store without an added reference; null when there is none.
  ISInfoStore* GetInfoStore() const { return m_infoStore; }
  // *out := the enterprise session with one reference for the caller; false
  // and null when the session is not valid.
  bool GetEnterpriseSession(ISEnterpriseSession** out) const;
  // The session's report-server client, made and initialised on first use and
  // owned by the session (shared with its copies). Null for an invalid session
  // or when the client could not be initialised (the next call tries again).
  // An exception of the report server's proxy passes to the caller.
  OVVelisca* getVSKServer();
  // The enterprise session's CMS name, read once; "" for an invalid session.
  const unsigned char* GetCMSName();

  // ---- The process ----------------------------------------------------------
  // The CMS name the host works with, kept by the tool library.
  static void SetCMSName(QUASTEL_NS::SWCharString cmsName);
  static void GetCMSName(QUASTEL_NS::SWCharString& out);
  // Logs the supervisor on with the token "<CMS name>@<tokenRest>" and loads
  // the application objects through it. The supervisor is kept even when its
  // logon failed; a later call replaces it (the one replaced is freed at
  // shutdown, since other threads may still hold it).
  static bool CreateSupervisorSession(QUASTEL_NS::SWCharString tokenRest);
  // Not owned by the caller; null before CreateSupervisorSession.
  static NXSession* GetSupervisorSession();
  // Logon checks of a user's credentials; the password comes encrypted (the
  // tool library's form). The caller's password text is left as it was.
  // CheckUser also requires a member of the administrators' group.
  static bool CheckUser(zq_utf8string& user, zq_utf8string& password, zq_utf8string& cmsName,
                        zq_utf8string& err);
  static bool CheckEnterpriseUser(zq_utf8string& user, zq_utf8string& password, zq_utf8string& cmsName,
                                  zq_utf8string& err);

  // ---- Session cache --------------------------------------------------------
  // Starts the clean-up thread (once, after CreateSupervisorSession); cached
  // logons use the cache from the moment the thread runs.
  static void CreateSessionCachingThread();
  // Stops and joins the thread, empties the cache, frees the supervisor and
  // releases the application objects and the session manager.
  static void EndSessionCachingThread();
  // An opaque handle of the clean-up thread; null while none runs.
  static void* m_cleanCacheThread;

  // ---- Errors and logging ---------------------------------------------------
  // The description of the calling thread's COM error object ("" when none).
  static zq_utf8string GetCOMError();
  // Logs msg + ". Info SDK Error:" + the COM error description.
  static void HandleError(const zq_utf8string& msg);
  // err := the COM error description; logs msg + ". InfoSDK Error:" + err;
  // returns false.
  static bool HandleError(const zq_utf8string& msg, zq_utf8string& err);

  // Per-user records, written only when the tool library has level 4 on.
  void logUserEvent(const char* caption, const char* format, ...) LQTOOLS_PRINTF_FORMAT(3, 4) {
    if (!PXLogIsEnable(4)) return;
    va_list args;
    va_start(args, format);
    PXLogInformation("", reinterpret_cast<const char*>(GetUserNameW()), 4, caption, format, args);
    va_end(args);
  }
  void logUserError(const char* caption, const char* format, ...) LQTOOLS_PRINTF_FORMAT(3, 4) {
    if (!PXLogIsEnable(4)) return;
    va_list args;
    va_start(args, format);
    PXLogError("", reinterpret_cast<const char*>(GetUserNameW()), 4, caption, format, args);
    va_end(args);
  }

  // ---- Session state (cached token logons only) ------------------------------
  static void RequireSessionStateInfo(bool require);
  // The write view of the state lock, for a host that reads and writes the
  // state as one step with the WithoutLock forms (which it must then use: the
  // lock is not recursive, and GetSessionState or SetSessionState called while
  // holding it answers false, err saying the lock was refused). Null for a
  // session without state.
  ITSyncObject* getSessionStateLock();
  bool GetSessionState(OBVarSeq<ci_AuthObjIds>& state, zq_utf8string& err);
  bool GetSessionStateWithoutLock(OBVarSeq<ci_AuthObjIds>& state, zq_utf8string& err);
  // Appends the records of `add` whose sourceId is not stored yet, and commits.
  bool SetSessionState(const OBVarSeq<ci_AuthObjIds>& add, zq_utf8string& err);
  bool SetSessionStateWithoutLock(const OBVarSeq<ci_AuthObjIds>& add, zq_utf8string& err);

  // ---- Identity, locale and time zone ---------------------------------------
  // -1 when the session is not valid or the id cannot be read.
  int32_t GetUserId();
  bool GetUserNameW(zq_utf8string& name, zq_utf8string& err);
  // The cached UTF-8 name; "" when it cannot be read.
  const unsigned char* GetUserNameW();
  // "en_US" form; never empty after the call.
  const char* GetLocale();
  const char* GetEncoding();
  // Hours from GMT; 0 for an invalid session.
  double GetGMTOffset();
  // The offset value meaning "not read yet".
  static const double m_iMAXOFFSET;

  // ---- Application-level configuration (through the supervisor) --------------
  static void ResetApplicationLevelProperty();
  static bool GetApplicationLevelProperty(CComBSTR& name, zq_utf8string& value, zq_utf8string& err);
  // The stored value decrypted; the value is never logged.
  static bool GetApplicationLevelEncryptProperty(CComBSTR& name, zq_utf8string& value, zq_utf8string& err);
  // Set on the cached configuration object; stored by the next commit.
  static bool SetApplicationLevelProperty(CComBSTR& name, zq_utf8string& value, zq_utf8string& err);
  static bool SetApplicationLevelEncryptProperty(CComBSTR& name, zq_utf8string& value, zq_utf8string& err);
  static bool CommitApplicationPropertyChanges(zq_utf8string& err);
  static bool SetWQScheduleParameter(zq_utf8string& workingDir, zq_utf8string& userName,
                                     zq_utf8string& password);

  // ---- Scheduling -------------------------------------------------------------
  // The schedule parameters of the application configuration; false, with
  // `value` unchanged, when they cannot be read. The password comes decrypted
  // and is never logged.
  static bool GetWQScheduleParameterWorkingDir(zq_utf8string& value);
  static bool GetWQScheduleParameterUserName(zq_utf8string& value);
  static bool GetWQScheduleParameterUserPass(zq_utf8string& value);
  // The scheduler's program object and instances with their run settings, as
  // one TAB-separated text read through `session` (which must be logged on):
  // "userName\tworkingDir\t", then nine fields per object, each followed by
  // TAB. No password is ever written into it. On failure `text` holds the
  // SDK's error text. The first argument is not read.
  static bool GetSchedProgsInfo(const unsigned char* unused, NXSession* session, zq_utf8string& text);
  // Applies the schedule parameters to the program objects whose decimal ids
  // `ids` lists as tool-library fields; one commit, only when every object
  // was updated.
  static bool UpdateSchedProgs(const unsigned char* ids, NXSession* session, zq_utf8string& err);

  // ---- Platform events (through the supervisor) -------------------------------
  // Fires the event of that name and remembers its new date; a name no event
  // bears succeeds without effect.
  static bool TriggerEvent(zq_utf8string& name, zq_utf8string& err);
  // Loads every event's date into the process's event map, keeping entries
  // already there.
  static bool InitEventMap(zq_utf8string& err);
  // Appends the events fired since they were last seen; `names` is not cleared.
  static bool GetTriggeredEvents(std::vector<zq_utf8string>& names, zq_utf8string& err);

#ifdef TESSARAN_LINE32
  // ---- Locales and job rights of this line ------------------------------------
  enum LocaleMode { PRODUCT_LOCALE = 0, PREFERRED_VIEWING_LOCALE = 1 };
  // Read once per session ("en_US" for an invalid session or a failed read)
  // and valid while the session lives.
  const char* getProductLocale();
  const char* getPreferredViewingLocale();
  // Mode 1: the user may see every job of the scheduler's program object;
  // mode 2: only the user's own. Any other mode, or any failure, is false.
  bool IsAuthToViewJobs(int32_t& objectId, int mode);
#endif

  // ---- Security commands and rights -----------------------------------------
  bool isOrvikSecCmdEnabled(int32_t command, zq_utf8string& err);
  bool isOrvikSecCmdEnabled(int32_t command);
  bool isLQSecCmdEnabled(int32_t command, zq_utf8string& err);
  bool isLQSecCmdEnabled(int32_t command);
  bool isHVRSecCmdEnabled(int32_t command, zq_utf8string& err);
  bool isHVRSecCmdEnabled(int32_t command);
  bool isUserSecCmdEnabled(int command, zq_utf8string* err);
  bool isSupervisorSession(zq_utf8string& err);
  bool isSupervisorSession();
  bool HasAccessToSystemSetup(zq_utf8string& err);
  // "w" + Quenmar letters + "|a" + Korvel letters + "|i" + HVR letters + "|u".
  bool ToolsGetUserSecurityCmds(zq_utf8string& commands, zq_utf8string& err);
  void resetSecCmd(int32_t command, bool enabled);

  // ---- Users ------------------------------------------------------------------
  // Append to `users`, in name order; records appended before a failure stay.
  bool GetAllUserList(std::vector<UserI>& users, zq_utf8string& err);
  bool SearchUsers(const zq_utf8string& pattern, std::vector<UserI>& users, zq_utf8string& err);

  // Every listing member below appends to its vector and never clears it;
  // records appended before a failure stay.

  // ---- Universes --------------------------------------------------------------
  // Every universe the user may see, with its folder's name.
  bool GetUniverseList(std::vector<Universe>& universes, zq_utf8string& err);
  // The user holds the right to delete that universe; never throws.
  bool IsAuthtoDelUnv(int32_t& universeId);

  // ---- Folders and domains ----------------------------------------------------
  // Domains are the folders directly below an area's root (parentId 0);
  // folders are the whole tree below it.
  bool GetDomains(RepoType area, std::vector<Folder>& folders, zq_utf8string& err);
  bool GetFolders(RepoType area, std::vector<Folder>& folders, zq_utf8string& err);
  bool GetCorporateDomains(std::vector<Folder>& folders, zq_utf8string& err);
  bool GetPersonalDomains(std::vector<Folder>& folders, zq_utf8string& err);
  bool GetInboxDomains(std::vector<Folder>& folders, zq_utf8string& err);
  bool GetCorporateFolders(std::vector<Folder>& folders, zq_utf8string& err);
  bool GetPersonalFolders(std::vector<Folder>& folders, zq_utf8string& err);
  bool GetInboxFolder(std::vector<Folder>& folders, zq_utf8string& err);

  // ---- Categories ---------------------------------------------------------------
  bool GetCategories(RepoType area, std::vector<CategoryS>& list, zq_utf8string& err);
  bool GetCorporateCategories(std::vector<CategoryS>& list, zq_utf8string& err);
  bool GetPersonalCategories(std::vector<CategoryS>& list, zq_utf8string& err);
  // The categories whose ids are listed in `idList`, separated by "|";
  // *collection holds one reference for the caller.
  bool _getCategoryByIDList(zq_utf8string idList, ISInfoObjects** collection, zq_utf8string& err);

  // ---- Documents ----------------------------------------------------------------
  // The documents of an area (empty folder), of a folder given by its id in
  // decimal, or of a category given by its "/"-separated path.
  bool GetDocuments(RepoType area, const zq_utf8string& folder, std::vector<Document>& docs, zq_utf8string& err);
  bool GetCorporateDocuments(std::vector<Document>& docs, zq_utf8string& folder, zq_utf8string& err);
  bool GetPersonalDocuments(std::vector<Document>& docs, zq_utf8string& folder, zq_utf8string& err);
  bool GetInboxDocuments(std::vector<Document>& docs, zq_utf8string& err);
  bool GetDocumentInfo(RepoType area, int32_t id, Document& doc, zq_utf8string& err);
  bool GetDocumentIDFromCUID(zq_utf8string& cuid, int32_t& id, zq_utf8string& err);
  bool GetDocumentCUIDFromID(int32_t id, zq_utf8string& cuid, zq_utf8string& err);
  bool GetDocumentInfoAppIDFromCUID(zq_utf8string& cuid, int32_t& id, zq_utf8string& err);
  // The copy of a document in the user's inbox: by its link to the target,
  // else by its title and extension. Only doc.id is written.
  bool FindInboxDocument(int32_t targetId, const zq_utf8string& name, const zq_utf8string& ext, Document& doc,
                         zq_utf8string& err);

  // ---- Publishing ------------------------------------------------------------------
  // Store `content` as a new document or over an existing one; `categories`
  // is a "|"-separated list of category ids. Nothing reaches the repository
  // before the document's commit; the categories are a second commit.
  bool PublishAsCorporateDocument(zq_utf8string content, Document& doc, zq_utf8string categories, bool overwrite,
                                  const AnalyticExportInfo& info, zq_utf8string& err);
  bool PublishAsPersonalDocument(zq_utf8string content, Document& doc, zq_utf8string categories, bool overwrite,
                                 const AnalyticExportInfo& info, zq_utf8string& err);
  // `repoType` is not used.
  bool _addDocumentToCategories(RepoType repoType, ISInfoObjects* categories, ISInfoObject* document,
                                zq_utf8string& err);
  // A new document in the first user's inbox, copied into every other
  // user's inbox in order.
  bool PublishToUsersInbox(zq_utf8string content, Document& doc, std::vector<UserI>& users, bool overwrite,
                           const AnalyticExportInfo& info, zq_utf8string& err);

  // ---- Retrieving ----------------------------------------------------------------
  bool RetrieveDocumentContent(int32_t id, zq_utf8string& content, AnalyticImportInfo& info, zq_utf8string& err);
  bool RetrieveDocumentContent(int32_t id, zq_utf8string& content, zq_utf8string& err);
  bool RetrieveDocumentContent(zq_utf8string& cuid, zq_utf8string& content, zq_utf8string& err);
  // Asks the platform to run the document now.
  bool RefreshDocument(int32_t id, zq_utf8string& err);
  // SI_UPDATE_TS as a COM date.
  bool GetLastUpdateDate(const zq_utf8string& cuid, double& date, zq_utf8string& err);
  // Copies the document's first attached file to localPath; `date` is its
  // last update.
  bool ImportAttachedFile(const zq_utf8string& cuid, const zq_utf8string& localPath, double& date,
                          zq_utf8string& err);

 protected:
#ifdef TESSARAN_LINE32
  // The user's locale for the mode; "en_US" when it cannot be read.
  const zq_utf8string _getLocaleByMode(LocaleMode mode) const;
#endif

  // ---- Logon ----------------------------------------------------------------
  void initialize(zq_utf8string& logonToken, bool useCache, NXSessionInfo* entry);
  void initializeFromInfo(NXSessionInfo* entry);
  bool _checkSessionValid(zq_utf8string& err);
  static void TermSessionMgr();

  // ---- Session state ----------------------------------------------------------
  NXSessionStateInfo* _getSessionStateInfo();
  bool _getSessionStateObject(ISInfoObject** out);
  bool _getSessionTempFolderPropertyBag(ISInfoObject** out, zq_utf8string& err);
  bool _getSessionState(OBVarSeq<ci_AuthObjIds>& state, zq_utf8string& err);
  bool _setSessionState(OBVarSeq<ci_AuthObjIds>& state, zq_utf8string& err);
  static bool _getAuthObjIds(ISProperties* bag, OBVarSeq<ci_AuthObjIds>& state, zq_utf8string& err);
  static bool _setAuthObjIds(ISProperties* bag, const OBVarSeq<ci_AuthObjIds>& state, zq_utf8string& err);
  static bool _getBooleanVariable(const OLECHAR* name, ISProperties* bag, bool& out, zq_utf8string& err);
  static bool _getLongVariable(const OLECHAR* name, ISProperties* bag, int32_t& out, zq_utf8string& err);
  static bool _getTotalPropertyCount(ISProperties* bag, int32_t& out, zq_utf8string& err);
  static bool _getBagProperty(const OLECHAR* name, ISProperties* bag, ISProperties** out, zq_utf8string& err);
  static bool _createBagProperty(const OLECHAR* name, ISProperties* bag, ISProperties** out,
                                 zq_utf8string& err);
  static bool _setTotalPropertyCount(ISProperties* bag, int32_t count, zq_utf8string& err);
  static bool _setLongVariable(const OLECHAR* name, ISProperties* bag, int32_t value, zq_utf8string& err);
  static bool _setBooleanVariable(const OLECHAR* name, ISProperties* bag, bool value, zq_utf8string& err);

  // ---- Identity ---------------------------------------------------------------
  bool _getUserID(int32_t& id, zq_utf8string& err);
  bool _getUserName(CComBSTR& name, zq_utf8string& err);
  const char* GetNXSessionLocale();
  double GetNXSessionTZ();
  const char* _convertNXLocaleToString(NxLocale locale);
  double _convertNXTimeZone(NxTimeZone zone);

  // ---- Application-level configuration ------------------------------------------
  static bool _initApplicationLevelObjects(zq_utf8string& err);
  static bool _getApplicationLevelObject(ISInfoObject** out, ApplicationObjectType type, zq_utf8string& err);
  static bool _getLQObjectForConfig(ISInfoObject** out, zq_utf8string& err);
  static bool _getScramblerDecryptedValue(const CComBSTR& stored, zq_utf8string* value, zq_utf8string* err);

  // ---- Security commands --------------------------------------------------------
  void _initExSecCmd(zq_utf8string& err);
  bool _batchFetchRights(zq_utf8string& err);
  bool _cacheKorvelRights(ISCacheControllerAdmin* cache, CComBSTR& objectText, CComBSTR& userText,
                          CComBSTR& progId, int32_t& kind, zq_utf8string& err);
  bool _cacheQuenmarRights(ISCacheControllerAdmin* cache, CComBSTR& objectText, CComBSTR& userText,
                           CComBSTR& progId, int32_t& kind, zq_utf8string& err);
  bool _cacheTamsorRights(ISCacheControllerAdmin* cache, CComBSTR& objectText, CComBSTR& userText,
                          CComBSTR& progId, int32_t& kind, zq_utf8string& err);
  bool _getKorvelSecurityCommands(ISRightsAdmin* rights, OLECHAR* objectText, OLECHAR* userText,
                                  OLECHAR* progId, int32_t kind, zq_utf8string& err);
  bool _getQuenmarSecurityCommands(ISRightsAdmin* rights, OLECHAR* objectText, OLECHAR* userText,
                                   OLECHAR* progId, int32_t kind, bool supervisor, zq_utf8string& err);
  bool _getTamsorCommands(ISRightsAdmin* rights, OLECHAR* objectText, OLECHAR* userText, OLECHAR* progId,
                          int32_t kind, zq_utf8string& err);
  bool _cacheRight(ISCacheControllerAdmin* cache, int32_t command, int32_t kind, OLECHAR* user,
                   OLECHAR* object, OLECHAR* progId, zq_utf8string& err);
  void _checkRight(ISRightsAdmin* rights, zq_utf8string& commands, int32_t kind, int32_t position,
                   int32_t command, OLECHAR* user, OLECHAR* object, OLECHAR* progId, zq_utf8string& err);
  bool _checkSecurityCmd(const zq_utf8string& commands, uint32_t position);
  int32_t _getRightIdInCMS(int32_t command);

  // ---- Users and groups -----------------------------------------------------------
  bool _isSupervisorSession(zq_utf8string& err);
  bool _containUserInGroup(ISUserGroup* group, int32_t userId, bool& found, zq_utf8string& err);
  bool _containUserID(ISGroupAssociates* members, int32_t userId, bool& found, zq_utf8string& err);
  bool _getUserList(std::vector<UserI>& users, const zq_utf8string& pattern, zq_utf8string& err);

  // ---- Property readers -------------------------------------------------------------
  // One property of an info object in the wanted type. Object: one reference
  // for the caller. Text: a BSTR the caller frees. Date: a COM date.
  static bool _getObjectProperty(ISInfoObject* object, const CComBSTR& name, IDispatch** out, zq_utf8string& err);
  static bool _getStringProperty(ISInfoObject* object, const CComBSTR& name, OLECHAR** out, zq_utf8string& err);
  static bool _getDateProperty(ISInfoObject* object, const CComBSTR& name, double& out, zq_utf8string& err);

  // ---- Document kinds ------------------------------------------------------------------
  DocumentType _getDocTypeByProgID(OLECHAR* progId);
  bool _getProgIDFromDocType(DocumentType type, CComBSTR& progId);

  // ---- Folders ------------------------------------------------------------------------------
  // The root of the user's favorites folder, inbox or personal categories;
  // an empty userName means the session's own user.
  bool _getUserPersonalFolder(RepoType area, bool category, ISInfoObject** root, const zq_utf8string& userName,
                              zq_utf8string& err);
  bool _getFolders(RepoType area, std::vector<Folder>& folders, bool domainsOnly, zq_utf8string& err);

  // ---- Categories ---------------------------------------------------------------------------
  bool _getCategorySeq(RepoType area, ISInfoObjects* objects, std::vector<CategoryS>& list, zq_utf8string& err);
  bool _getCategoryPath(RepoType area, zq_utf8string name, ISInfoObject* object, zq_utf8string& path,
                        zq_utf8string& err);
  bool _getCategoryByPath(RepoType area, zq_utf8string path, ISInfoObject** found, zq_utf8string& err);
  bool _getTopLevelCategoryByName(RepoType area, int32_t rootId, zq_utf8string name, ISInfoObject** found,
                                  zq_utf8string& err);
  bool _getNestedLevelCategoryByName(RepoType area, ISInfoObject* parent, zq_utf8string& name,
                                     ISInfoObject** found, zq_utf8string& err);
  bool _getCategoriesByIDs(RepoType area, ISObjectRelativeIDs* ids, ISInfoObjects** collection, zq_utf8string& err);
  bool _getCategoriesByCUIDs(RepoType area, ISObjectRelativeStringIDs* cuids, ISInfoObjects** collection,
                             zq_utf8string& err);
  bool _getCategoriesByCategorySeq(std::vector<CategoryS>& list, ISInfoObjects** collection, zq_utf8string& err);
  bool _getInfoObjectByCUID(RepoType area, OLECHAR* cuid, ISInfoObject** found, zq_utf8string& err);

  // ---- Documents ----------------------------------------------------------------------------
  // folderId -1: the whole area.
  bool _getDocuments(RepoType area, std::vector<Document>& docs, zq_utf8string& err, int32_t folderId);
  bool _getDocumentsByIDs(RepoType area, ISObjectRelativeIDs* ids, std::vector<Document>& docs, zq_utf8string& err);
  bool _getDocumentsByCUIDs(RepoType area, ISObjectRelativeStringIDs* cuids, std::vector<Document>& docs,
                            zq_utf8string& err);
  bool _getDocumentInfosFromInfoObjects(RepoType area, ISInfoObjects* objects, std::vector<Document>& docs,
                                        zq_utf8string& err);
  bool _getDocumentInfoFromInfoObject(RepoType area, ISInfoObject* object, Document& doc,
                                      std::map<zq_utf8string, zq_utf8string>& parents, zq_utf8string& err);
  bool _getParentMapFromInfoObjects(ISInfoObjects* objects, std::map<zq_utf8string, zq_utf8string>& parents,
                                    zq_utf8string& err);

  // ---- Publishing ----------------------------------------------------------------------------
  bool _checkOverwrite(OLECHAR* progId, Document& doc, int32_t parentId, int32_t overwrite, ISInfoObject** existing,
                       zq_utf8string& err);
  bool _createNewInfoObject(OLECHAR* progId, int32_t parentId, Document& doc, ISInfoObject** object,
                            ISInfoObjects** collection, zq_utf8string& err, bool inboxTitle);
  void setOLAPProperties(ISInfoObject* object, OLECHAR* content, zq_utf8string& err);
  bool publishAttachedFiles(ISInfoObject* object, bool modify, const std::vector<zq_utf8string>& paths,
                            zq_utf8string& err);
  bool _copyDocumentToUserInbox(ISInfoObject* source, bool overwrite, zq_utf8string& userName, zq_utf8string& err);
  bool _performOverwrite(ISInfoObject* object, int32_t parentId, bool overwrite, zq_utf8string& err);

  // ---- Retrieving ----------------------------------------------------------------------------
  // Runs the query and reads the first object it returns.
  bool _retrieveDocumentContent(OLECHAR* query, zq_utf8string& content, AnalyticImportInfo& info,
                                zq_utf8string& err);

  // ---- Members, in this order ---------------------------------------------------
  CComPtr<ISEnterpriseSession> m_session;  // null: the session is not valid
  CComPtr<ISInfoStore> m_infoStore;        // every repository query and commit goes through it
  NXSessionStateInfo* m_stateInfo = nullptr;  // one reference; cached token logons only
  zq_utf8string m_token;
  zq_utf8string m_realLogonToken;
  QUASTEL_NS::SWCharString m_serverAffinity;
  zq_utf8string m_userName;  // "" until read
  zq_utf8string m_locale;    // "" until read
#ifdef TESSARAN_LINE32
  zq_utf8string m_viewingLocale;  // this line's preferred-viewing-locale cache
  zq_utf8string m_productLocale;  // the product-locale cache, apart from GetLocale's
#endif
  zq_utf8string m_cmsName;  // "" until read
  double m_gmtOffset = m_iMAXOFFSET;  // until read
  zq_utf8string m_orvikSecCmds;  // Quenmar commands 0..50, one letter each
  zq_utf8string m_krSecCmds;     // Korvel commands 268..342
  zq_utf8string m_hvrSecCmds;    // HVR commands 2316..2324
  bool m_secCmdsLoaded = false;
  // The report-server client this session shares with its copies; made on
  // first use (or first copy) so that copies always share one client.
  mutable std::atomic<NXSessionReportClient*> m_vskServer{nullptr};

 private:
  void _logOnThroughCache(zq_utf8string& logonToken);
  bool _shareSupervisorSession();
  void _giveUp();
  void _copyFrom(const NXSession& other);
  NXSessionReportClient* _reportClientShare() const;
  // A valid session without an info store fails members that need one as an
  // invalid session does.
  bool _checkInfoStore(zq_utf8string& err);
  // Registers the rights of one application object's family in the batch.
  bool _cacheApplicationRights(ISCacheControllerAdmin* cache, ApplicationObjectType type, CComBSTR& objectText,
                               CComBSTR& userText, CComBSTR& progId, int32_t& kind, zq_utf8string& err);
  bool _containUserInGroup(ISUserGroup* group, int32_t userId, bool& found, zq_utf8string& err,
                           std::set<int32_t>& searched);
  NXSessionStateInfo* _stateHolderOrLog(const char* member);
  bool _stateFolder(NXSessionStateInfo* holder, CComPtr<ISInfoObject>& folder, const char* member,
                    zq_utf8string& err);
  void _discardUncommittedState(NXSessionStateInfo* holder);
  // The publishing member a step runs for (its log texts, file-add flag).
  enum class PublishTarget { Corporate, Personal, Inbox };
  // The shared road of PublishAsCorporateDocument and PublishAsPersonalDocument.
  bool _publishDocument(PublishTarget target, const zq_utf8string& content, Document& doc,
                        const zq_utf8string& categories, bool overwrite, const AnalyticExportInfo& info,
                        zq_utf8string& err);
  // Stores a document's content on its (uncommitted) object.
  bool _storeContent(PublishTarget target, ISInfoObject* object, const zq_utf8string& content,
                     const Document& doc, const AnalyticExportInfo& info, bool reused, zq_utf8string& err);
};

#endif  // TESSARAN_NXSESSION_H
