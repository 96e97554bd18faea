// NXSession: logon with a password or a token, copies, the report-server
// client, the credential checks and the error convention.
#include "tessaran/nxsession.h"

#include <cstdint>
#include <cstring>
// memrchr
#include <string.h>

#include "lqtools/catalogue.h"
#include "lqtools/clock.h"
#include "lqtools/crypt.h"
#include "lqtools/text.h"
#include "session/report_client.h"
#include "session/session_cache.h"
#include "session/session_process.h"
#include "session/session_state.h"
#include "session/text_conversion.h"

using session_core::LogError;
using session_core::LogInformation;

namespace {

constexpr char kInvalidSession[] = "Invalid enterprise session.";
constexpr char kEnterpriseAuthentication[] = "secEnterprise";
constexpr int kMessageInvalidCredentials = 72;
constexpr int kMessageNotAdministrator = 73;
constexpr int kTokenLogonAttempts = 2;

// A BSTR made from UTF-8 text; throws CAtlException(E_OUTOFMEMORY) when it
// cannot be allocated. Secret texts are wiped before they are freed.
class UtfBstr {
 public:
  explicit UtfBstr(const zq_utf8string& text, bool secret = false) : text_(Utf8ToBstr(text)), secret_(secret) {
    if (text_ == nullptr) AtlThrow(E_OUTOFMEMORY);
  }
  ~UtfBstr() {
    if (secret_) session_core::WipeBstr(text_);
    SysFreeString(text_);
  }
  UtfBstr(const UtfBstr&) = delete;
  UtfBstr& operator=(const UtfBstr&) = delete;
  operator BSTR() const { return text_; }  // NOLINT: passes where a BSTR is wanted

 private:
  BSTR text_;
  bool secret_;
};

// The "InfoStore" service of an enterprise session; false when it cannot be had.
bool LookUpInfoStore(ISEnterpriseSession* session, CComPtr<ISInfoStore>& store) {
  CComPtr<IUnknown> service;
  if (FAILED(session->GetService(CComBSTR(u""), CComBSTR(u"InfoStore"), &service)) || service == nullptr) {
    return false;
  }
  return SUCCEEDED(service.QueryInterface(&store)) && store != nullptr;
}

void CatalogueError(int number, zq_utf8string& err) {
  zq_utf8string message;
  get_msg_locale("toolsmsg", "", number, message);
  CreateStringError("", message, err);
}

// Whether two texts of `length` bytes each are equal with ASCII letters
// folded, as px_stricmp tests it, without making texts of them: every cached
// logon asks it. Folding keeps every byte where it is, so texts of different
// lengths are never equal and the caller compares lengths first.
bool SameIgnoringAsciiCase(const char* a, const char* b, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x == y) continue;
    const auto foldedX = (x >= 'A' && x <= 'Z') ? x - 'A' + 'a' : x;
    const auto foldedY = (y >= 'A' && y <= 'Z') ? y - 'A' + 'a' : y;
    if (foldedX != foldedY) return false;
  }
  return true;
}

// Whether none of `length` bytes has its high bit set, eight at a time.
bool IsAscii(const char* text, std::size_t length) {
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  uint64_t high = 0;
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    std::memcpy(&word, text + i, sizeof word);
    high |= word;
  }
  if (i < length && length >= 8) {
    // The last word again, overlapping the ones read: no byte loop.
    uint64_t word;
    std::memcpy(&word, text + length - 8, sizeof word);
    high |= word;
  } else {
    for (; i < length; ++i) high |= static_cast<unsigned char>(text[i]);
  }
  return (high & kHighBits) == 0;
}

// Where a token text splits into its logon token and its server affinity.
// Tokens are ASCII in practice, and an ASCII text comes back unchanged from
// the wide round trip: such a text is split on its bytes, which spares every
// logon two conversions. Other texts take the round trip, which mends
// malformed UTF-8 the way every other conversion does.
class TokenSplit {
 public:
  // `text` holds `length` bytes, no NUL among them.
  TokenSplit(const char* text, std::size_t length) : text_(text), length_(length), ascii_(IsAscii(text, length)) {
    if (ascii_) newline_ = static_cast<const char*>(memrchr(text, '\n', length));
  }

  // The text before the last newline, or all of it.
  zq_utf8string logonToken() const {
    if (!ascii_) {
      const QUASTEL_NS::SWCharString wide = this->wide();
      const std::size_t at = wide.rfind(u'\n');
      return SWCharToUtf8(at == QUASTEL_NS::SWCharString::npos ? wide : wide.before(at));
    }
    return zq_utf8string(text_, newline_ != nullptr ? static_cast<std::size_t>(newline_ - text_) : length_);
  }

