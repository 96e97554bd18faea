// The schedule parameters of the application configuration, the report of
// the scheduler's program object and instances, and the update that pushes
// the parameters into chosen program objects.
#include <cctype>
#include <string>

#include "lqtools/fields.h"
#include "lqtools/log.h"
#include "rendohelper/property_names.h"
#include "sdk/com/schedule_interfaces.h"
#include "scheduling/job_repository.h"
#include "session/session_process.h"
#include "session/store_query.h"
#include "session/text_conversion.h"
#include "tessaran/nxsession.h"

namespace {

// Names of the configuration object's properties that the three getters below read; the password
// property is read through the decrypting getter.
constexpr char kWorkingDirProperty[] = "SI_SCHEDULE_WORKING_DIR";
constexpr char kUserNameProperty[] = "SI_SCHEDULE_USER_NAME";
constexpr char kPasswordProperty[] = "SI_SCHEDULE_USER_PASSWORD";
// Caption of the log entry written when the period of a type 8 schedule cannot be read.
constexpr char kPeriodCaption[] = "Error in parsing schedule period info";
// The longest decimal id the repository gives (32 bits).
constexpr std::size_t kMaxIdDigits = 10;

// Hands the text to NXSession::HandleError and returns its result, so each failure below reports
// in one way.
bool Fail(const char* text, zq_utf8string& err) { return NXSession::HandleError(text, err); }

// The session's info store, or a report like any member that needs a
// logged-on session.
ISInfoStore* StoreOf(NXSession* session, zq_utf8string& err) {
  // A null session and a session without a store give the same error text, which is also logged.
  ISInfoStore* store = session != nullptr ? session->GetInfoStore() : nullptr;
  if (store == nullptr) {
    err = "Invalid enterprise session.";
    session_core::LogError(err);
  }
  return store;
}

// The report's properties are optional: one that cannot be read is an empty
// field, not an error, so the SDK's error text it left on the thread is
// dropped. A later failure must not report it as its own.
zq_utf8string Absent() {
  // Called only for its side effect of taking the pending error text; the returned text is
  // dropped.
  NXSession::GetCOMError();
  return zq_utf8string();
}

// A scheduling-information property as text: a 32-bit integer in signed
// decimal, or empty when it cannot be read.
zq_utf8string NumberText(ISProperties* bag, const char* name) {
  // ChangeType does the conversion, so a stored 15 gives "15"; a missing property, a null property
  // or a value that cannot become a 32-bit integer gives empty text.
  CComPtr<ISProperty> property;
  CComVariant value;
  if (FAILED(bag->get_Item(CComVariant(name), &property)) || property == nullptr ||
      FAILED(property->get_Value(&value)) || FAILED(value.ChangeType(VT_I4))) {
    return Absent();
  }
  return scheduling::Decimal(value.lVal);
}

// A property as text by the platform's value-to-text conversion; empty when
// it cannot be read.
zq_utf8string ValueText(ISProperties* bag, const char* name) {
  // Unlike NumberText, any value the platform can turn into a BSTR is kept, such as a date for the
  // start and end times.
  CComPtr<ISProperty> property;
  CComVariant value;
  if (FAILED(bag->get_Item(CComVariant(name), &property)) || property == nullptr ||
      FAILED(property->get_Value(&value)) || FAILED(value.ChangeType(VT_BSTR))) {
    return Absent();
  }
  return WideToUtf8(value.bstrVal);
}

// Reads a processing-information property by its CComBSTR name; empty text when it is missing or
// cannot become a BSTR.
zq_utf8string ProcessingText(ISProcessingInfo* processing, const CComBSTR& name) {
  CComVariant value;
  if (FAILED(processing->GetPropertyValue(name, &value)) || FAILED(value.ChangeType(VT_BSTR))) return Absent();
  return WideToUtf8(value.bstrVal);
}

// Accepts one to ten ASCII digits, leading zeros included ("0012" passes); empty text, a sign, a
// space or an eleventh digit fails. The unsigned char cast keeps bytes above 127 from reaching
// std::isdigit as negative values.
bool IsDecimalId(const zq_utf8string& text) {
  if (text.empty() || text.size() > kMaxIdDigits) return false;
  for (char c : text.str()) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
  }
  return true;
}

