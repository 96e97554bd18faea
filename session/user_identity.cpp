// Who the session's user is and how the user wants text and times shown: id,
// name, locale, encoding and offset from GMT, each read once per session.
#include <algorithm>
#include <iterator>

#include "session/session_process.h"
#include "session/text_conversion.h"
#include "talvoc/zq_calendar_time.h"
#include "tessaran/nxsession.h"

using session_core::LogInformation;

namespace {

constexpr char kDefaultLocale[] = "en_US";
// The value meaning no locale was read: the reads below start from it, and
// _convertNXLocaleToString passes it on to the session's own locale.
constexpr NxLocale kNoLocale = 1024;
// Likewise for time zones: 0 sends _convertNXTimeZone on to the session's zone.
constexpr NxTimeZone kNoTimeZone = 0;
// 60 minutes times 60 seconds times 1000 milliseconds.
constexpr int32_t kMillisecondsPerHour = 3600000;

struct LocaleRow {
  NxLocale lcid;
  const char* text;
};

// Locale ids to locale texts, ordered by id. Ids not listed (1033 among them)
// are "en_US".
constexpr LocaleRow kLocales[] = {
    {1028, "zh_TW"},
#ifdef TESSARAN_LINE32
    {1029, "cs_CZ"},
#endif
    {1030, "da_DA"},
    {1031, "de_DE"},  {1034, "es_ES"},  {1035, "fi_FI"},  {1036, "fr_FR"},
#ifdef TESSARAN_LINE32
    {1038, "hu_HU"},
#endif
    {1040, "it_IT"},  {1041, "ja_JP"},  {1042, "ko_KR"},  {1043, "nl_NL"},  {1044, "nb_NO"},  {1045, "pl_PL"},
    {1046, "pt_BR"},  {1049, "ru_RU"},  {1053, "sv_SE"},  {1054, "th_TH"},  {2052, "zh_CN"},  {2055, "de_CH"},
    {2057, "en_GB"},  {2058, "es_MX"},  {2060, "fr_BE"},  {2064, "it_CH"},  {2067, "nl_BE"},  {2068, "nn_NO"},
    {2070, "pt_PT"},  {2077, "sv_FI"},  {3076, "zh_HK"},  {3079, "de_AT"},  {3081, "en_AU"},  {3082, "es_ES"},
    {3084, "fr_CA"},  {4100, "zh_SG"},  {4103, "de_LU"},  {4105, "en_CA"},  {4106, "es_GT"},  {4108, "fr_CH"},
    {5124, "zh_MO"},  {5127, "de_LU"},  {5129, "en_NZ"},  {5130, "es_CR"},  {6153, "en_JE"},  {6154, "es_PA"},
    {6156, "fr_MC"},  {7177, "en_ZA"},  {7178, "es_DO"},  {8201, "en_JM"},  {8202, "es_VE"},  {9225, "en"},
    {9226, "es_CO"},  {10249, "en_BZ"}, {10250, "es_PE"}, {11273, "en_TT"}, {11274, "es_AR"}, {12297, "en_ZW"},
    {12298, "es_EC"}, {13321, "en_PH"}, {13322, "es_CL"}, {14346, "es_UY"}, {15370, "es_PY"}, {16394, "es_BO"},
    {17418, "es_SV"}, {18442, "es_HN"}, {19466, "es_NI"}, {20490, "es_PR"},
};

struct TimeZoneRow {
  NxTimeZone code;
  double hours;
};

// Time-zone codes to hours from GMT, ordered by code. 46048 is 5.45 hours as
// the platform reports it. Codes not listed are 0.
constexpr TimeZoneRow kTimeZones[] = {
    {46004, 1},    {46006, 1},    {46008, 1},  {46010, 1},  {46012, 1},    {46014, 2},    {46016, 2},
    {46018, 2},    {46020, 2},    {46022, 2},  {46024, 2},  {46026, 3},    {46028, 3},    {46030, 3},
    {46032, 3},    {46034, 3.5},  {46036, 3},  {46038, 4},  {46040, 4.5},  {46042, 5},    {46044, 5},
    {46046, 5.5},  {46048, 5.45}, {46050, 6},  {46052, 6},  {46054, 6},    {46056, 6.5},  {46058, 7},
    {46060, 7},    {46062, 8},    {46064, 8},  {46066, 8},  {46068, 8},    {46070, 8},    {46072, 9},
    {46074, 9},    {46076, 9},    {46078, 9.5}, {46080, 9.5}, {46082, 10}, {46084, 10},   {46086, 10},
    {46088, 10},   {46090, 10},   {46092, 11}, {46094, 12}, {46096, 12},   {46098, 13},   {46100, -1},
    {46102, -1},   {46104, -2},   {46106, -3}, {46108, -3}, {46110, -3},   {46112, -3.5}, {46114, -4},
    {46116, -4},   {46118, -4},   {46120, -5}, {46122, -5}, {46124, -5},   {46126, -6},   {46128, -6},
    {46130, -6},   {46132, -6},   {46134, -7}, {46136, -7}, {46138, -8},   {46140, -9},   {46142, -11},
    {46144, -12},  {46146, -13},
};

// Binary search over kLocales, which therefore must stay ordered by id; null when the id is
// absent. 1036 gives "fr_FR", while 1033 lands on the 1034 row, does not match and gives null.
// Without TESSARAN_LINE32, 1029 and 1038 are absent too.
const char* LocaleText(NxLocale lcid) {
  const LocaleRow* end = std::end(kLocales);
  const LocaleRow* row =
      std::lower_bound(std::begin(kLocales), end, lcid, [](const LocaleRow& r, NxLocale k) { return r.lcid < k; });
  return row != end && row->lcid == lcid ? row->text : nullptr;
}

// The same search over kTimeZones: 46046 gives the 5.5 row; 46047 lands on the 46048 row, does not
// match and gives null.
const TimeZoneRow* TimeZoneOf(NxTimeZone code) {
  const TimeZoneRow* end = std::end(kTimeZones);
  const TimeZoneRow* row = std::lower_bound(std::begin(kTimeZones), end, code,
                                            [](const TimeZoneRow& r, NxTimeZone k) { return r.code < k; });
  return row != end && row->code == code ? row : nullptr;
}

}  // namespace