  // The text after the last newline; empty when there is none or nothing
  // follows it.
  QUASTEL_NS::SWCharString affinity() const {
    if (!ascii_) {
      const QUASTEL_NS::SWCharString wide = this->wide();
      const std::size_t at = wide.rfind(u'\n');
      return at == QUASTEL_NS::SWCharString::npos ? QUASTEL_NS::SWCharString() : wide.after(at);
    }
    if (newline_ == nullptr) return QUASTEL_NS::SWCharString();
    // ASCII bytes are their own UTF-16 units.
    return QUASTEL_NS::SWCharString(std::u16string(newline_ + 1, text_ + length_));
  }

 private:
  QUASTEL_NS::SWCharString wide() const {
    QUASTEL_NS::SWCharString wide;
    wide.copyFrom(text_);
    return wide;
  }

  const char* text_;
  std::size_t length_;
  bool ascii_;
  const char* newline_ = nullptr;  // ASCII texts only
};

// The parts of the token this thread split last. A host thread serves one
// user's requests in a row, so most token logons repeat the text before
// them: they copy its parts from here instead of splitting it again. The
// copies are the session's own either way.
struct TokenParts {
  zq_utf8string token;  // the whole text
  zq_utf8string logonToken;
  QUASTEL_NS::SWCharString affinity;
};

TokenParts& ThreadTokenParts() {
  thread_local TokenParts last;
  return last;
}

// The thread's parts, brought up to `token` first when it differs.
const TokenParts& TokenPartsOf(const zq_utf8string& token) {
  TokenParts& last = ThreadTokenParts();
  // The empty text's parts are empty, as `last` starts.
  if (token != last.token) {
    const TokenSplit split(token.data(), token.size());
    zq_utf8string logonToken = split.logonToken();
    QUASTEL_NS::SWCharString affinity = split.affinity();
    zq_utf8string copy = token;
    // Everything that can fail comes first; the moves cannot, so `last`
    // never pairs one text with another's parts.
    last.logonToken = std::move(logonToken);
    last.affinity = std::move(affinity);
    last.token = std::move(copy);
  }
  return last;
}

}  // namespace

const double NXSession::m_iMAXOFFSET = -14.0;

// ---- Construction ------------------------------------------------------------------

NXSession::NXSession(zq_utf8string& user, zq_utf8string& password, zq_utf8string& cmsName,
                     zq_utf8string& authentication) {
  CComPtr<ISessionMgr> manager;
  zq_utf8string err;
  if (!session_core::GetSessionManager(manager, err)) return;
  const UtfBstr userText(user);
  const UtfBstr passwordText(password, true);
  const UtfBstr cmsText(cmsName);
  const UtfBstr authenticationText(authentication);
  CComPtr<ISEnterpriseSession> session;
  if (FAILED(manager->Logon(userText, passwordText, cmsText, authenticationText, &session)) || session == nullptr) {
    HandleError("Log onto enterprise session failed in NXSession constructor, the credential provided is invalid");
    return;
  }
  m_session = session;
  CComPtr<ILogonTokenMgr> tokens;
  if (FAILED(m_session->get_LogonTokenMgr(&tokens)) || tokens == nullptr) {
    HandleError("get log on token manager failed in NXSession constructor, the credential provided is invalid");
    return;
  }
  CComBSTR defaultToken;
  if (FAILED(tokens->get_DefaultToken(&defaultToken))) {
    HandleError("get default token failed in NXSession constructor, the credential provided is invalid");
    return;
  }
  m_token = WideToUtf8(defaultToken);
  m_realLogonToken = m_token;
  if (!LookUpInfoStore(m_session, m_infoStore)) {
    HandleError("Can not get infostore service in NXSession constructor");
  }
}

// The token is copied (up to its NUL; a null token reads as empty) and its
// parts are copied from this thread's split of that text, made afresh only
// when the text is not the one the thread split last. The logon reads the
// members and leaves them alone.
NXSession::NXSession(const char* token, bool useCache)
    : m_token(token),
      m_realLogonToken(TokenPartsOf(m_token).logonToken),
      // The parts just brought up to m_token, members being made in order.
      m_serverAffinity(ThreadTokenParts().affinity) {
  if (useCache && _shareSupervisorSession()) return;
  if (useCache) {
    _logOnThroughCache(m_realLogonToken);
  } else {
    initialize(m_realLogonToken, false, nullptr);
  }
}

// A cached logon of the supervisor's own token (letter case aside) shares the
// supervisor's enterprise session: no logon, no cache entry, no rights fetch,
// no state. The session carries the token it was given, so that it can open a
// report-server client of its own.
bool NXSession::_shareSupervisorSession() {
  NXSession* supervisor = session_core::CurrentSupervisor();
  if (supervisor == nullptr) return false;
  const zq_utf8string& own = supervisor->m_token;
  if (m_token.size() != own.size() || !SameIgnoringAsciiCase(own.data(), m_token.data(), own.size())) return false;
  supervisor->GetEnterpriseSession(&m_session);
  m_infoStore = supervisor->GetInfoStore();
  return true;
}

