// Session state: a list of ci_AuthObjIds records that the host reads and
// extends while a cached logon lives. It is stored in the property bag
// "lq_auth_obj_ids" of the session's temporary folder object:
//
//   lq_auth_obj_ids            bag
//     SI_TOTAL                 N (only when N >= 1, written after the records)
//     "1" .. "N"               bag per record, in list order
//       sourceId               long
//       bSourceAuth            boolean (true written as -1)
//       objectIds              bag, only when the record has ids
//         SI_TOTAL             M
//         "1" .. "M"           long
#include "session/session_state.h"

#include <atomic>
#include <optional>
#include <string>
#include <system_error>

#include "ci/records.h"
#include "rendohelper/property_names.h"
#include "session/held_lock.h"
#include "session/session_process.h"
#include "session/store_query.h"
#include "tessaran/nxsession.h"

using session_core::LogError;
using session_core::LogInformation;

namespace {

constexpr OLECHAR kStateBag[] = u"lq_auth_obj_ids";
constexpr OLECHAR kSourceId[] = u"sourceId";
constexpr OLECHAR kSourceAuth[] = u"bSourceAuth";
constexpr OLECHAR kObjectIds[] = u"objectIds";
// Flag of ISProperties::Add that makes the property a nested bag.
constexpr LONG kNestedBagFlag = 0x8000000;

std::atomic<bool> g_requireSessionStateInfo{true};

// Item names are the decimal numbers from 1, without leading zeros.
std::u16string ItemName(uint32_t number) {
  const std::string digits = std::to_string(number);
  return std::u16string(digits.begin(), digits.end());
}

// A count read from the repository, checked against what its bag can hold (a
// count and that many items): anything else would size the list on trust.
bool CountFits(ISProperties* bag, int32_t count, zq_utf8string& err) {
  LONG properties = 0;
  if (count >= 0 && SUCCEEDED(bag->get_Count(&properties)) && count < properties) return true;
  err = "the stored session state has an invalid SI_TOTAL property";
  LogError("the stored session state has an invalid SI_TOTAL property in _getAuthObjIds");
  return false;
}

// The context texts of ReadBagValue's steps.
struct BagValueSteps {
  const char* property;  // the property of that name
  const char* value;     // its value
  const char* type;      // the value's conversion
};

// value := the property `name` of `bag` converted to `type`. False after a
// failed step, reported through NXSession::HandleError with that step's text.
bool ReadBagValue(ISProperties* bag, const OLECHAR* name, VARTYPE type, const BagValueSteps& steps,
                  CComVariant& value, zq_utf8string& err) {
  CComPtr<ISProperty> property;
  if (FAILED(bag->get_Item(CComVariant(name), &property)) || property == nullptr) {
    return NXSession::HandleError(steps.property, err);
  }
  if (FAILED(property->get_Value(&value))) return NXSession::HandleError(steps.value, err);
  if (FAILED(value.ChangeType(type))) return NXSession::HandleError(steps.type, err);
  return true;
}

// Takes `view` into `held` for the member's scope. A refused lock (the calling
// thread already holds the write view it had from getSessionStateLock, say)
// fails the member like its other failures, through err and the log: the host
// expects false from these members, not an exception.
bool HoldStateLock(ITSyncObject* view, std::optional<ScopedSyncLock>& held, const char* member,
                   zq_utf8string& err) {
  const std::error_code refused = HoldLock(view, held);
  if (!refused) return true;
  const std::string reason = refused.message();
  err = "The session state lock was refused: " + reason;
  LogError(zq_utf8string("the session state lock was refused in ") + member + ": " + reason);
  return false;
}

}  // namespace

void NXSession::RequireSessionStateInfo(bool require) { g_requireSessionStateInfo.store(require); }

// ---- The holder ----------------------------------------------------------------

NXSessionStateInfo* NXSession::_getSessionStateInfo() {
  if (m_stateInfo == nullptr) {
    const bool folderRequired = g_requireSessionStateInfo.load();
    m_stateInfo = new NXSessionStateInfo(folderRequired);
    if (folderRequired) {
      CComPtr<ISInfoObject> folder;
      zq_utf8string err;
      if (!_getSessionTempFolderPropertyBag(&folder, err)) {
        m_stateInfo->release();
        m_stateInfo = nullptr;
        return nullptr;
      }
      m_stateInfo->setFolder(folder);
    }
  }
  m_stateInfo->addRef();
  return m_stateInfo;
}

NXSessionStateInfo* NXSession::_stateHolderOrLog(const char* member) {
  if (m_stateInfo != nullptr) return m_stateInfo;
  session_core::ReportAssertion(__LINE__);
  LogError(zq_utf8string("SessionStateInfo is null in ") + member);
  return nullptr;
}

