// The 32-bit line's session members: the product and preferred viewing
// locales, each cached in a member of its own, and the rights that decide
// whose scheduled jobs a user may see.
#ifdef TESSARAN_LINE32

#include <string>

#include "session/session_process.h"
#include "tessaran/nxsession.h"

namespace {

constexpr char kDefaultLocale[] = "en_US";
constexpr char kProgramKind[] = "LumoraEnterprise.Program";
// The view right on a program object and its owner form.
constexpr LONG kViewJobsRight = 65;
constexpr LONG kViewOwnJobsRight = 0x20000041;
constexpr LONG kRightsMode = 31;

CComBSTR RightsName(int64_t id) { return CComBSTR(("#" + std::to_string(id)).c_str()); }

}  // namespace

const zq_utf8string NXSession::_getLocaleByMode(LocaleMode mode) const {
  if (m_session == nullptr) return kDefaultLocale;
  CComPtr<ISUserInfo> info;
  if (FAILED(m_session->get_UserInfo(&info)) || info == nullptr) {
    HandleError("get user information from enterprise session failed in getLocale()");
    return kDefaultLocale;
  }
  NxLocale locale = 0;
  HRESULT hr = S_OK;
  switch (mode) {
    case PRODUCT_LOCALE:
      hr = info->get_ProductLocale(&locale);
      break;
    case PREFERRED_VIEWING_LOCALE:
      hr = info->get_PreferredViewingLocale(&locale);
      break;
    default:
      return kDefaultLocale;
  }
  if (FAILED(hr)) {
    HandleError("get locale from enterprise session failed in getLocale()");
    return kDefaultLocale;
  }
  // The conversion only reads the session (its own locale as the fallback).
  return const_cast<NXSession*>(this)->_convertNXLocaleToString(locale);
}

const char* NXSession::getProductLocale() {
  zq_utf8string scratch;
  if (!_checkSessionValid(scratch)) m_productLocale = kDefaultLocale;
  if (m_productLocale.empty()) m_productLocale = _getLocaleByMode(PRODUCT_LOCALE);
  return m_productLocale.c_str();
}

const char* NXSession::getPreferredViewingLocale() {
  zq_utf8string scratch;
  if (!_checkSessionValid(scratch)) m_viewingLocale = kDefaultLocale;
  if (m_viewingLocale.empty()) m_viewingLocale = _getLocaleByMode(PREFERRED_VIEWING_LOCALE);
  return m_viewingLocale.c_str();
}

bool NXSession::IsAuthToViewJobs(int32_t& objectId, int mode) {
  try {
    const CComBSTR principal = RightsName(GetUserId());
    CComPtr<ISEnterpriseSession> session;
    if (!GetEnterpriseSession(&session)) return false;
    CComPtr<ISRightsAdmin> rights;
    if (FAILED(session->get_RightsAdmin(&rights)) || rights == nullptr) return false;
    const CComBSTR object = RightsName(objectId);
    LONG granted = 2;
    LONG right = 0;
    if (mode == 1) {
      right = kViewJobsRight;
    } else if (mode == 2) {
      right = kViewOwnJobsRight;
    } else {
      return false;
    }
    if (FAILED(rights->QueryRight(right, principal, object, CComBSTR(kProgramKind), kRightsMode, &granted))) {
      return false;
    }
    return granted == 1;
  } catch (...) {
    PXLogInformation(session_core::kLogLevel, "NXSession::IsAuthToViewJobs",
                     "There is some problem for  getting permission from cmc");
    return false;
  }
}

#endif  // TESSARAN_LINE32
