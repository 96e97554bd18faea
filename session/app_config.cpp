// Application-level configuration: the three application objects whose
// identities the rights fetch needs, and the configuration object whose
// properties hold the installation's settings. Every repository access goes
// through the supervisor session.
#include <mutex>

#include "lqtools/named_lock.h"
#include "quastelw/scrambler.h"
#include "session/session_process.h"
#include "session/store_query.h"
#include "session/text_conversion.h"
#include "tessaran/nxsession.h"

using session_core::LogError;

namespace {

// Selects the three application objects by kind in one query; the initialization loop below tells
// them apart by their kind.
constexpr char kApplicationObjectsQuery[] =
    "select SI_ID, SI_PROGID, SI_OBTYPE from ci_appobjects where si_kind='Korvel' or si_kind ='Quenmar' or "
    "si_kind = 'Tamsor'";
// Selects the Korvel object, whose properties are the application-level settings read and written
// below.
constexpr char kConfigObjectQuery[] = "select static from ci_appobjects where si_kind='Korvel'";

// Property flag asking the platform to store a value encrypted.
constexpr LONG kEncryptedPropertyFlag = 0x800000;

// The Korvel, Quenmar and Tamsor application objects: loaded at start-up,
// released at shutdown, read by every rights fetch.
struct ApplicationObjects {
  // Guards the three pointers; it is held only while a pointer is read or written, never during a
  // repository call.
  std::mutex mutex;
  CComPtr<ISInfoObject> korvel;
  CComPtr<ISInfoObject> quenmar;
  CComPtr<ISInfoObject> tamsor;
};

// Allocated once and never deleted, so the objects can still be released after static destructors
// have run.
ApplicationObjects& AppObjects() {
  static auto* const objects = new ApplicationObjects;  // outlives static destruction
  return *objects;
}

// The configuration object and its loaded flag; guarded by named lock 45.
struct ConfigObject {
  CComPtr<ISInfoObject> object;
  bool loaded = false;
};

// Allocated once and never deleted, like AppObjects; all access goes through named lock
// kConfigObjectLock.
ConfigObject& Config() {
  static auto* const config = new ConfigObject;
  return *config;
}

// Null when there is no supervisor session or that session has no store.
ISInfoStore* SupervisorInfoStore() {
  NXSession* supervisor = NXSession::GetSupervisorSession();
  return supervisor != nullptr ? supervisor->GetInfoStore() : nullptr;
}

}  // namespace

namespace session_core {

// Drops the three references under the mutex; afterwards _getApplicationLevelObject fails until
// the objects are loaded again.
void ReleaseApplicationObjects() {
  ApplicationObjects& objects = AppObjects();
  std::lock_guard<std::mutex> hold(objects.mutex);
  objects.korvel = nullptr;
  objects.quenmar = nullptr;
  objects.tamsor = nullptr;
}

}  // namespace session_core

