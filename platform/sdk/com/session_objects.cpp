/*
 * COM objects of the logon flow and of one enterprise session. The two logons check credentials
 * against the repository that CurrentRepository gives and record each outcome in its activity. On
 * success they build a SessionContext under a fresh session id; the EnterpriseSessionObject and
 * every object it hands out share that context. Every method runs its body through RunCall with
 * the repository, an operation name and a call text, and reports failure by throwing
 * RepositoryError instead of returning an error code. UserInfoObject fetches the user's facts anew
 * on each call, so changes to the user show up at once.
 */
#include "sdk/com/session_objects.h"

#include <atomic>

#include "sdk/com/com_support.h"
#include "sdk/com/current_repository.h"
#include "sdk/com/info_store.h"
#include "sdk/com/rights_objects.h"

namespace sdk {

namespace {

// The counter starts at 1, and fetch_add returns the old value, so logons get 1, 2, 3 and so on.
// The ids stay distinct even when threads log on at the same time.
std::uint64_t NextSessionId() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1);
}

HRESULT HandOutSession(const RepositoryPtr& repo, std::int32_t userId, const std::string& cmsName,
                       ISEnterpriseSession** out) {
  // The context is created here with one owner. The session object keeps it alive, and Detach
  // hands the caller the single reference.
  auto context = std::make_shared<SessionContext>(repo, Caller{userId, NextSessionId()}, cmsName);
  *out = com::MakeComObject<EnterpriseSessionObject>(std::move(context)).Detach();
  return S_OK;
}

}  // namespace

// The checks run in a fixed order: authentication kind, then CMS name, then user and password.
// Each rejection records a failed password logon before it throws.
HRESULT SessionManagerObject::Logon(BSTR user, BSTR password, BSTR cmsName, BSTR authentication,
                                    ISEnterpriseSession** session) {
  RepositoryPtr repo = CurrentRepository();
  // Neither the password nor anything derived from it is a call text.
  return RunCall(*repo, "ISessionMgr::Logon", CallText(user), [&]() {
    RequireOut(session);
    *session = nullptr;
    const std::string kind = ToUtf8(authentication);
    // An empty kind is accepted, and the comparison ignores case.
    if (!kind.empty() && !EqualsIgnoreCase(kind, "secEnterprise")) {
      repo->activity().recordPasswordLogon(false);
      throw RepositoryError(ErrorKind::Unsupported,
                            "The authentication kind '" + kind + "' is not supported.");
    }
    const RepositorySettings settings = repo->settings();
    const std::string cms = ToUtf8(cmsName);
    // A repository without a CMS name accepts any name. For example, with no name in settings and
    // "Main" given, the check passes and the session reports "Main".
    if (!settings.cmsName.empty() && !EqualsIgnoreCase(settings.cmsName, cms)) {
      repo->activity().recordPasswordLogon(false);
      throw RepositoryError(ErrorKind::LogonFailed, "The CMS '" + cms + "' cannot be reached.");
    }
    const auto userId = repo->findUserByName(ToUtf8(user));
    // An unknown user and a wrong password give the same message.
    if (!userId || !repo->directory().checkPassword(*userId, ToUtf8(password))) {
      repo->activity().recordPasswordLogon(false);
      throw RepositoryError(ErrorKind::LogonFailed,
                            "Logon failed: the user name or the password is not correct.");
    }
    repo->activity().recordPasswordLogon(true);
    return HandOutSession(repo, *userId, settings.cmsName.empty() ? cms : settings.cmsName, session);
  });
}

HRESULT SessionManagerObject::LogonWithToken(BSTR token, ISEnterpriseSession** session) {
  RepositoryPtr repo = CurrentRepository();
  // The token is not a call text either: fault rules select logons by call count.
  return RunCall(*repo, "ISessionMgr::LogonWithToken", "", [&]() {
    RequireOut(session);
    *session = nullptr;
    const std::string text = ToUtf8(token);
    const auto userId = repo->directory().userOfToken(text);
    // A token is valid only if it maps to a user and that user still exists in the repository.
    const bool valid = userId && repo->userFacts(*userId).has_value();
    repo->activity().recordTokenLogon(text, valid);
    if (!valid) throw RepositoryError(ErrorKind::LogonFailed, "Logon failed: the logon token is not valid.");
    // A token session always takes the repository's CMS name, which may be empty.
    return HandOutSession(repo, *userId, repo->settings().cmsName, session);
  });
}

HRESULT EnterpriseSessionObject::get_LogonTokenMgr(ILogonTokenMgr** manager) {
  return RunCall(*session_->repository, "ISEnterpriseSession::get_LogonTokenMgr", "",
                 [&]() { return HandOutNew<LogonTokenMgrObject>(manager, session_); });
}

// The server name is never read, and the service name is matched ignoring case.
HRESULT EnterpriseSessionObject::GetService(BSTR /*serverName*/, BSTR serviceName, IUnknown** service) {
  return RunCall(*session_->repository, "ISEnterpriseSession::GetService", CallText(serviceName), [&]() {
    RequireOut(service);
    *service = nullptr;
    const std::string name = ToUtf8(serviceName);
    if (!EqualsIgnoreCase(name, "InfoStore")) {
      throw RepositoryError(ErrorKind::NotFound, "The service '" + name + "' does not exist.");
    }
    CComPtr<InfoStoreObject> store = com::MakeComObject<InfoStoreObject>(session_);
    *service = static_cast<IUnknown*>(static_cast<ISInfoStore*>(store.Detach()));
    return S_OK;
  });
}