// The application-level parameters every member below starts from.
struct ScheduleParameters {
  zq_utf8string userName;
  zq_utf8string password;
  zq_utf8string workingDir;
  // The destructor wipes the password on every way out of a member, early failure returns
  // included.
  ~ScheduleParameters() { session_core::WipeText(password); }
};

// Reads the user name, the password and the working directory in that order and stops at the first
// failure, naming the member in the error, as in "get application level password property failed
// in UpdateSchedProgs".
bool ReadParameters(ScheduleParameters& parameters, const char* member, zq_utf8string& err) {
  if (!NXSession::GetWQScheduleParameterUserName(parameters.userName)) {
    return Fail((std::string("get application level user property failed in ") + member).c_str(), err);
  }
  if (!NXSession::GetWQScheduleParameterUserPass(parameters.password)) {
    return Fail((std::string("get application level password property failed in ") + member).c_str(), err);
  }
  if (!NXSession::GetWQScheduleParameterWorkingDir(parameters.workingDir)) {
    return Fail((std::string("get application level working dir property failed in ") + member).c_str(), err);
  }
  return true;
}

// A null result from the conversion is thrown as E_OUTOFMEMORY, so no caller passes a null BSTR to
// a put method.
CComBSTR Bstr(const zq_utf8string& text) {
  CComBSTR out;
  out.Attach(Utf8ToBstr(text));
  if (out == nullptr) AtlThrow(E_OUTOFMEMORY);
  return out;
}

}  // namespace

// The error text of the read is dropped; the caller learns only whether it succeeded.
bool NXSession::GetWQScheduleParameterWorkingDir(zq_utf8string& value) {
  CComBSTR name(kWorkingDirProperty);
  zq_utf8string err;
  return GetApplicationLevelProperty(name, value, err);
}

bool NXSession::GetWQScheduleParameterUserName(zq_utf8string& value) {
  CComBSTR name(kUserNameProperty);
  zq_utf8string err;
  return GetApplicationLevelProperty(name, value, err);
}

// Goes through the encrypted getter, so `value` receives the decrypted clear text.
bool NXSession::GetWQScheduleParameterUserPass(zq_utf8string& value) {
  CComBSTR name(kPasswordProperty);
  zq_utf8string err;
  return GetApplicationLevelEncryptProperty(name, value, err);
}

