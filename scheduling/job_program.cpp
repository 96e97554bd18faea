// Finding or creating the scheduler's job folder and program object.
//
// Every job is an instance of one program object, so two threads that both
// find it missing must not both create it: the lookup runs first without a
// lock (the usual case, the program exists), and a miss is looked up again
// and filled under one process-wide mutex.
#include <mutex>

#include "lqtools/paths.h"
#include "scheduling/job_repository.h"
#include "session/query_literal.h"
#include "session/store_query.h"
#include "session/text_conversion.h"
#include "tessaran/nxsession.h"
#include "tessaran/scheduler.h"

using session_query::FirstObject;
using session_query::Lookup;

namespace {

// A function-local static, so the mutex is built once on first use under C++ static-initialisation
// rules and shared by every itSchedulerClnt in the process, not held per object.
std::mutex& FindOrCreateMutex() {
  static std::mutex mutex;
  return mutex;
}

// Passes the text and err on to NXSession::HandleError and returns its result, which every caller
// below hands back as its own return value.
bool Fail(const char* text, zq_utf8string& err) { return NXSession::HandleError(text, err); }

// Without a supervisor session the locale is an empty string, so CatalogueText still gets a valid
// C string.
const char* SupervisorLocale() {
  NXSession* supervisor = NXSession::GetSupervisorSession();
  return supervisor != nullptr ? supervisor->GetLocale() : "";
}

// Attach takes ownership of the converted BSTR so the CComBSTR frees it. A null result is thrown
// through AtlThrow as E_OUTOFMEMORY, so callers see an exception here, not a false return.
CComBSTR Bstr(const zq_utf8string& text) {
  CComBSTR out;
  out.Attach(Utf8ToBstr(text));
  if (out == nullptr) AtlThrow(E_OUTOFMEMORY);
  return out;
}

// A new object of `kind` in a new collection.
struct NewObjectSteps {
  // The error texts for NewObject's four steps, in the order it runs them. Only the text of the
  // first failing step reaches Fail.
  const char* collection;
  const char* pluginManager;
  const char* pluginInfo;
  const char* add;
};

// Creates a collection, gets the plugin manager and the plugin info for `kind`, then adds a new
// object of that kind to the collection, stopping at the first failed call or null result. On
// success the object is uncommitted and is committed through `collection`, so the caller must keep
// both.
bool NewObject(ISInfoStore* store, const char* kind, const NewObjectSteps& steps, CComPtr<ISInfoObjects>& collection,
               CComPtr<ISInfoObject>& object, zq_utf8string& err) {
  if (FAILED(store->NewInfoObjectCollection(&collection)) || collection == nullptr) {
    return Fail(steps.collection, err);
  }
  CComPtr<ISPluginMgr> plugins;
  if (FAILED(store->get_PluginMgr(&plugins)) || plugins == nullptr) return Fail(steps.pluginManager, err);
  CComPtr<ISPluginInfo> info;
  if (FAILED(plugins->get_PluginInfo(CComVariant(kind), &info)) || info == nullptr) {
    return Fail(steps.pluginInfo, err);
  }
  if (FAILED(collection->Add(info, &object)) || object == nullptr) return Fail(steps.add, err);
  return true;
}

// The lookup by CUID: step one of every call, with or without the lock.
Lookup FindProgram(ISInfoStore* store, CComPtr<ISInfoObject>& program, zq_utf8string& err) {
  // The CUID is a fixed constant with no quotes in it, so it is spliced in as is, unlike the
  // localised title below, which goes through DoubledQuotes.
  const zq_utf8string query =
      "select static from ci_infoobjects where si_cuid = '" + zq_utf8string(scheduling::kProgramCuid) + "'";
  // The three texts are the errors for the query, count and first-item steps of FirstObject, whose
  // result is Found, NotFound or Failed.
  return FirstObject(store, CComBSTR(query.c_str()),
                     {"query LQ program  failed in nxGetLQProgram", "get LQ program count  failed in nxGetLQProgram",
                      "query LQ program first item failed in nxGetLQProgram"},
                     program, err);
}

}  // namespace