// Only S_OK counts as success, so another success code such as S_FALSE is reported as a failure;
// id is left unchanged unless the read succeeds.
bool NXSession::_getUserID(int32_t& id, zq_utf8string& err) {
  if (!_checkSessionValid(err)) return false;
  CComPtr<ISUserInfo> info;
  if (m_session->get_UserInfo(&info) != S_OK || info == nullptr) {
    return HandleError("get user info from enterprise session failed in _getUserID", err);
  }
  LONG value = 0;
  if (info->get_UserID(&value) != S_OK) return HandleError("get user ID faield in _getUserID", err);
  id = value;
  return true;
}

// -1 for an invalid session or any failed step; the error text is dropped.
int32_t NXSession::GetUserId() {
  if (!IsValid()) return -1;
  int32_t id = -1;
  zq_utf8string scratch;
  return _getUserID(id, scratch) ? id : -1;
}

// Clears err before anything else, so a success leaves it empty.
bool NXSession::_getUserName(CComBSTR& name, zq_utf8string& err) {
  err = "";
  if (!_checkSessionValid(err)) return false;
  CComPtr<ISUserInfo> info;
  if (m_session->get_UserInfo(&info) != S_OK || info == nullptr) {
    return HandleError("get user info from enterprise session failed in _getUserName", err);
  }
  if (info->get_UserName(&name) != S_OK) return HandleError("get user name faield in _getUserName", err);
  return true;
}

// Reads the name once and keeps it in m_userName; an empty name is taken as not yet read, so a
// user whose name is empty is asked for on every call.
bool NXSession::GetUserNameW(zq_utf8string& name, zq_utf8string& err) {
  if (!_checkSessionValid(err)) return false;
  if (m_userName.empty()) {
    CComBSTR read;
    if (!_getUserName(read, err)) return false;
    m_userName = WideToUtf8(read);
  }
  name = m_userName;
  return true;
}

// Returns the cached name's bytes, empty when the read failed; errors are dropped. The pointer
// belongs to m_userName.
const unsigned char* NXSession::GetUserNameW() {
  if (m_userName.empty()) {
    zq_utf8string name;
    zq_utf8string err;
    GetUserNameW(name, err);
  }
  return m_userName.utf8();
}