// The first parameter is ignored. On success `text` holds the report; on failure it holds the
// error text instead, and the return value tells which.
bool NXSession::GetSchedProgsInfo(const unsigned char* /*unused*/, NXSession* session, zq_utf8string& text) {
  text.clear();
  zq_utf8string err;
  // The work runs in a lambda so that each early return still runs the destructors of
  // ScheduleParameters (wiping the password) and then reaches the step that copies the error into
  // `text`.
  const bool done = [&]() {
    ScheduleParameters parameters;
    if (!ReadParameters(parameters, "GetSchedProgsInfo", err)) return false;
    // The report starts with the application-level user name and working directory, each followed
    // by a tab; the password itself is never written into it.
    zq_utf8string report = parameters.userName + "\t" + parameters.workingDir + "\t";
    ISInfoStore* store = StoreOf(session, err);
    if (store == nullptr) return false;
    const std::string cuid = scheduling::kProgramCuid;
    // Matches the scheduler's program object by its CUID and every object whose parent CUID is
    // that CUID, so one query gives the program and its instances.
    const std::string query =
        "SELECT SI_ID, SI_CUID, SI_PROCESSINFO.SI_JOB_TYPE, SI_PROCESSINFO.SI_USER, SI_PROCESSINFO.SI_CRED_KEY, "
        "SI_PROCESSINFO.SI_WORKINGDIR, SI_PROCESSINFO.SI_JOB_PARAMETER, SI_PROCESSINFO.SI_JXP_TASK_NAME, "
        "SI_SCHEDULEINFO FROM CI_INFOOBJECTS WHERE SI_CUID='" + cuid + "' OR SI_PARENT_CUID='" + cuid + "'";
    CComPtr<ISInfoObjects> found;
    LONG count = 0;
    if (!session_query::CountedQuery(store, CComBSTR(query.c_str()), "query info objects failed in GetSchedProgsInfo",
                                     "get info object count failed in GetSchedProgsInfo", found, count, err)) {
      return false;
    }
    const CComBSTR taskName(WP_SI_JXP_TASK_NAME_W);
    const CComBSTR userName("SI_USER");
    const CComBSTR credential("SI_CRED_KEY");
    const CComBSTR workingDir("SI_WORKINGDIR");
    for (LONG i = 1; i <= count; ++i) {
      CComPtr<ISInfoObject> item;
      if (!session_query::ItemAt(found, i, item)) return Fail("get next info object failed in GetSchedProgsInfo", err);
      CComPtr<ISProcessingInfo> processing;
      if (FAILED(item->get_ProcessingInfo(&processing)) || processing == nullptr) {
        return Fail("get processing info failed in GetSchedProgsInfo", err);
      }
      CComPtr<ISSchedulingInfo> schedule;
      CComPtr<ISProperties> scheduleBag;
      if (FAILED(item->get_SchedulingInfo(&schedule)) || schedule == nullptr ||
          FAILED(schedule->get_Properties(&scheduleBag)) || scheduleBag == nullptr) {
        return Fail("get scheduling info failed in GetSchedProgsInfo", err);
      }
      LONG id = 0;
      if (FAILED(item->get_ID(&id))) return Fail("get info object id failed in GetSchedProgsInfo", err);
      CComBSTR objectCuid;
      if (FAILED(item->get_CUID(&objectCuid))) return Fail("get info object cuid failed in GetSchedProgsInfo", err);

      // The program object itself is labelled with a catalogue message in the session's locale;
      // each instance uses its own task name property. The session is known to be non-null here,
      // because StoreOf succeeded.
      const zq_utf8string task = WideToUtf8(objectCuid) == cuid
                                     ? scheduling::CatalogueText(scheduling::kProgramTaskMessage, session->GetLocale())
                                     : ProcessingText(processing, taskName);
      zq_utf8string passwordMatch;
      CComVariant stored;
      // The password field is "1" when the stored credential decrypts to the application-level
      // password, "0" when it decrypts to anything else, and empty when no credential can be read;
      // a credential that cannot be decrypted fails the whole report.
      if (SUCCEEDED(processing->GetPropertyValue(credential, &stored)) && SUCCEEDED(stored.ChangeType(VT_BSTR))) {
        zq_utf8string clear;
        zq_utf8string scratch;
        if (!_getScramblerDecryptedValue(CComBSTR(stored.bstrVal), &clear, &scratch)) {
          return Fail("decrypting password failed in GetSchedProgsInfo", err);
        }
        passwordMatch = clear == parameters.password ? "1" : "0";
        session_core::WipeText(clear);
      } else {
        Absent();  // no stored password: the field stays empty
      }
      NxScheduleType kind = 0;
      // When the type cannot be read, the type field is left empty and the period falls to the
      // default case, which leaves it empty.
      const bool kindRead = SUCCEEDED(schedule->get_Type(&kind));
      if (!kindRead) {
        kind = 0;
        Absent();
      }
      const zq_utf8string minutes = NumberText(scheduleBag, "SI_SCHEDULE_INTERVAL_MINUTES");
      const zq_utf8string hours = NumberText(scheduleBag, "SI_SCHEDULE_INTERVAL_HOURS");
      const zq_utf8string months = NumberText(scheduleBag, "SI_SCHEDULE_INTERVAL_MONTHS");
      const zq_utf8string nthDay = NumberText(scheduleBag, "SI_SCHEDULE_INTERVAL_NTHDAY");
      const zq_utf8string nDays = NumberText(scheduleBag, "SI_SCHEDULE_INTERVAL_NDAYS");
      CComPtr<ISCalendarRunDays> days;
      // The calendar days are fetched for every type, so a failure here aborts the whole report
      // even for types that never use them.
      if (FAILED(schedule->get_CalendarRunDays(&days)) || days == nullptr) {
        return Fail("fetching Weekly type Calendar Days failed in GetSchedProgrsInfo", err);
      }
      LONG dayCount = 0;
      if (FAILED(days->get_Count(&dayCount))) return Fail("get Calendar Day count failed in GetSchedProgrsInfo", err);

      zq_utf8string period;
      // Period by type: 1 gives hours and minutes (2 and 30 give "2,30"), 2 the number of days, 3
      // the run weekdays in order (2 and 4 give "2,4"), 4 the months, 5 the nth day, 8 week then
      // weekday of the first calendar day; any other type gives an empty period.
      switch (kind) {
        case 1:
          period = hours + "," + minutes;
          break;
        case 2:
          period = nDays;
          break;
        case 3:
          for (LONG d = 1; d <= dayCount; ++d) {
            CComPtr<ISCalendarRunDay> day;
            if (FAILED(days->get_Item(CComVariant(d), &day)) || day == nullptr) {
              return Fail("get Calendar Day failed in GetSchedProgrsInfo", err);
            }
            LONG dayOfWeek = 0;
            if (FAILED(day->get_DayOfWeek(&dayOfWeek))) {
              return Fail("get Calendar DayOfWeek failed in GetSchedProgrsInfo", err);
            }
            // The comma goes only before the second and later days, so one day gives "2" with no
            // trailing comma.
            if (d > 1) period += ",";
            period += scheduling::Decimal(dayOfWeek);
          }
          break;
        case 4:
          period = months;
          break;
        case 5:
          period = nthDay;
          break;
        case 8: {
          CComPtr<ISCalendarRunDay> day;
          LONG dayOfWeek = 0;
          LONG week = 0;
          const char* failed = nullptr;
          if (FAILED(days->get_Item(CComVariant(LONG{1}), &day)) || day == nullptr) {
            failed = "get Calendar Day (XthDayNthWeek) failed in GetSchedProgrsInfo";
          } else if (FAILED(day->get_DayOfWeek(&dayOfWeek))) {
            failed = "get Calendar XthDayOfWeek failed in GetSchedProgrsInfo";
          } else if (FAILED(day->get_WeekNumber(&week))) {
            failed = "get Calendar NthWeek failed in GetSchedProgrsInfo";
          }
          // A type 8 read failure is logged and leaves the period empty instead of failing the
          // report, unlike the day reads of type 3.
          if (failed != nullptr) {
            PXLogError(lqtools::kLogLevelStandard, kPeriodCaption, "%s", failed);
            Absent();  // handled here: the period stays empty
          } else {
            period = scheduling::Decimal(week) + "," + scheduling::Decimal(dayOfWeek);
          }
          break;
        }
        default:
          break;
      }
      // Each object adds nine tab-terminated fields in this order: id, task, user, password match,
      // working directory, start time, end time, type, period.
      report += scheduling::Decimal(id) + "\t";
      report += task + "\t";
      report += ProcessingText(processing, userName) + "\t";
      report += passwordMatch + "\t";
      report += ProcessingText(processing, workingDir) + "\t";
      report += ValueText(scheduleBag, "SI_STARTTIME") + "\t";
      report += ValueText(scheduleBag, "SI_ENDTIME") + "\t";
      report += (kindRead ? scheduling::Decimal(kind) : zq_utf8string()) + "\t";
      report += period + "\t";
    }
    text = report;
    return true;
  }();
  if (!done) text = err;
  return done;
}