// The holder's folder object. A holder made without one fails every state
// member without asking the repository; one whose object was dropped after a
// failed write loads it again.
bool NXSession::_stateFolder(NXSessionStateInfo* holder, CComPtr<ISInfoObject>& folder, const char* member,
                             zq_utf8string& err) {
  folder = holder->folder();
  if (folder != nullptr) return true;
  if (!holder->folderRequired) {
    err = "Session state is not kept for this session.";
    LogError(zq_utf8string("Session folder object is null in ") + member);
    return false;
  }
  if (!_getSessionTempFolderPropertyBag(&folder, err)) return false;
  holder->setFolder(folder);
  return true;
}

// After a failed write the shared folder object holds edits that were never
// committed; a later write would commit them and lose the stored records. The
// object is loaded afresh from the repository instead (or dropped, to be
// loaded by the next state member, when that fails too).
void NXSession::_discardUncommittedState(NXSessionStateInfo* holder) {
  CComPtr<ISInfoObject> fresh;
  zq_utf8string scratch;
  if (!_getSessionTempFolderPropertyBag(&fresh, scratch)) fresh = nullptr;
  holder->setFolder(fresh);
}

bool NXSession::_getSessionTempFolderPropertyBag(ISInfoObject** out, zq_utf8string& err) {
  *out = nullptr;
  if (!_checkInfoStore(err)) return false;
  LONG folderId = 0;
  if (FAILED(m_infoStore->get_TemporaryFolderID(&folderId))) {
    return HandleError("get Session folder ID failed in _getSessionTempFolderObject", err);
  }
  const std::string query =
      "Select lq_auth_obj_ids from ci_infoobjects where si_id = " + std::to_string(folderId);
  CComPtr<ISInfoObject> folder;
  const session_query::Lookup lookup =
      session_query::FirstObject(m_infoStore, query.c_str(),
                                 {"get Session folder object failed in _getSessionTempFolderObject",
                                  "get Session folder objects count failed in _getSessionTempFolderObject",
                                  "get Session folder object failed in _getSessionTempFolderObject"},
                                 folder, err);
  if (lookup == session_query::Lookup::NotFound)
    LogError("can not get session temp file folder in GetSessionState");
  if (lookup != session_query::Lookup::Found) return false;
  *out = folder.Detach();
  return true;
}

bool NXSession::_getSessionStateObject(ISInfoObject** out) {
  *out = nullptr;
  NXSessionStateInfo* holder = _stateHolderOrLog("_getSessionStateObject");
  if (holder == nullptr) return false;
  *out = holder->folder().Detach();
  return true;
}

ITSyncObject* NXSession::getSessionStateLock() {
  NXSessionStateInfo* holder = _stateHolderOrLog("getSessionStateLock");
  return holder != nullptr ? holder->stateLock.getWriteLock() : nullptr;
}

// ---- Reading ---------------------------------------------------------------------

bool NXSession::GetSessionState(OBVarSeq<ci_AuthObjIds>& state, zq_utf8string& err) {
  if (!_checkSessionValid(err)) return false;
  NXSessionStateInfo* holder = _stateHolderOrLog("GetSessionState");
  if (holder == nullptr) return false;
  std::optional<ScopedSyncLock> reading;
  if (!HoldStateLock(holder->stateLock.getReadLock(), reading, "GetSessionState", err)) return false;
  return _getSessionState(state, err);
}

bool NXSession::GetSessionStateWithoutLock(OBVarSeq<ci_AuthObjIds>& state, zq_utf8string& err) {
  if (!_checkSessionValid(err)) return false;
  if (_stateHolderOrLog("GetSessionStateWithoutLock") == nullptr) return false;
  return _getSessionState(state, err);
}

bool NXSession::_getSessionState(OBVarSeq<ci_AuthObjIds>& state, zq_utf8string& err) {
  CComPtr<ISInfoObject> folder;
  if (!_stateFolder(m_stateInfo, folder, "GetSessionState", err)) return false;
  CComPtr<ISProperties> bag;
  if (FAILED(folder->get_Properties(&bag)) || bag == nullptr) {
    return HandleError("get Session folder properties failed in GetSessionState", err);
  }
  return _getAuthObjIds(bag, state, err);
}