// *program is cleared first, so every false return leaves the caller with null. A found program is
// handed over with Detach, so the caller owns that reference. A failed lookup returns at once;
// only NotFound goes on to take the lock.
bool itSchedulerClnt::nxGetLQProgram(ISInfoObject** program, zq_utf8string& err) {
  *program = nullptr;
  CComPtr<ISInfoStore> store = scheduling::SupervisorStore();
  if (store == nullptr) return Fail("Invalid Supervisor session -No Infostore", err);
  CComPtr<ISInfoObject> found;
  switch (FindProgram(store, found, err)) {
    case Lookup::Found:
      *program = found.Detach();
      return true;
    case Lookup::Failed:
      return false;
    case Lookup::NotFound:
      break;
  }
  // The lock is held through the whole find-or-create, including the commits in nxAddLQFolder and
  // nxAddLQProgram. A second thread that also missed therefore sees the committed program on its
  // repeat lookup instead of creating another.
  std::lock_guard<std::mutex> hold(FindOrCreateMutex());
  return findOrCreateProgram(store, program, err);
}

// Expects the caller to hold the mutex. After the repeat lookup, the folder is sought first by
// CUID and then as a top-level folder by localised title; only when both miss is a new folder
// created, so an existing folder is always reused.
bool itSchedulerClnt::findOrCreateProgram(ISInfoStore* store, ISInfoObject** program, zq_utf8string& err) {
  CComPtr<ISInfoObject> found;
  switch (FindProgram(store, found, err)) {
    case Lookup::Found:  // another thread made it while this one waited
      *program = found.Detach();
      return true;
    case Lookup::Failed:
      return false;
    case Lookup::NotFound:
      break;
  }
  const zq_utf8string byCuid =
      "select SI_ID, SI_CUID from ci_infoobjects where si_cuid = '" + zq_utf8string(scheduling::kFolderCuid) + "'";
  CComPtr<ISInfoObject> folder;
  const Lookup folderByCuid =
      FirstObject(store, CComBSTR(byCuid.c_str()),
                  {"query LQ root folder failed in nxGetLQProgram", "get info object count failed in nxGetLQProgram",
                   "get first info object failed in nxGetLQProgram"},
                  folder, err);
  // A failed folder query ends the call rather than going on to create a folder that may already
  // exist.
  if (folderByCuid == Lookup::Failed) return false;
  if (folderByCuid == Lookup::Found) return addProgramUnder(folder, program, err);

  // A folder of that title at the top, left from an older installation.
  const zq_utf8string title = scheduling::CatalogueText(scheduling::kFolderTitleMessage, SupervisorLocale());
  // The title is catalogue text in the supervisor's locale, so quotes are doubled: a title such as
  // Team's jobs becomes 'Team''s jobs'. SI_PARENTID = 0 limits the match to top-level folders.
  const zq_utf8string byTitle = "select SI_ID, SI_CUID from ci_infoobjects where SI_NAME = '" +
                                session_query::DoubledQuotes(title) + "'" + "and SI_PARENTID = 0";
  CComPtr<ISInfoObjects> titled;
  LONG count = 0;
  // A failed query or count falls through to creating a new folder instead of returning an error.
  // When several folders match, the item at index 1 is used.
  if (session_query::RunQuery(store, CComBSTR(byTitle.c_str()), titled) && SUCCEEDED(titled->get_Count(&count)) &&
      count >= 1) {
    if (!session_query::ItemAt(titled, 1, folder)) return Fail("get first info object failed in nxGetLQProgram", err);
    return addProgramUnder(folder, program, err);
  }
  CComPtr<ISInfoObject> created;
  // The new folder carries kFolderCuid, so later calls find it by CUID and never reach the title
  // query.
  if (!nxAddLQFolder(&created, err)) return false;
  return nxAddLQProgram(program, created, err);
}

bool itSchedulerClnt::addProgramUnder(ISInfoObject* folder, ISInfoObject** program, zq_utf8string& err) {
  CComBSTR cuid;
  if (FAILED(folder->get_CUID(&cuid))) return Fail("get object CUID failed in nxGetLQProgram", err);
  return nxAddLQProgram(program, folder, err);
}