NXSession::NXSession(const NXSession& other) { _copyFrom(other); }

NXSession& NXSession::operator=(const NXSession& other) {
  if (this != &other) {
    _giveUp();
    _copyFrom(other);
  }
  return *this;
}

NXSession::~NXSession() { _giveUp(); }

void NXSession::_copyFrom(const NXSession& other) {
  m_session = other.m_session;
  m_infoStore = other.m_infoStore;
  if (other.m_stateInfo != nullptr) other.m_stateInfo->addRef();
  m_stateInfo = other.m_stateInfo;
  m_token = other.m_token;
  m_realLogonToken = other.m_realLogonToken;
  m_serverAffinity = other.m_serverAffinity;
  m_userName = other.m_userName;
  m_locale = other.m_locale;
#ifdef TESSARAN_LINE32
  m_viewingLocale = other.m_viewingLocale;
#endif
  m_cmsName = other.m_cmsName;
  m_gmtOffset = other.m_gmtOffset;
  m_orvikSecCmds = other.m_orvikSecCmds;
  m_krSecCmds = other.m_krSecCmds;
  m_hvrSecCmds = other.m_hvrSecCmds;
  m_secCmdsLoaded = other.m_secCmdsLoaded;
  NXSessionReportClient* share = other._reportClientShare();
  if (share != nullptr) share->addRef();
  m_vskServer.store(share, std::memory_order_release);
}

// Gives up everything the session holds, in the order of the destructor: the
// report-server client (closed by the last sharer), the state holder, then
// the info store and the enterprise session.
void NXSession::_giveUp() {
  // Most sessions never open a client: skip the exchange, a locked
  // instruction, when there is none to give up.
  if (m_vskServer.load(std::memory_order_acquire) != nullptr) {
    if (NXSessionReportClient* share = m_vskServer.exchange(nullptr, std::memory_order_acq_rel)) share->release();
  }
  if (m_stateInfo != nullptr) m_stateInfo->release();
  m_stateInfo = nullptr;
  m_infoStore = nullptr;
  m_session = nullptr;
}

// The share of the report-server client, made on first need so that copies
// share the client whichever of them makes it. Null for an invalid session.
NXSessionReportClient* NXSession::_reportClientShare() const {
  NXSessionReportClient* share = m_vskServer.load(std::memory_order_acquire);
  if (share != nullptr || !IsValid()) return share;
  auto* fresh = new NXSessionReportClient;
  if (m_vskServer.compare_exchange_strong(share, fresh, std::memory_order_acq_rel)) return fresh;
  fresh->release();
  return share;
}

// ---- Token logon -----------------------------------------------------------------------

void NXSession::ParseLogonToken(const char* token, zq_utf8string& logonToken, QUASTEL_NS::SWCharString& affinity) {
  const char* text = token != nullptr ? token : "";
  const TokenSplit split(text, std::strlen(text));
  logonToken = split.logonToken();
  // A text without an affinity leaves the one given.
  QUASTEL_NS::SWCharString found = split.affinity();
  if (!found.isEmpty()) affinity = std::move(found);
}

void NXSession::initialize(zq_utf8string& logonToken, bool useCache, NXSessionInfo* entry) {
  CComPtr<ISessionMgr> manager;
  zq_utf8string err;
  if (!session_core::GetSessionManager(manager, err)) return;
  // The token is narrow text in the thread's code page, not UTF-8 on the
  // original platform; both are UTF-8 here.
  QUASTEL_NS::SWCharString wide;
  wide.copyFrom(logonToken.c_str());
  CComBSTR tokenText(wide.c_str());
  if (useCache && logonToken.find("SERVER") == zq_utf8string::npos) tokenText += u"ONEOFF";
  for (int attempt = 0; attempt < kTokenLogonAttempts; ++attempt) {
    CComPtr<ISEnterpriseSession> session;
    // Only S_OK is success: a session handed out with any other code is dropped.
    if (manager->LogonWithToken(tokenText, &session) == S_OK && session != nullptr) {
      m_session = session;
      break;
    }
    HandleError("Can not log onto enterprise session in initialize, log on token is invalid:");
    lqtools::sleep(1);
  }
  if (m_session == nullptr) return;
  LogInformation("Logon with token");
  if (!LookUpInfoStore(m_session, m_infoStore)) {
    HandleError("Can not get infostore service in initialize");
    return;
  }
  if (!useCache || entry == nullptr) return;
  // The caller holds the entry's write lock.
  entry->session = m_session;
  entry->infoStore = m_infoStore;
  _initExSecCmd(err);
  entry->secCmdsLoaded = m_secCmdsLoaded;
  entry->orvikSecCmds = m_orvikSecCmds;
  entry->krSecCmds = m_krSecCmds;
  entry->hvrSecCmds = m_hvrSecCmds;
  if (entry->stateInfo != nullptr) entry->stateInfo->release();
  entry->stateInfo = _getSessionStateInfo();
  entry->initialized.store(true);
}