bool NXSession::_getAuthObjIds(ISProperties* bag, OBVarSeq<ci_AuthObjIds>& state, zq_utf8string& err) {
  // No stored state reads as an empty one.
  CComPtr<ISProperties> records;
  if (!_getBagProperty(kStateBag, bag, &records, err)) return true;
  int32_t total = 0;
  if (!_getTotalPropertyCount(records, total, err)) return true;
  if (!CountFits(records, total, err)) return false;
  state.length(static_cast<CORBA_ULong>(total));
  for (int32_t i = 1; i <= total; ++i) {
    ci_AuthObjIds& record = state[static_cast<CORBA_ULong>(i - 1)];
    CComPtr<ISProperties> item;
    if (!_getBagProperty(ItemName(i).c_str(), records, &item, err)) return false;
    int32_t sourceId = 0;
    bool sourceAuth = false;
    if (!_getLongVariable(kSourceId, item, sourceId, err)) return false;
    if (!_getBooleanVariable(kSourceAuth, item, sourceAuth, err)) return false;
    record.sourceId = sourceId;
    record.bSourceAuth = sourceAuth;
    record.objectIds.length(0);
    CComPtr<ISProperties> ids;
    int32_t count = 0;
    zq_utf8string scratch;
    // A record without an id bag, or whose bag has no count, has no ids.
    if (!_getBagProperty(kObjectIds, item, &ids, scratch) || !_getTotalPropertyCount(ids, count, scratch)) continue;
    if (!CountFits(ids, count, err)) return false;
    record.objectIds.length(static_cast<CORBA_ULong>(count));
    for (int32_t j = 1; j <= count; ++j) {
      int32_t id = 0;
      if (!_getLongVariable(ItemName(j).c_str(), ids, id, err)) return false;
      record.objectIds[static_cast<CORBA_ULong>(j - 1)] = id;
    }
  }
  return true;
}

// ---- Writing ---------------------------------------------------------------------

bool NXSession::SetSessionState(const OBVarSeq<ci_AuthObjIds>& add, zq_utf8string& err) {
  if (!_checkSessionValid(err)) return false;
  NXSessionStateInfo* holder = _stateHolderOrLog("SetSessionState");
  if (holder == nullptr) return false;
  std::optional<ScopedSyncLock> writing;
  if (!HoldStateLock(holder->stateLock.getWriteLock(), writing, "SetSessionState", err)) return false;
  return SetSessionStateWithoutLock(add, err);
}

bool NXSession::SetSessionStateWithoutLock(const OBVarSeq<ci_AuthObjIds>& add, zq_utf8string& err) {
  if (!_checkSessionValid(err)) return false;
  if (_stateHolderOrLog("SetSessionStateWithoutLock") == nullptr) return false;
  OBVarSeq<ci_AuthObjIds> merged;
  if (!GetSessionStateWithoutLock(merged, err)) return false;
  // Stored records are never replaced: only new sourceIds are appended.
  const CORBA_ULong stored = merged.length();
  for (CORBA_ULong k = 0; k < add.length(); ++k) {
    bool known = false;
    for (CORBA_ULong i = 0; i < stored && !known; ++i) known = merged[i].sourceId == add[k].sourceId;
    if (known) continue;
    const CORBA_ULong next = merged.length();
    merged.length(next + 1);
    merged[next] = add[k];
  }
  return _setSessionState(merged, err);
}

bool NXSession::_setSessionState(OBVarSeq<ci_AuthObjIds>& state, zq_utf8string& err) {
  CComPtr<ISInfoObject> folder;
  if (!_stateFolder(m_stateInfo, folder, "SetSessionState", err)) return false;
  CComPtr<ISProperties> bag;
  if (FAILED(folder->get_Properties(&bag)) || bag == nullptr) {
    return HandleError("get Session folder properties failed in SetSessionState", err);
  }
  bool stored = _setAuthObjIds(bag, state, err);
  if (stored) {
    CComPtr<ISInfoObjects> parent;
    if (FAILED(folder->get_ParentInfoObjects(&parent)) || parent == nullptr) {
      stored = HandleError("get parent info objects failed in SetSessionState", err);
    } else if (!_checkInfoStore(err)) {
      stored = false;
    } else if (FAILED(m_infoStore->Commit(parent))) {
      stored = HandleError("Commit to info store failed in SetSessionState", err);
    }
  }
  if (!stored) _discardUncommittedState(m_stateInfo);
  return stored;
}

bool NXSession::_setAuthObjIds(ISProperties* bag, const OBVarSeq<ci_AuthObjIds>& state, zq_utf8string& err) {
  CComPtr<ISProperties> records;
  if (!_createBagProperty(kStateBag, bag, &records, err)) return false;
  for (CORBA_ULong i = 0; i < state.length(); ++i) {
    const ci_AuthObjIds& record = state[i];
    CComPtr<ISProperties> item;
    if (!_createBagProperty(ItemName(i + 1).c_str(), records, &item, err)) return false;
    if (!_setLongVariable(kSourceId, item, record.sourceId, err)) return false;
    if (!_setBooleanVariable(kSourceAuth, item, record.bSourceAuth, err)) return false;
    const CORBA_ULong count = record.objectIds.length();
    if (count == 0) continue;
    CComPtr<ISProperties> ids;
    if (!_createBagProperty(kObjectIds, item, &ids, err)) return false;
    if (!_setTotalPropertyCount(ids, static_cast<int32_t>(count), err)) return false;
    for (CORBA_ULong j = 0; j < count; ++j) {
      if (!_setLongVariable(ItemName(j + 1).c_str(), ids, record.objectIds[j], err)) return false;
    }
  }
  if (state.length() >= 1 && !_setTotalPropertyCount(records, static_cast<int32_t>(state.length()), err)) {
    return false;
  }
  return true;
}