HRESULT EnterpriseSessionObject::get_CMSName(BSTR* name) {
  return RunCall(*session_->repository, "ISEnterpriseSession::get_CMSName", "", [&]() {
    PutText(session_->cmsName, name);
    return S_OK;
  });
}

HRESULT EnterpriseSessionObject::get_UserInfo(ISUserInfo** info) {
  return RunCall(*session_->repository, "ISEnterpriseSession::get_UserInfo", "",
                 [&]() { return HandOutNew<UserInfoObject>(info, session_); });
}

HRESULT EnterpriseSessionObject::get_Locale(NxLocale* locale) {
  return RunCall(*session_->repository, "ISEnterpriseSession::get_Locale", "", [&]() {
    RequireOut(locale);
    *locale = session_->repository->settings().sessionLocale;
    return S_OK;
  });
}

HRESULT EnterpriseSessionObject::get_TimeZone(NxTimeZone* zone) {
  return RunCall(*session_->repository, "ISEnterpriseSession::get_TimeZone", "", [&]() {
    RequireOut(zone);
    *zone = session_->repository->settings().sessionTimeZone;
    return S_OK;
  });
}

HRESULT EnterpriseSessionObject::get_SerializedSession(BSTR* text) {
  return RunCall(*session_->repository, "ISEnterpriseSession::get_SerializedSession", "", [&]() {
    // The text is issued once per session under the context's mutex, so repeated calls return the
    // same value.
    PutText(session_->serializedSession(), text);
    return S_OK;
  });
}

HRESULT EnterpriseSessionObject::get_RightsAdmin(ISRightsAdmin** rights) {
  return RunCall(*session_->repository, "ISEnterpriseSession::get_RightsAdmin", "",
                 [&]() { return HandOutNew<RightsAdminObject>(rights, session_); });
}

HRESULT EnterpriseSessionObject::get_CacheControllerAdmin(ISCacheControllerAdmin** cache) {
  return RunCall(*session_->repository, "ISEnterpriseSession::get_CacheControllerAdmin", "",
                 [&]() { return HandOutNew<CacheControllerAdminObject>(cache, session_); });
}

HRESULT LogonTokenMgrObject::get_DefaultToken(BSTR* token) {
  return RunCall(*session_->repository, "ILogonTokenMgr::get_DefaultToken", "", [&]() {
    // Like the serialized session, the token is issued on the first call and reused for later
    // ones.
    PutText(session_->defaultToken(), token);
    return S_OK;
  });
}

UserFacts UserInfoObject::facts() const {
  // The facts are a copy fetched on each call. A user deleted after logon makes every
  // UserInfoObject getter fail with NotFound.
  auto facts = session_->repository->userFacts(session_->caller.userId);
  if (!facts) throw RepositoryError(ErrorKind::NotFound, "The session's user no longer exists.");
  return *facts;
}

HRESULT UserInfoObject::get_UserID(LONG* id) {
  return RunCall(*session_->repository, "ISUserInfo::get_UserID", "", [&]() {
    RequireOut(id);
    *id = facts().id;
    return S_OK;
  });
}

HRESULT UserInfoObject::get_UserName(BSTR* name) {
  return RunCall(*session_->repository, "ISUserInfo::get_UserName", "", [&]() {
    PutText(facts().name, name);
    return S_OK;
  });
}

HRESULT UserInfoObject::get_Locale(NxLocale* locale) {
  return RunCall(*session_->repository, "ISUserInfo::get_Locale", "", [&]() {
    RequireOut(locale);
    *locale = facts().locale;
    return S_OK;
  });
}

HRESULT UserInfoObject::get_TimeZone(NxTimeZone* zone) {
  return RunCall(*session_->repository, "ISUserInfo::get_TimeZone", "", [&]() {
    RequireOut(zone);
    *zone = facts().timeZone;
    return S_OK;
  });
}

HRESULT UserInfoObject::get_ProductLocale(NxLocale* locale) {
  return RunCall(*session_->repository, "ISUserInfo::get_ProductLocale", "", [&]() {
    RequireOut(locale);
    *locale = facts().productLocale;
    return S_OK;
  });
}

HRESULT UserInfoObject::get_PreferredViewingLocale(NxLocale* locale) {
  return RunCall(*session_->repository, "ISUserInfo::get_PreferredViewingLocale", "", [&]() {
    RequireOut(locale);
    *locale = facts().viewingLocale;
    return S_OK;
  });
}

HRESULT UserInfoObject::get_Attribute(BSTR name, BSTR* value) {
  return RunCall(*session_->repository, "ISUserInfo::get_Attribute", CallText(name), [&]() {
    const std::string key = ToUtf8(name);
    const UserFacts f = facts();
    // Names are compared ignoring case, and the first matching attribute is returned.
    for (const auto& [attribute, text] : f.attributes) {
      if (EqualsIgnoreCase(attribute, key)) {
        PutText(text, value);
        return S_OK;
      }
    }
    // A missing attribute fails, and the message names the key.
    throw RepositoryError(ErrorKind::NotFound, "The user has no attribute '" + key + "'.");
  });
}

}  // namespace sdk
