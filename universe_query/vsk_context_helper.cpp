// The report-engine contexts of a logged-on user.
#include "tessaran/vsk_context_helper.h"

#include <new>

#include "com/com.h"
#include "lqtools/exception.h"
#include "lqtools/paths.h"
#include "mevrin/zq_exception.h"
#include "session/text_conversion.h"
#include "talvoc/fmtlib.h"
#include "talvoc/zq_locale.h"
#include "tessaran/nxsession.h"
#include "universe_query/logon_key.h"
#include "universe_query/session_temp_dir.h"
#include "vskcl/vsk_context.h"
#include "vskcl/vsk_context_helpers.h"
#include "vskcl/vsk_error_context.h"

// ---- ITMutex ------------------------------------------------------------------

ITMutex::ITMutex() { pthread_mutex_init(&mutex, nullptr); }
ITMutex::~ITMutex() { pthread_mutex_destroy(&mutex); }
int ITMutex::lock() { return pthread_mutex_lock(&mutex); }
// Returns zero when the mutex was taken and a nonzero pthread error code, such as EBUSY when it is
// already held, without waiting.
int ITMutex::tryLock() { return pthread_mutex_trylock(&mutex); }
int ITMutex::unlock() { return pthread_mutex_unlock(&mutex); }

// ---- vskContextHelper -----------------------------------------------------------

namespace {

// Raises a ToolsException with the given error code; the site number is whatever the caller
// passes, not the position of the call in the source.
[[noreturn]] void Throw(int code, int line) {
  throw ToolsException(code, SAExceptionThrowSiteInfo("vsk_context_helper", line), "");
}

// The user's database credentials, when the user has a database user.
void CopyDatabaseCredentials(ISEnterpriseSession* session, vskModifiableContext& context) {
  // Any failed read, or an empty DBUSER attribute, leaves the context without database credentials
  // and is not reported as an error.
  CComPtr<ISUserInfo> user;
  if (FAILED(session->get_UserInfo(&user)) || !user) return;
  CComBSTR dbUser;
  if (FAILED(user->get_Attribute(CComBSTR(u"DBUSER"), &dbUser))) return;
  const zq_utf8string userText = WideToUtf8(dbUser);
  if (userText.empty()) return;
  context.SetZQDBUSER(userText);
  CComBSTR dbPassword;
  // A failed password read stores an empty password instead of skipping, so a context that
  // received DBUSER always receives DBPASS too.
  if (FAILED(user->get_Attribute(CComBSTR(u"DBPASS"), &dbPassword))) dbPassword.Empty();
  zq_utf8string passwordText = WideToUtf8(dbPassword);
  context.SetZQDBPASS(passwordText);
  // Overwrites this local copy of the password with zero bytes once the context has been given it,
  // so the text does not stay in this buffer.
  std::fill(passwordText.str().begin(), passwordText.str().end(), '\0');
}

}  // namespace

vskContextHelper::vskContextHelper() = default;

vskContextHelper::~vskContextHelper() { clean(); }

