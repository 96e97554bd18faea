// The COM objects behind ISessionMgr (class CLSID_PlatformSessionManager),
// ISEnterpriseSession, ILogonTokenMgr and ISUserInfo.
#ifndef SDK_COM_SESSION_OBJECTS_H
#define SDK_COM_SESSION_OBJECTS_H

#include "com/com.h"
#include "sdk/com/session_context.h"
#include "sdk/com/session_interfaces.h"

namespace sdk {

// Holds no state: each logon fetches the current repository when it is called.
class SessionManagerObject : public com::ComObject<ISessionMgr> {
 public:
  HRESULT Logon(BSTR user, BSTR password, BSTR cmsName, BSTR authentication,
                ISEnterpriseSession** session) override;
  HRESULT LogonWithToken(BSTR token, ISEnterpriseSession** session) override;
};

// The session object handed out by a logon. It creates its child objects on demand and gives each
// a copy of its SessionPtr, so the context lives until the last of them is released.
class EnterpriseSessionObject : public com::ComObject<ISEnterpriseSession> {
 public:
  explicit EnterpriseSessionObject(SessionPtr session) : session_(std::move(session)) {}
  HRESULT get_LogonTokenMgr(ILogonTokenMgr** manager) override;
  HRESULT GetService(BSTR serverName, BSTR serviceName, IUnknown** service) override;
  HRESULT get_CMSName(BSTR* name) override;
  HRESULT get_UserInfo(ISUserInfo** info) override;
  HRESULT get_Locale(NxLocale* locale) override;
  HRESULT get_TimeZone(NxTimeZone* zone) override;
  HRESULT get_SerializedSession(BSTR* text) override;
  HRESULT get_RightsAdmin(ISRightsAdmin** rights) override;
  HRESULT get_CacheControllerAdmin(ISCacheControllerAdmin** cache) override;

 private:
  // Shared ownership of the context; the last holder's release destroys it.
  SessionPtr session_;
};

class LogonTokenMgrObject : public com::ComObject<ILogonTokenMgr> {
 public:
  explicit LogonTokenMgrObject(SessionPtr session) : session_(std::move(session)) {}
  HRESULT get_DefaultToken(BSTR* token) override;

 private:
  // Gives access to the context's token, which is made on first use.
  SessionPtr session_;
};

class UserInfoObject : public com::ComObject<ISUserInfo> {
 public:
  explicit UserInfoObject(SessionPtr session) : session_(std::move(session)) {}
  HRESULT get_UserID(LONG* id) override;
  HRESULT get_UserName(BSTR* name) override;
  HRESULT get_Locale(NxLocale* locale) override;
  HRESULT get_TimeZone(NxTimeZone* zone) override;
  HRESULT get_ProductLocale(NxLocale* locale) override;
  HRESULT get_PreferredViewingLocale(NxLocale* locale) override;
  HRESULT get_Attribute(BSTR name, BSTR* value) override;

 private:
  // Returns a fresh copy of the session user's facts, or throws NotFound when the user is gone.
  UserFacts facts() const;
  // Only the caller's user id and the repository are read through this pointer.
  SessionPtr session_;
};

}  // namespace sdk

#endif  // SDK_COM_SESSION_OBJECTS_H
