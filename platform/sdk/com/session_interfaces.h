// The SDK's session interfaces: the session manager (a COM class made with
// CoCreateInstance), the enterprise session, its logon-token manager and
// its user information.
//
// Conventions of every SDK interface: each call returns an HRESULT,
// negative on failure, and then leaves a description in the calling
// thread's error object (GetErrorInfo). Texts are BSTRs; texts handed out
// are new BSTRs the caller frees. Objects handed out carry one reference for
// the caller. Items of collections are addressed by a VARIANT holding a
// 32-bit integer (VT_I4; VT_I2, VT_UI4 and the like are accepted) counted
// from 1.
#ifndef SDK_COM_SESSION_INTERFACES_H
#define SDK_COM_SESSION_INTERFACES_H

#include "com/com.h"

class ISInfoObjects;
class ISRightsAdmin;
class ISCacheControllerAdmin;

// A Windows locale id (LCID); 1024 means "none: the session's applies".
using NxLocale = LONG;
// A time-zone code, an even number 46004..46146; 0 means "none".
using NxTimeZone = LONG;

inline constexpr CLSID CLSID_PlatformSessionManager = com::MakeGuid("{E0BBF09B-67F2-4F99-9D83-15C5F6676516}");

class ILogonTokenMgr : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{9C914836-569C-4EF7-BAB3-7BF2F34C355B}");
  // A logon token of this session: a token logon with it reaches the same user.
  virtual HRESULT get_DefaultToken(BSTR* token) = 0;

 protected:
  ~ILogonTokenMgr() = default;
};

class ISUserInfo : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{7F69EADA-2576-4BE0-9887-1EF81B2B986A}");
  virtual HRESULT get_UserID(LONG* id) = 0;
  virtual HRESULT get_UserName(BSTR* name) = 0;
  virtual HRESULT get_Locale(NxLocale* locale) = 0;
  virtual HRESULT get_TimeZone(NxTimeZone* zone) = 0;
  virtual HRESULT get_ProductLocale(NxLocale* locale) = 0;
  virtual HRESULT get_PreferredViewingLocale(NxLocale* locale) = 0;
  // A user attribute by name ("DBUSER", "DBPASS"); fails when the user has none.
  virtual HRESULT get_Attribute(BSTR name, BSTR* value) = 0;

 protected:
  ~ISUserInfo() = default;
};

class ISEnterpriseSession : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{CD709B27-81E5-437F-A400-47D043F52F05}");
  virtual HRESULT get_LogonTokenMgr(ILogonTokenMgr** manager) = 0;
  // A service by name; "InfoStore" (with an empty server name) gives an
  // object that answers ISInfoStore.
  virtual HRESULT GetService(BSTR serverName, BSTR serviceName, IUnknown** service) = 0;
  virtual HRESULT get_CMSName(BSTR* name) = 0;
  virtual HRESULT get_UserInfo(ISUserInfo** info) = 0;
  // The session's own locale and time zone (used where the user has none).
  virtual HRESULT get_Locale(NxLocale* locale) = 0;
  virtual HRESULT get_TimeZone(NxTimeZone* zone) = 0;
  // A text from which a token logon makes a session of the same user.
  virtual HRESULT get_SerializedSession(BSTR* text) = 0;
  virtual HRESULT get_RightsAdmin(ISRightsAdmin** rights) = 0;
  virtual HRESULT get_CacheControllerAdmin(ISCacheControllerAdmin** cache) = 0;

 protected:
  ~ISEnterpriseSession() = default;
};

// The session manager (class CLSID_PlatformSessionManager).
class ISessionMgr : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{95FB1480-6795-42FA-B88C-FBD84B37AC86}");
  // Authentication "secEnterprise" (or empty). A CMS name other than the
  // repository's fails, unless the repository has none.
  virtual HRESULT Logon(BSTR user, BSTR password, BSTR cmsName, BSTR authentication,
                        ISEnterpriseSession** session) = 0;
  // A token from ILogonTokenMgr::get_DefaultToken, get_SerializedSession or a
  // registered token, optionally with "ONEOFF" appended. Success is S_OK only.
  virtual HRESULT LogonWithToken(BSTR token, ISEnterpriseSession** session) = 0;

 protected:
  ~ISessionMgr() = default;
};

#endif  // SDK_COM_SESSION_INTERFACES_H