// ---- Accessors -----------------------------------------------------------------------

bool NXSession::GetEnterpriseSession(ISEnterpriseSession** out) const {
  m_session.CopyTo(out);
  return *out != nullptr;
}

OVVelisca* NXSession::getVSKServer() {
  NXSessionReportClient* share = _reportClientShare();
  return share != nullptr ? share->get(m_realLogonToken.c_str()) : nullptr;
}

const unsigned char* NXSession::GetCMSName() {
  if (m_cmsName.empty() && IsValid()) {
    CComBSTR name;
    if (m_session->get_CMSName(&name) != S_OK) {
      zq_utf8string scratch;
      HandleError("get CMS name failed in GetCMSName", scratch);
    } else {
      m_cmsName = WideToAnsi(name).c_str();
    }
  }
  return m_cmsName.utf8();
}

// ---- Credential checks -------------------------------------------------------------------

namespace {

// Logs the user on once to check the credentials; with `isAdministrator`, the
// user must also pass that test. The password is decrypted into a copy of
// this function's own, wiped after use: the caller's text never holds the
// clear password. A password that does not decrypt (given in the clear, or
// encrypted under another key) fails the check before any logon: it is never
// sent to the platform as it stands.
using AdministratorTest = bool (*)(NXSession& session);

bool CheckCredentials(const char* member, zq_utf8string& user, const zq_utf8string& password,
                      zq_utf8string& cmsName, AdministratorTest isAdministrator, zq_utf8string& err) {
  zq_utf8string clear = password;
  if (!decrypt(clear)) {
    session_core::WipeText(clear);
    LogError(zq_utf8string("decrypting the password failed in ") + member);
    CatalogueError(kMessageInvalidCredentials, err);
    return false;
  }
  zq_utf8string authentication(kEnterpriseAuthentication);
  NXSession check(user, clear, cmsName, authentication);
  session_core::WipeText(clear);
  if (!check.IsValid()) {
    CatalogueError(kMessageInvalidCredentials, err);
    return false;
  }
  if (isAdministrator != nullptr && !isAdministrator(check)) {
    CatalogueError(kMessageNotAdministrator, err);
    return false;
  }
  return true;
}

}  // namespace

bool NXSession::CheckEnterpriseUser(zq_utf8string& user, zq_utf8string& password, zq_utf8string& cmsName,
                                    zq_utf8string& err) {
  return CheckCredentials("CheckEnterpriseUser", user, password, cmsName, nullptr, err);
}

bool NXSession::CheckUser(zq_utf8string& user, zq_utf8string& password, zq_utf8string& cmsName,
                          zq_utf8string& err) {
  return CheckCredentials(
      "CheckUser", user, password, cmsName,
      [](NXSession& session) {
        zq_utf8string scratch;
        return session._isSupervisorSession(scratch);
      },
      err);
}

// ---- Error convention ----------------------------------------------------------------------

zq_utf8string NXSession::GetCOMError() {
  CComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, &info) != S_OK || info == nullptr) return zq_utf8string();
  CComBSTR description;
  if (info->GetDescription(&description) != S_OK) return zq_utf8string();
  return WideToUtf8(description);
}

void NXSession::HandleError(const zq_utf8string& msg) {
  LogError(msg + ". Info SDK Error:" + GetCOMError());
}

bool NXSession::HandleError(const zq_utf8string& msg, zq_utf8string& err) {
  err = GetCOMError();
  LogError(msg + ". InfoSDK Error:" + err);
  return false;
}

bool session_core::HandleOwnError(const zq_utf8string& msg, const char* reason, zq_utf8string& err) {
  NXSession::GetCOMError();
  if (err.empty()) err = reason;
  LogError(msg + ". InfoSDK Error:" + err);
  return false;
}

bool NXSession::_checkSessionValid(zq_utf8string& err) {
  if (m_session != nullptr) return true;
  err = kInvalidSession;
  LogError(kInvalidSession);
  return false;
}

bool NXSession::_checkInfoStore(zq_utf8string& err) {
  if (m_infoStore != nullptr) return true;
  err = kInvalidSession;
  LogError(kInvalidSession);
  return false;
}