// Builds a fresh report context and error context for the session's user and makes them current
// only when every step has succeeded. ToolsException and ZQException pass through unchanged, and
// any other exception becomes code 136. Every failure runs clean() first, which removes a session
// directory that was already made.
void vskContextHelper::init(NXSession* session) {
  // A null session is rejected before any existing contexts are released.
  if (session == nullptr) Throw(143, 79);
  // A helper holds one user's contexts at a time.
  if (context || errorContext) clean();
  try {
    const zq_utf8string locale = session->GetLocale();
    try {
      context = std::make_unique<vskModifiableContext>(locale, "");
    } catch (const std::bad_alloc&) {
      Throw(136, 88);
    }

    CComPtr<ISEnterpriseSession> enterprise;
    if (!session->GetEnterpriseSession(&enterprise) || !enterprise) Throw(136, 95);

    CComBSTR serialized;
    // A failed read of the serialized session updates the context from an empty string instead of
    // failing.
    if (FAILED(enterprise->get_SerializedSession(&serialized))) serialized.Empty();
    vskContextHelpers::updateContext(context.get(), WideToUtf8(serialized));

    CComPtr<IUnknown> service;
    // The InfoStore service is only checked for presence; the pointer is released when this block
    // ends.
    if (FAILED(enterprise->GetService(CComBSTR(u""), CComBSTR(u"InfoStore"), &service)) || !service)
      Throw(136, 112);

    // The path is kept in a member so that clean() can remove the directory later.
    getSessTempDir(session, sessionTempDir);
    context->SetProperty("SESSION_TEMP_Directory", sessionTempDir);
    context->SetProperty("LOGNAME", zq_utf8string(session->GetUserNameW()));

    // Splits at the first underscore: "en_US" gives language "en" and country "US", while "fr"
    // gives language "fr" and an empty country.
    const std::size_t bar = locale.find('_');
    const zq_utf8string language = bar == zq_utf8string::npos ? locale : locale.substr(0, bar);
    const zq_utf8string country = bar == zq_utf8string::npos ? zq_utf8string() : locale.substr(bar + 1);
    context->SetLanguage(language);
    context->SetCountry(country);
    context->SetUserLocale(locale);
    context->SetDocumentLocale(locale);
    context->SetInputLocale(locale);
    context->SetInputLocaleLanguageAndCountry(locale);
    context->SetUserLanguage(language);
    context->SetUserCountry(country);
    context->SetInputLanguage(language);
    context->SetInputCountry(country);

    CopyDatabaseCredentials(enterprise, *context);

    // The default date, time and number patterns come from the locale's formatting settings, not
    // from the user's record.
    const zq_locale formatLocale(locale);
    std::unique_ptr<FmtLib::Preferences> preferences;
    if (FmtLib::CreatePreferences(formatLocale, preferences) < 0 || !preferences) Throw(136, 155);
    std::unique_ptr<FmtLib::Settings> settings;
    if (FmtLib::CreateSettings(formatLocale, *preferences, settings) < 0 || !settings) Throw(136, 160);
    context->SetDefaultDateTimeFormat(settings->getText(FmtLib::Settings::DEFAULT_DATE_TIME_PATTERN).toUtf8());
    context->SetDefaultDateFormat(settings->getText(FmtLib::Settings::DEFAULT_DATE_PATTERN).toUtf8());
    context->SetDefaultTimeFormat(settings->getText(FmtLib::Settings::DEFAULT_TIME_PATTERN).toUtf8());
    context->SetDefaultNumberFormat(settings->getText(FmtLib::Settings::DEFAULT_NUMBER_PATTERN).toUtf8());

    try {
      errorContext = std::make_unique<vskErrorContext>();
    } catch (const std::bad_alloc&) {
      Throw(136, 181);
    }
    // Reached only when both contexts exist, so a failure never leaves a partly built context
    // installed.
    SetContext();
  } catch (const ToolsException&) {
    clean();
    throw;
  } catch (const ZQException&) {
    clean();
    throw;
  } catch (...) {
    clean();
    Throw(136, 202);
  }
}

// Installs this helper's two contexts as the current ones; after clean() or a failed init the
// pointers passed are null.
void vskContextHelper::SetContext() {
  vskContext::setCurrent(context.get());
  vskErrorContext::setCurrent(errorContext.get());
}

// Clearing the current contexts, destroying them and removing the session directory each swallow
// their own errors, so this can run from the destructor and from init's handlers without throwing.
void vskContextHelper::clean() {
  try {
    // No thread may keep a context that is about to go as its current one.
    if (context) vskContext::clearCurrent(context.get());
    if (errorContext) vskErrorContext::clearCurrent(errorContext.get());
  } catch (...) {
  }
  context.reset();
  errorContext.reset();
  if (!sessionTempDir.empty()) {
    try {
      zq_utf8string ignored;
      // The error text from the removal is discarded; a directory that cannot be removed is left
      // in place.
      PX_FILE_HELPER::RemoveDir(sessionTempDir, ignored);
    } catch (...) {
    }
  }
}

// Calls ServerTempDirectory first only so that a server-directory failure is reported as code 144,
// separately from code 145 for failing to make the session directory. Each call makes a new
// directory named from the session's logon key.
void vskContextHelper::getSessTempDir(NXSession* session, zq_utf8string& dir) {
  try {
    ServerTempDirectory();
  } catch (...) {
    Throw(144, 236);
  }
  try {
    dir = NewSessionTempDirectory(LogonKey(session->GetRealLogonToken())).toUTF8String();
  } catch (...) {
    Throw(145, 267);
  }
}