// A non-null Korvel pointer marks the objects as loaded, so a second call fails. If the query
// returns no Korvel object, the marker stays null and later reads fail as if nothing had been
// loaded.
bool NXSession::_initApplicationLevelObjects(zq_utf8string& err) {
  ApplicationObjects& objects = AppObjects();
  {
    std::lock_guard<std::mutex> hold(objects.mutex);
    if (objects.korvel != nullptr) {
      session_core::ReportAssertion(__LINE__);
      LogError("Error: Application Level objects has already initialized");
      return false;
    }
  }
  CComPtr<ISInfoStore> store = SupervisorInfoStore();
  if (store == nullptr) {
    return HandleError(
        "query application level objects failed in _initApplicationLevelObjects due to session null pointer", err);
  }
  CComPtr<ISInfoObjects> found;
  LONG count = 0;
  if (!session_query::CountedQuery(
          store, kApplicationObjectsQuery,
          "query application level objects failed in _initApplicationLevelObjects",
          "query application level objects count failed in _initApplicationLevelObjects", found, count,
          err)) {
    return false;
  }
  const CComBSTR korvelKind(u"Korvel");
  const CComBSTR quenmarKind(u"Quenmar");
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<ISInfoObject> item;
    if (!session_query::ItemAt(found, i, item)) {
      return HandleError("query application level object item failed in _initApplicationLevelObjects", err);
    }
    CComBSTR kind;
    if (FAILED(item->get_Kind(&kind))) {
      return HandleError("query application level object kind failed in _initApplicationLevelObjects", err);
    }
    // The mutex is taken for each item, not across the whole loop, so readers are never blocked
    // during repository calls.
    std::lock_guard<std::mutex> hold(objects.mutex);
    // Letter case counts: any other kind is the Tamsor object.
    if (VarBstrCmp(kind, korvelKind, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ) {
      objects.korvel = item;
    } else if (VarBstrCmp(kind, quenmarKind, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ) {
      objects.quenmar = item;
    } else {
      objects.tamsor = item;
    }
  }
  return true;
}

// The err parameter is unused. On success `*out` holds its own reference, taken by QueryInterface,
// which the caller must release. When nothing has been loaded every type fails, and a type whose
// object the query did not return fails as well.
bool NXSession::_getApplicationLevelObject(ISInfoObject** out, ApplicationObjectType type, zq_utf8string& /*err*/) {
  *out = nullptr;
  CComPtr<ISInfoObject> selected;
  {
    ApplicationObjects& objects = AppObjects();
    std::lock_guard<std::mutex> hold(objects.mutex);
    if (objects.korvel == nullptr) {
      session_core::ReportAssertion(__LINE__);
      LogError("Error: Application Level objects not initialized");
      return false;
    }
    switch (type) {
      case ApplicationObjectKorvel:
        selected = objects.korvel;
        break;
      case ApplicationObjectQuenmar:
        selected = objects.quenmar;
        break;
      case ApplicationObjectTamsor:
        selected = objects.tamsor;
        break;
      default:
        return false;
    }
  }
  if (selected == nullptr) return false;
  // `selected` holds its own reference, so a release that happens after the mutex is dropped
  // cannot free the object before this call.
  selected->QueryInterface(ISInfoObject::iid, reinterpret_cast<void**>(out));
  return *out != nullptr;
}

// The next _getLQObjectForConfig queries the repository again and caches the result.
void NXSession::ResetApplicationLevelProperty() {
  CISemaphore lock45(session_core::kConfigObjectLock);
  lock45.write_lock();
  ConfigObject& config = Config();
  config.loaded = false;
  config.object = nullptr;
}

// Double-checked loading: under the read lock a loaded object is used directly. Otherwise the read
// lock is traded for the write lock and the flag is tested again, because another thread may have
// loaded the object in between. Success means QueryInterface returned 0.
bool NXSession::_getLQObjectForConfig(ISInfoObject** out, zq_utf8string& err) {
  *out = nullptr;
  ConfigObject& config = Config();
  CISemaphore lock45(session_core::kConfigObjectLock);
  lock45.read_lock();
  if (!config.loaded) {
    lock45.unlock();
    lock45.write_lock();
    if (!config.loaded) {
      CComPtr<ISInfoStore> store = SupervisorInfoStore();
      if (store == nullptr) {
        return HandleError("get info store failed in _getLQObjectForConfig due to session null pointer", err);
      }
      CComPtr<ISInfoObject> item;
      const session_query::Lookup lookup = session_query::FirstObject(
          store, kConfigObjectQuery,
          {"query LQ object failed in _getLQObjectForConfig", "get LQ count failed in _getLQObjectForConfig",
           "get application level object item failed in _getLQObjectForConfig"},
          item, err);
      // Both a missing object and a failed query return false with loaded still false, so the next
      // call tries the query again.
      if (lookup == session_query::Lookup::NotFound) LogError("Error: Can not find Korvel Object");
      if (lookup != session_query::Lookup::Found) return false;
      config.object = item;
      config.loaded = true;
    }
  }
  // Taken while the lock is held, so a reset never invalidates the caller's reference.
  return config.object->QueryInterface(ISInfoObject::iid, reinterpret_cast<void**>(out)) == 0;
}

// Reads the property as a string from the cached configuration object and converts it to UTF-8.
bool NXSession::GetApplicationLevelProperty(CComBSTR& name, zq_utf8string& value, zq_utf8string& err) {
  CComPtr<ISInfoObject> config;
  if (!_getLQObjectForConfig(&config, err)) return false;
  CComBSTR text;
  if (!_getStringProperty(config, name, &text, err)) return false;
  value = WideToUtf8(text);
  return true;
}

// The stored text is decrypted, so `value` receives the clear text.
bool NXSession::GetApplicationLevelEncryptProperty(CComBSTR& name, zq_utf8string& value, zq_utf8string& err) {
  CComPtr<ISInfoObject> config;
  if (!_getLQObjectForConfig(&config, err)) return false;
  CComBSTR stored;
  if (!_getStringProperty(config, name, &stored, err)) return false;
  return _getScramblerDecryptedValue(stored, &value, &err);
}

// `err` may be null, in which case the error goes to a scratch string. The wide clear text is
// wiped once it has been converted into `value`.
bool NXSession::_getScramblerDecryptedValue(const CComBSTR& stored, zq_utf8string* value, zq_utf8string* err) {
  const QUASTEL_NS::SWCharString cipher(stored.m_str, stored.Length());
  QUASTEL_NS::SWCharString clear;
  if (!QUASTEL_NS::SScrambler::DecryptPasswordDB(cipher, clear)) {
    zq_utf8string scratch;
    return HandleError("decrypting password failed in _getScramblerDecryptedValue", err != nullptr ? *err : scratch);
  }
  *value = SWCharToUtf8(clear);
  session_core::WipeWide(clear);
  return true;
}

// Changes only the cached object; nothing is saved until CommitApplicationPropertyChanges.
bool NXSession::SetApplicationLevelProperty(CComBSTR& name, zq_utf8string& value, zq_utf8string& err) {
  CComPtr<ISInfoObject> config;
  if (!_getLQObjectForConfig(&config, err)) return false;
  CComBSTR text;
  text.Attach(Utf8ToBstr(value));
  if (text == nullptr) AtlThrow(E_OUTOFMEMORY);
  if (FAILED(config->SetPropertyValue(name, CComVariant(text)))) {
    return HandleError("put application level property failed in SetApplicationLevelProperty", err);
  }
  return true;
}

// Adds the property with the encrypted flag instead of setting its value, so the platform stores
// it encrypted; it is saved only at commit.
bool NXSession::SetApplicationLevelEncryptProperty(CComBSTR& name, zq_utf8string& value, zq_utf8string& err) {
  CComPtr<ISInfoObject> config;
  if (!_getLQObjectForConfig(&config, err)) return false;
  CComPtr<ISProperties> bag;
  if (FAILED(config->get_Properties(&bag))) {
    return HandleError("put application level properties failed in SetApplicationLevelEncruptProperty", err);
  }
  CComBSTR text;
  text.Attach(Utf8ToBstr(value));
  if (text == nullptr) AtlThrow(E_OUTOFMEMORY);
  CComVariant clear(text);
  CComPtr<ISProperty> added;
  const HRESULT hr = bag->Add(name, clear, kEncryptedPropertyFlag, &added);
  // The clear text does not outlive the call.
  session_core::WipeBstr(text);
  // The variant holds its own copy of the clear text, which is wiped as well.
  session_core::WipeBstr(clear.bstrVal);
  if (FAILED(hr)) {
    return HandleError("put application level property failed in SetApplicationLevelEncruptProperty", err);
  }
  return true;
}

// Saves the pending property changes by committing the collection that holds the configuration
// object.
bool NXSession::CommitApplicationPropertyChanges(zq_utf8string& err) {
  CComPtr<ISInfoObject> config;
  if (!_getLQObjectForConfig(&config, err)) return false;
  CComPtr<ISInfoStore> store = SupervisorInfoStore();
  if (store == nullptr) {
    return HandleError("get info store failed in CommitApplicationPropertyCahnges due to session null pointer", err);
  }
  CComPtr<ISInfoObjects> parent;
  if (FAILED(config->get_ParentInfoObjects(&parent))) {
    return HandleError("get parent info objects  failed in CommitApplicationPropertyCahnges", err);
  }
  if (FAILED(store->Commit(parent))) {
    return HandleError("commit changes   failed in CommitApplicationPropertyCahnges", err);
  }
  return true;
}

// Stops at the first failure and commits only after all three values are set; a failure after the
// first set leaves the earlier values on the cached object, uncommitted. The error text is
// dropped.
bool NXSession::SetWQScheduleParameter(zq_utf8string& workingDir, zq_utf8string& userName,
                                       zq_utf8string& password) {
  zq_utf8string err;
  CComBSTR workingDirName("SI_SCHEDULE_WORKING_DIR");
  CComBSTR userNameName("SI_SCHEDULE_USER_NAME");
  CComBSTR passwordName("SI_SCHEDULE_USER_PASSWORD");
  return SetApplicationLevelProperty(workingDirName, workingDir, err) &&
         SetApplicationLevelProperty(userNameName, userName, err) &&
         SetApplicationLevelEncryptProperty(passwordName, password, err) && CommitApplicationPropertyChanges(err);
}