// ---- Property-bag helpers ------------------------------------------------------------

bool NXSession::_getBooleanVariable(const OLECHAR* name, ISProperties* bag, bool& out, zq_utf8string& err) {
  CComVariant value;
  if (!ReadBagValue(
          bag, name, VT_BOOL,
          {"can not get property in _getBooleanVariable", "can not get property value in _getBooleanVariable",
           "can not change property type to VT_BOOL in _getBooleanVariable"},
          value, err)) {
    return false;
  }
  out = value.boolVal != 0;
  return true;
}

bool NXSession::_getLongVariable(const OLECHAR* name, ISProperties* bag, int32_t& out, zq_utf8string& err) {
  CComVariant value;
  if (!ReadBagValue(
          bag, name, VT_I4,
          {"can not get property in _getLongVariable", "can not get property value in _getLongVariable",
           "can not change property type to VT_I4 in _getLongVariable"},
          value, err)) {
    return false;
  }
  out = value.lVal;
  return true;
}

bool NXSession::_getTotalPropertyCount(ISProperties* bag, int32_t& out, zq_utf8string& err) {
  CComVariant value;
  if (!ReadBagValue(bag, WP_SI_TOTAL_W, VT_I4,
                    {"can not get SI_TOTAL property in _getTotalPropertyCount",
                     "can not get property value in _getTotalPropertyCount",
                     "can not change property type to VT_I4 in _getTotalPropertyCount"},
                    value, err)) {
    return false;
  }
  out = value.lVal;
  return true;
}

bool NXSession::_getBagProperty(const OLECHAR* name, ISProperties* bag, ISProperties** out, zq_utf8string& err) {
  *out = nullptr;
  CComPtr<ISProperty> property;
  if (FAILED(bag->get_Item(CComVariant(name), &property)) || property == nullptr) {
    // A missing bag is an ordinary answer ("nothing stored"): its error
    // object is taken so that it cannot stand for a later failure.
    GetCOMError();
    LogInformation("can not get property in _getBagProperty");
    return false;
  }
  CComVariant value;
  if (FAILED(property->get_Value(&value))) return HandleError("can not get property value in _getBagProperty", err);
  if (FAILED(value.ChangeType(VT_DISPATCH))) {
    return HandleError("can not change property type to Dispatch in _getBagProperty", err);
  }
  if (value.pdispVal == nullptr ||
      FAILED(value.pdispVal->QueryInterface(ISProperties::iid, reinterpret_cast<void**>(out))) || *out == nullptr) {
    LogError("the property is not a property bag in _getBagProperty");
    return false;
  }
  return true;
}

bool NXSession::_createBagProperty(const OLECHAR* name, ISProperties* bag, ISProperties** out,
                                   zq_utf8string& /*err*/) {
  *out = nullptr;
  bag->Remove(CComVariant(name));
  CComPtr<ISProperty> property;
  if (FAILED(bag->Add(CComBSTR(name), CComVariant(u""), kNestedBagFlag, &property)) || property == nullptr) {
    LogError("Add property bag failed _createBagVariable");
    return false;
  }
  if (FAILED(property->get_Properties(out)) || *out == nullptr) {
    LogError("get properties from the new bag failed _createBagVariable");
    return false;
  }
  return true;
}

bool NXSession::_setTotalPropertyCount(ISProperties* bag, int32_t count, zq_utf8string& err) {
  CComPtr<ISProperty> property;
  if (FAILED(bag->Add(CComBSTR(WP_SI_TOTAL_W), CComVariant(count), 0, &property))) {
    return HandleError("set SI_TOTAL property failed in _setTotalPropertyCount", err);
  }
  return true;
}

bool NXSession::_setLongVariable(const OLECHAR* name, ISProperties* bag, int32_t value, zq_utf8string& err) {
  CComPtr<ISProperty> property;
  if (FAILED(bag->Add(CComBSTR(name), CComVariant(value), 0, &property))) {
    return HandleError("set LONG property failed in _setLongVariable", err);
  }
  return true;
}

bool NXSession::_setBooleanVariable(const OLECHAR* name, ISProperties* bag, bool value, zq_utf8string& err) {
  CComPtr<ISProperty> property;
  if (FAILED(bag->Add(CComBSTR(name), CComVariant(value), 0, &property))) {
    return HandleError("set boolean property failed in _setBooleanVariable", err);
  }
  return true;
}