// *folder stays null on every failure. The title, the parent kFolderParentId and the CUID are all
// set before one Commit, and only then is the object detached to the caller.
bool itSchedulerClnt::nxAddLQFolder(ISInfoObject** folder, zq_utf8string& err) {
  *folder = nullptr;
  CComPtr<ISInfoStore> store = scheduling::SupervisorStore();
  if (store == nullptr) return Fail("Invalid Supervisor session -No Infostore", err);
  CComPtr<ISInfoObjects> collection;
  CComPtr<ISInfoObject> object;
  if (!NewObject(store, scheduling::kFolderKind,
                 {"create new info object collection  failed in nxAddLQFolder",
                  "get plug in manager  failed in nxAddLQFolder", "get folder plug in info   failed in nxAddLQFolder",
                  "get folder plug in info to collection  failed in nxAddLQFolder"},
                 collection, object, err)) {
    return false;
  }
  const zq_utf8string title = scheduling::CatalogueText(scheduling::kFolderTitleMessage, SupervisorLocale());
  if (FAILED(object->put_Title(Bstr(title)))) return Fail("put folder title failed  failed in nxAddLQFolder", err);
  if (FAILED(object->put_ParentID(scheduling::kFolderParentId))) {
    return Fail("put folder parent id failed  failed in nxAddLQFolder", err);
  }
  // Setting SI_CUID to the fixed constant is what lets findOrCreateProgram's CUID query match this
  // folder on later calls.
  if (FAILED(object->SetPropertyValue(CComBSTR("SI_CUID"), CComVariant(scheduling::kFolderCuid)))) {
    return Fail("put folder CUID failed  failed in nxAddLQFolder", err);
  }
  if (FAILED(store->Commit(collection))) return Fail("commit to info store  failed  failed in nxAddLQFolder", err);
  *folder = object.Detach();
  return true;
}