// Cached in m_locale: once a read or a fallback has set it, later calls return it without asking.
// An invalid session gives "en_US" and sets the cache too.
const char* NXSession::GetLocale() {
  zq_utf8string scratch;
  if (!_checkSessionValid(scratch)) m_locale = kDefaultLocale;
  if (m_locale.empty()) {
    CComPtr<ISUserInfo> info;
    NxLocale locale = kNoLocale;
    if (FAILED(m_session->get_UserInfo(&info)) || info == nullptr) {
      m_locale = kDefaultLocale;
      HandleError("get user information from enterprise session failed in GetLocale");
    } else if (FAILED(info->get_PreferredViewingLocale(&locale))) {
      m_locale = kDefaultLocale;
#ifdef TESSARAN_LINE32
      HandleError("get locale from enterprise session failed in GetLocale");
#else
      LogInformation("get locale from enterprise session failed in GetLocale");
#endif
    } else {
      // A locale of 1024 here gives the session's own locale.
      m_locale = _convertNXLocaleToString(locale);
    }
  }
  return m_locale.c_str();
}

// The enterprise session's own locale, apart from the user's preference. A missing session or a
// failed read leaves 1024 and gives "en_US"; only a value other than 1024 is passed to
// _convertNXLocaleToString, so the two never call each other in a loop.
const char* NXSession::GetNXSessionLocale() {
  NxLocale locale = kNoLocale;
  if (m_session != nullptr) m_session->get_Locale(&locale);
  return locale == kNoLocale ? kDefaultLocale : _convertNXLocaleToString(locale);
}

const char* NXSession::_convertNXLocaleToString(NxLocale locale) {
  if (locale == kNoLocale) return GetNXSessionLocale();
  const char* text = LocaleText(locale);
  return text != nullptr ? text : kDefaultLocale;
}

// Chosen by the first two characters of the locale: "ja_JP" gives Shift-JISMS, "zh_SG" gives
// GB2312, "zh_HK" gives Big5, and "fr_FR" or "en" gives ISO-8859-15.
const char* NXSession::GetEncoding() {
  const zq_utf8string locale = GetLocale();
  const zq_utf8string language = locale.substr(0, 2);
  if (language == "ja") return "Shift-JISMS";
  if (language == "ko") return "EUC-KR";
  if (language == "zh") {
    const zq_utf8string region = locale.substr(0, 5);
    return region == "zh_CN" || region == "zh_SG" ? "GB2312" : "Big5";
  }
  return "ISO-8859-15";
}

// m_gmtOffset equal to m_iMAXOFFSET means not yet read; a failed read caches 0, so it is not
// retried. An invalid session returns 0 without touching the cache.
double NXSession::GetGMTOffset() {
  zq_utf8string scratch;
  if (!_checkSessionValid(scratch)) return 0;
  if (m_gmtOffset == m_iMAXOFFSET) {
    CComPtr<ISUserInfo> info;
    NxTimeZone zone = kNoTimeZone;
    if (FAILED(m_session->get_UserInfo(&info)) || info == nullptr) {
      m_gmtOffset = 0;
      HandleError("get user information from enterprise session failed in GetGMTOffSet");
    } else if (FAILED(info->get_TimeZone(&zone))) {
      m_gmtOffset = 0;
      HandleError("get time zone from enterprise session failed in GetGMTOffSet");
    } else {
      m_gmtOffset = _convertNXTimeZone(zone);
    }
  }
  return m_gmtOffset;
}

// The session's own zone. 0, whether reported, left by a failed read or left because there is no
// session, falls back to the machine's zone.
double NXSession::GetNXSessionTZ() {
  NxTimeZone zone = kNoTimeZone;
  if (m_session != nullptr) m_session->get_TimeZone(&zone);
  if (zone != kNoTimeZone) return _convertNXTimeZone(zone);
  // The machine's own zone, in whole hours towards zero (+5:30 gives 5).
  const zqCalendarTime local;
  return local.get(zqCalendarTime::ZONE_OFFSET) / kMillisecondsPerHour;
}

// 0 goes to GetNXSessionTZ, which never passes 0 back, so the recursion ends after one step; an
// unlisted code gives 0. Example: 46112 gives -3.5.
double NXSession::_convertNXTimeZone(NxTimeZone zone) {
  if (zone == kNoTimeZone) return GetNXSessionTZ();
  const TimeZoneRow* row = TimeZoneOf(zone);
  return row != nullptr ? row->hours : 0;
}