// Points each selected program object's binary program at the application-level user, password and
// working directory, then commits all of them at once; on failure `err` holds the reason.
bool NXSession::UpdateSchedProgs(const unsigned char* ids, NXSession* session, zq_utf8string& err) {
  err.clear();
  ScheduleParameters parameters;
  if (!ReadParameters(parameters, "UpdateSchedProgs", err)) return false;
  // Only decimal ids reach the query, each quoted, with "," only between two.
  std::string idList;
  const unsigned char* at = ids;
  // Each pass takes one field from `ids`, then stops at the terminating zero or steps over the one
  // character after the field. Empty fields are skipped, so the fields 5, empty, 7 give the list
  // '5','7'.
  while (at != nullptr) {
    zq_utf8string field;
    at = ExtractString(at, field);
    if (!field.empty()) {
      // A single field that is not a decimal id rejects the whole call before any query runs.
      if (!IsDecimalId(field)) return Fail("invalid info object ids given in UpdateSchedProgs", err);
      if (!idList.empty()) idList += ",";
      idList += "'" + field.str() + "'";
    }
    if (*at == '\0') break;
    ++at;
  }
  // Input whose fields are all empty gets the same error as input with a bad id.
  if (idList.empty()) return Fail("invalid info object ids given in UpdateSchedProgs", err);
  ISInfoStore* store = StoreOf(session, err);
  if (store == nullptr) return false;
  const std::string query =
      "SELECT SI_ID, SI_PROCESSINFO.SI_USER, SI_PROCESSINFO.SI_CRED_KEY, SI_PROCESSINFO.SI_WORKINGDIR, "
      "SI_PROCESSINFO.SI_TYPE, SI_PROCESSINFO.SI_ARGS FROM CI_INFOOBJECTS WHERE SI_ID IN (" + idList + ")";
  CComPtr<ISInfoObjects> found;
  LONG count = 0;
  if (!session_query::CountedQuery(store, CComBSTR(query.c_str()), "query for info objects failed in UpdateSchedProgs",
                                   "get info object count failed in UpdateSchedProgs", found, count, err)) {
    return false;
  }
  // Only a result with no objects at all is rejected; ids that match nothing, while others match,
  // are passed over.
  if (count == 0) return Fail("invalid info object ids given in UpdateSchedProgs", err);
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<ISInfoObject> item;
    if (!session_query::ItemAt(found, i, item)) return Fail("get next info object failed in UpdateSchedProgs", err);
    CComPtr<ISProgram> program;
    CComPtr<ISBinaryProgram> binary;
    // Each object must be a program with a binary program. The first one that is not returns
    // before the commit, so none of the changes made so far are saved.
    if (FAILED(item->QueryInterface(ISProgram::iid, reinterpret_cast<void**>(&program))) || program == nullptr ||
        FAILED(program->get_BinaryProgram(&binary)) || binary == nullptr) {
      return Fail("can not get binary program interface in UpdateSchedProgs", err);
    }
    CComBSTR arguments;
    // The arguments are read and written back unchanged.
    if (FAILED(binary->get_Arguments(&arguments))) {
      return Fail("can not get binary program arguments in UpdateSchedProgs", err);
    }
    if (FAILED(binary->put_Arguments(arguments))) {
      return Fail("can not set binary program arguments interface in UpdateSchedProgs", err);
    }
    if (FAILED(binary->put_UserName(Bstr(parameters.userName)))) {
      return Fail("put user name failed in UpdateSchedProgs", err);
    }
    // The temporary copy of the password is wiped right after the put and before its result is
    // checked, so the wipe also happens when the put fails.
    CComBSTR password = Bstr(parameters.password);
    const HRESULT passwordSet = binary->put_Password(password);
    session_core::WipeBstr(password);
    if (FAILED(passwordSet)) return Fail("put password  failed in UpdateSchedProgs", err);
    if (FAILED(binary->put_WorkingDirectory(Bstr(parameters.workingDir)))) {
      return Fail("put program working dir  failed in UpdateSchedProgs", err);
    }
  }
  // One commit saves the changes to every object in the collection together.
  if (FAILED(store->Commit(found))) {
    return Fail("commiting the info object changes in the info store failed in UpdateSchedProgs", err);
  }
  return true;
}