// The parent id comes from the folder object. The program is committed twice through the same
// collection: first with its properties, then again after its security entries are changed.
bool itSchedulerClnt::nxAddLQProgram(ISInfoObject** program, ISInfoObject* folder, zq_utf8string& err) {
  *program = nullptr;
  CComPtr<ISInfoStore> store = scheduling::SupervisorStore();
  if (store == nullptr) return Fail("Invalid Supervisor session -No Infostore", err);
  LONG folderId = 0;
  if (FAILED(folder->get_ID(&folderId))) return Fail("get parent ID failed in nxAddLQProgram", err);
  CComPtr<ISInfoObjects> collection;
  CComPtr<ISInfoObject> object;
  if (!NewObject(store, scheduling::kProgramKind,
                 {"create new info object collection  failed in nxAddLQProgram",
                  "get plug in manager  failed in nxAddLQProgram", "get program  plug in info   failed in nxAddLQProgram",
                  "get program plug in info to collection  failed in nxAddLQProgram"},
                 collection, object, err)) {
    return false;
  }
  const zq_utf8string title = scheduling::CatalogueText(scheduling::kProgramTitleMessage, SupervisorLocale());
  if (FAILED(object->put_Title(Bstr(title)))) return Fail("put program title failed  failed in nxAddLQProgram", err);
  if (FAILED(object->put_ParentID(folderId))) return Fail("put program parent id failed  failed in nxAddLQProgram", err);
  if (FAILED(object->SetPropertyValue(CComBSTR("SI_CUID"), CComVariant(scheduling::kProgramCuid)))) {
    return Fail("put program CUID failed  failed in nxAddLQProgram", err);
  }
  CComPtr<ISProgram> programPart;
  if (FAILED(object->QueryInterface(ISProgram::iid, reinterpret_cast<void**>(&programPart))) ||
      programPart == nullptr || FAILED(programPart->put_ProgramType(scheduling::kBinaryProgramType))) {
    return Fail("put program type failed  failed in nxAddLQProgram", err);
  }
  // The workingDir member wins; only when it is empty does GetBinDir supply the directory. A
  // failure there sets err directly and then reports it, instead of going through Fail.
  zq_utf8string dir = workingDir;
  if (dir.empty() && !GetBinDir(dir)) {
    err = "Can not get current module directory";
    NXSession::HandleError(err);
    return false;
  }
  CComPtr<ISBinaryProgram> binary;
  if (FAILED(programPart->get_BinaryProgram(&binary)) || binary == nullptr) {
    return Fail("can not get binary program interface in nxAddLQProgram", err);
  }
  if (FAILED(binary->put_WorkingDirectory(Bstr(dir)))) {
    return Fail("put program working dir  failed in nxAddLQProgram", err);
  }
  // Both the user name and the password are written only when userName is non-empty.
  if (!userName.empty()) {
    if (FAILED(binary->put_UserName(Bstr(userName)))) return Fail("put user name failed in nxAddLQProgram", err);
    if (FAILED(binary->put_Password(Bstr(password)))) return Fail("put password  failed in nxAddLQProgram", err);
  }
  // The environment holds one entry, PATH set to the working directory, so a dir of C:\app gives
  // PATH=C:\app. If the array cannot be created or filled, this step is passed over without an
  // error.
  if (SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 1)) {
    CComVariant environment;
    environment.vt = VT_ARRAY | VT_BSTR;
    environment.parray = array;  // freed with the variant
    LONG index = 0;
    const CComBSTR path = Bstr("PATH=" + dir);
    if (SUCCEEDED(SafeArrayPutElement(array, &index, path.m_str)) &&
        FAILED(binary->put_EnvironmentVars(environment))) {
      return Fail("put_EnvironmentVars failed in nxAddLQProgram", err);
    }
  }
  // The platform's path form, kept as the platform's scheduler reads it.
  CComPtr<ISObjectRelativeStringIDs> files;
  // The file entry is the directory joined to kProgramFile with a backslash, so C:\app gives
  // C:\app\Harnlet.exe.
  if (FAILED(binary->get_Files(&files)) || files == nullptr ||
      FAILED(files->Add(Bstr(dir + "\\" + scheduling::kProgramFile)))) {
    return Fail("add file   failed in nxAddLQProgram", err);
  }
  CComPtr<ISProcessingInfo> processing;
  if (FAILED(object->get_ProcessingInfo(&processing)) || processing == nullptr) {
    return Fail("can not get processing info object  failed in nxAddLQProgram", err);
  }
  // Both processing flags are set to true before the first Commit, so they are stored with the new
  // object.
  if (FAILED(processing->SetPropertyValue(CComBSTR(scheduling::kTokenAsArgument), CComVariant(true)))) {
    return Fail("can not set Token as argument in nxAddLQProgram", err);
  }
  if (FAILED(processing->SetPropertyValue(CComBSTR(scheduling::kProgramCanFailJob), CComVariant(true)))) {
    return Fail("can not set program can fail job in nxAddLQProgram", err);
  }
  // This first Commit stores the object. The security changes below are saved by the second Commit
  // through the same collection.
  if (FAILED(store->Commit(collection))) return Fail("commit to info store  failed in nxAddLQProgram", err);

  CComPtr<ISSecurityInfo> security;
  if (FAILED(object->get_SecurityInfo(&security)) || security == nullptr) {
    return Fail("can not get security info object in nxAddLQProgram", err);
  }
  CComPtr<ISObjectPrincipals> principals;
  if (FAILED(security->get_ObjectPrincipals(&principals)) || principals == nullptr) {
    return Fail("can not get object principal in nxAddLQProgram", err);
  }
  CComPtr<ISObjectPrincipal> everyone;
  // Principals are looked up by "#" followed by the id in decimal, so kEveryoneGroupId 1 gives
  // "#1". Only when that lookup fails or yields null is the group added, so an existing entry is
  // changed rather than duplicated.
  const zq_utf8string key = "#" + scheduling::Decimal(scheduling::kEveryoneGroupId);
  if (FAILED(principals->get_Item(CComVariant(key.c_str()), &everyone)) || everyone == nullptr) {
    // Releases anything the failed get_Item left in the pointer before Add writes into it, since
    // CComPtr's address-of expects an empty pointer.
    everyone.Release();
    if (FAILED(principals->Add(scheduling::kEveryoneGroupId, &everyone)) || everyone == nullptr) {
      return Fail("can not add eveyone principal object in nxAddLQProgram", err);
    }
  }
  // Role 0 is set, then inheritance from folders and from groups is turned off for this principal,
  // before the program is committed again.
  everyone->put_Role(0);
  if (FAILED(everyone->put_AdvancedInheritFolders(VARIANT_FALSE))) {
    return Fail("can not set AdvancedInheritFolders in nxAddLQProgram", err);
  }
  if (FAILED(everyone->put_AdvancedInheritGroups(VARIANT_FALSE))) {
    return Fail("can not set put_AdvancedInheritGroups in nxAddLQProgram", err);
  }
  if (FAILED(store->Commit(collection))) return Fail("commit to info store  failed in nxAddLQProgram", err);
  *program = object.Detach();
  return true;
}
