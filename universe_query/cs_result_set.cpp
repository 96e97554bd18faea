// One SQL statement on a universe's connection, through the connection
// server: job creation, column description, execution and typed reads.
#include "tessaran/cs_result_set.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "csex/brenquil.h"
#include "csex/cs_interfaces.h"
#include "lqtools/catalogue.h"
#include "lqtools/log.h"
#include "lqtools/text.h"
#include "mevrin/izq_ptr.h"
#include "mevrin/zq_exception.h"
#include "universe_query/cs_job_factory.h"

namespace {

using namespace ConnectionServer;

// Fetches the numbered text from the toolsmsg catalogue; the empty default locale is passed on as
// it is.
zq_utf8string Message(int number, const zq_utf8string& locale = "") {
  zq_utf8string text;
  get_msg_locale("toolsmsg", locale, number, text);
  return text;
}

void LogError(const char* context, const std::string& text) {
  const std::string caption = std::string(context) + " :: " + text;
  PXLogError(16, caption.c_str(), "%s", "");
}

std::string ErrorText(const Error& e) { return "CSError : TYPE : " + e.GetType() + "; MESSAGE : " + e.GetText(); }

// Lets go of a component reference with the component's release inside a
// try: izq_ptr's own reset cannot pass an exception on, so a release that
// throws there would end the process. A failure is logged under `context`:
// a connection-server error with its text, anything else as `otherText`.
template <class T>
void ReleaseLogged(izq_ptr<T>& holder, const char* context, const char* otherText) noexcept {
  // Detaching first empties the holder, so izq_ptr's own destructor has nothing left to release
  // afterwards.
  T* const released = holder.detach();
  if (released == nullptr) return;
  try {
    released->Release();
  } catch (const Error& e) {
    LogError(context, ErrorText(e));
  } catch (...) {
    LogError(context, otherText);
  }
}

// Releases a local reference through ReleaseLogged when its scope ends, on
// every path out; declared after the reference, so it runs first.
template <class T>
class ReleaseAtExit {
 public:
  ReleaseAtExit(izq_ptr<T>& held, const char* context) : held_(held), context_(context) {}
  ReleaseAtExit(const ReleaseAtExit&) = delete;
  ReleaseAtExit& operator=(const ReleaseAtExit&) = delete;
  ~ReleaseAtExit() { ReleaseLogged(held_, context_, "Exception caught"); }

 private:
  izq_ptr<T>& held_;
  const char* context_;
};

// Maps a requested column kind to the type it is fetched as; CS_DATETIME and any other value reach
// the default, CT_TIMESTAMP.
CType FetchTypeOf(CS_MappedType kind) {
  switch (kind) {
    case CS_STRING: return CT_TEXT;
    case CS_INTEGER: return CT_LONG;
    case CS_DOUBLE: return CT_DOUBLE;
    case CS_DATE: return CT_DATE;
    case CS_TIME: return CT_TIME;
    default: return CT_TIMESTAMP;
  }
}

// The reverse of FetchTypeOf, used to report columns; a fetch type with no kind gives CS_OTHER.
CS_MappedType KindOf(CType type) {
  switch (type) {
    case CT_TEXT: return CS_STRING;
    case CT_LONG: return CS_INTEGER;
    case CT_DOUBLE: return CS_DOUBLE;
    case CT_DATE: return CS_DATE;
    case CT_TIME: return CS_TIME;
    case CT_TIMESTAMP: return CS_DATETIME;
    default: return CS_OTHER;
  }
}

// The text of a double that reads back as the same double: integral values
// that a double holds exactly are written in full, without exponent.
std::string DoubleText(double v) {
  // 2^53 bounds the integers a double holds exactly: 3.0 gives "3" and 1e15 gives
  // "1000000000000000", while 0.5 or 1e20 go to to_chars, whose shortest form reads back as the
  // same double.
  if (std::isfinite(v) && std::trunc(v) == v && std::fabs(v) <= 9007199254740992.0)
    return std::to_string(static_cast<long long>(v));
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}

}  // namespace

class CSResultSetImpl {
 public:
  // Makes sure the process's job factory exists; a failure leaves the
  // constructor of the result set.
  struct FactoryGuard {
    // Any exception from getOrCreate leaves this constructor and so the result set's constructor.
    // The local reference is dropped straight away, since the holder keeps its own.
    FactoryGuard() {
      auto factory = JobFactoryHolder().getOrCreate(kConnectionServerClsId);
      ReleaseLogged(factory, "CSResultSetImpl::CSResultSetImpl", "Exception caught");
    }
  };
  FactoryGuard guard;  // the first member: nothing else is built without the factory

  CSResultSetImpl(const UnvConnection& connection, const zq_utf8string& sql,
                  const std::map<unsigned short, CS_MappedType>& columnTypes) {
    // execute runs only after the job and the description are set; when init fails, the status
    // already names the step that failed.
    if (init(connection, sql, columnTypes)) execute(sql);
  }

  ~CSResultSetImpl() {
    results.reset();  // aborts an unfinished fetch
    // The job is released only after the results are gone; a release that fails is logged instead
    // of ending the process.
    ReleaseLogged(job, "CSResultSetImpl::~CSResultSetImpl", "Error caught while releasing CS_Factory and CS_Job");
  }

  bool init(const UnvConnection& connection, const zq_utf8string& sql,
            const std::map<unsigned short, CS_MappedType>& columnTypes) {
    PXLogInformation(16, "CSResultSet::init : entering", "%s", sql.c_str());
    // ok records the first failing step; describing is skipped when no job was made.
    bool ok = true;
    if (!getJob(connection)) {
      status = CS_JOB_FAILED;
      ok = false;
    } else if (!setDescriptionSet(sql, columnTypes)) {
      status = CS_DESCRIBE_FAILED;
      ok = false;
    }
    PXLogInformation(16, "CSResultSet::init : exiting", "%s", sql.c_str());
    return ok;
  }

  bool getJob(const UnvConnection& connection) {
    constexpr char kContext[] = "CSResultSet::getJob";
    try {
      // The environment and driver are fetched again on every call and let go on leaving, whether
      // by return or by throw.
      auto environment = EnvironmentHolder().getOrCreate(kConnectionServerClsId);
      const ReleaseAtExit<IConnectionServer::Environment> environmentReleased(environment, kContext);
      IConnectionServer::Driver* rawDriver = nullptr;
      environment->lookupDriver(&rawDriver, connection.factoryName.str(), connection.factoryVariant.str());
      auto driver = izq_ptr<IConnectionServer::Driver>::adopt(rawDriver);
      const ReleaseAtExit<IConnectionServer::Driver> driverReleased(driver, kContext);
      // A missing driver becomes an Error, so it is logged through the same catch as the
      // component's own errors.
      if (!driver) throw Error("Environment", "no driver");
      JobPropertySet properties;
      driver->makeJobPropertySet(properties, connection.propertySpec.str());
      // The logon name and password go into the properties only when the property set's
      // authentication mode reads 1 and the connection carries a user.
      if (properties.GetSInt32Property(PropertySet::AUTHENTICATION_MODE) == 1 && !connection.dbUser.empty()) {
        properties.SetStringProperty(PropertySet::USER, connection.dbUser.str());
        properties.SetStringProperty(PropertySet::PASSWORD, connection.dbPassword.str());
      }
      // Non-empty property text replaces whatever text makeJobPropertySet set.
      if (!connection.propertyText.empty()) properties.text = connection.propertyText.str();

      // get() does not create anything. FactoryGuard made the factory when this object was built,
      // and an empty reference leaves job empty, which is reported below.
      auto factory = JobFactoryHolder().get();
      const ReleaseAtExit<IConnectionServer::JobFactory> factoryReleased(factory, kContext);
      if (factory) {
        IZqUnknown* created = nullptr;
        factory->createJob(&created, connection.jobSpec.str(), connection.factoryName.str(),
                           connection.factoryVariant.str(), properties);
        auto object = izq_ptr<IZqUnknown>::adopt(created);
        const ReleaseAtExit<IZqUnknown> objectReleased(object, kContext);
        // job holds the object's result-set interface; the created object's own reference is
        // released at scope end.
        job = izq_ptr<IConnectionServer::Job>::query(object.get(), "ICS_JOB_RESULTSET");
      }
      if (!job) {
        LogError(kContext, "Could not create a Job from the JobFactory");
        return false;
      }
      return true;
    } catch (const Error& e) {
      LogError(kContext, ErrorText(e));
    } catch (...) {
      LogError(kContext, "Exception caught");
    }
    return false;
  }

  bool setDescriptionSet(const zq_utf8string& sql, const std::map<unsigned short, CS_MappedType>& columnTypes) {
    constexpr char kContext[] = "CSResultSet::setDescriptionSet";
    if (!job) return false;
    try {
      // Cleared before describe, so the count and the description cover only this statement.
      columnCount = 0;
      description.Clear();
      job->describe(sql.str(), description);
      for (std::size_t i = 0; i < description.GetCount(); ++i) {
        ColumnDescription& column = description[i];
        // columnCount equals i here, so the map is keyed by column position. With {1: CS_DOUBLE},
        // column 1 is fetched as CT_DOUBLE and every other column by its reported type.
        const auto wanted = columnTypes.find(static_cast<unsigned short>(columnCount));
        // Kinds outside the CS_STRING to CS_DATETIME range of the enum fall back to the reported
        // type.
        if (wanted != columnTypes.end() && wanted->second >= CS_STRING && wanted->second <= CS_DATETIME) {
          column.SetCType(FetchTypeOf(wanted->second));
          column.ComputeSize();
        } else {
          applyDefaultFetchType(column);
        }
        ++columnCount;
      }
      return true;
    } catch (const Error& e) {
      LogError(kContext, ErrorText(e));
    } catch (...) {
      LogError(kContext, "Exception caught");
    }
    return false;
  }

  static void applyDefaultFetchType(ColumnDescription& column) {
    const int32_t reported = column.GetReportedType();
    // Reported type 2 gets a whole new description, text of size 10000, that keeps only the name
    // and the reported type.
    if (reported == 2) {
      ColumnDescription text(CT_TEXT, 10000);
      text.SetName(column.GetName());
      text.SetReportedType(reported);
      column = text;
      return;
    }
    CType type = CT_TEXT;
    // Ranges of the reported type pick the fetch type: 15 gives CT_DOUBLE and 18 gives CT_DATE.
    // Any value not listed is fetched as text.
    if (reported >= 7 && reported <= 13) {
      type = CT_LONG;
    } else if (reported >= 14 && reported <= 16) {
      type = CT_DOUBLE;
    } else if (reported == 17) {
      type = CT_TIME;
    } else if (reported == 18) {
      type = CT_DATE;
    } else if (reported == 19) {
      type = CT_TIMESTAMP;
    }
    column.SetCType(type);
    column.ComputeSize();
  }

  bool execute(const zq_utf8string& sql) {
    constexpr char kContext[] = "CSResultSet::execute";
    PXLogInformation(16, "CSResultSet::execute : entering", "%s", sql.c_str());
    // Set before the job check, so an execute that fails leaves the status at CS_EXECUTING.
    status = CS_EXECUTING;
    if (!job) return false;
    try {
      // The result set is laid out from the description, so the fetch types chosen in
      // setDescriptionSet decide how fields are read.
      results = std::make_unique<ResultSet>(description);
      // Only a return of 3 counts as failure; every other value goes on as executed.
      if (job->execute(sql.str(), *results) == 3) {
        LogError(kContext, "Fatal error sent from CS");
        return false;
      }
      row = 0;
      status = CS_EXECUTED;
      PXLogInformation(16, "CSResultSet::execute : exiting", "%s", sql.c_str());
      return true;
    } catch (const Error& e) {
      LogError(kContext, ErrorText(e));
    } catch (...) {
      LogError(kContext, "Exception caught");
    }
    return false;
  }

  // row indexes the rows buffered in the current record set; having no results counts as the end.
  bool atEnd() const { return !results || row >= results->GetRecordSet().GetRowCount(); }

  bool next() {
    // The first call only enters fetching, so row 0 is the first row read; later calls advance.
    if (status == CS_EXECUTED) {
      status = CS_FETCHING;
    } else if (status == CS_FETCHING) {
      if (!atEnd()) {
        ++row;
        RecordSet& records = results->GetRecordSet();
        // With 3 rows buffered, the first three calls read rows 0 to 2. The fourth reaches row 3,
        // fetches the next block and returns false only if that block is empty.
        if (row == records.GetRowCount()) {
          try {
            // Only connection-server errors are caught; any other exception passes out of Next.
            records.fetchNext();
          } catch (const Error& e) {
            // Not the end of the data: the host sees the failure in the
            // status, the reason stays in the log.
            LogError("CSResultSet::Next", ErrorText(e));
            status = CS_FETCH_FAILED;
            row = 0;
            return false;
          }
          row = 0;
        }
      }
    } else {
      // Any status other than executed or fetching, a failed fetch included, reads as no more
      // rows.
      return false;
    }
    return !atEnd();
  }

  // The check every field read runs first; 0 when the read may go on.
  int check(unsigned short index, zq_utf8string& err, const CType* wanted, std::size_t wantedCount) {
    // Returns 2 when not fetching, 3 for a column past the described count and 4 for a type not in
    // `wanted`. A null `wanted` accepts any type.
    if (status != CS_FETCHING) {
      err = Message(129);
      return 2;
    }
    if (index >= columnCount) {
      err = Message(130);
      return 3;
    }
    if (wanted != nullptr) {
      const CType type = description[index].GetCType();
      bool matches = false;
      for (std::size_t i = 0; i < wantedCount; ++i) matches = matches || wanted[i] == type;
      if (!matches) {
        err = Message(131);
        return 4;
      }
    }
    return 0;
  }

  template <class Read>
  int read(unsigned short index, bool& isNull, zq_utf8string& err, const CType* wanted, std::size_t wantedCount,
           Read&& readValue) {
    const int checked = check(index, err, wanted, wantedCount);
    if (checked != 0) return checked;
    constexpr char kContext[] = "CSResultSet::getFieldValue";
    try {
      // Reached only after check has confirmed fetching and the column index.
      const Field& field = results->GetRecordSet().GetRow(row).at(index);
      isNull = field.IsNull();
      // A null field returns 0 and leaves the caller's value untouched.
      if (isNull) return 0;
      return readValue(field);
    } catch (const Error& e) {
      const std::string text = ErrorText(e);
      LogError(kContext, text);
      // Message 127 gets the connection-server text added by PXFormatMessage; other exceptions get
      // message 128 alone.
      err = Message(127);
      PXFormatMessage(err, text);
      return 1;
    } catch (...) {
      LogError(kContext, "Exception caught");
      err = Message(128);
      return 1;
    }
  }

  // Held for the object's life; empty when getJob failed.
  izq_ptr<IConnectionServer::Job> job;
  DescriptionSet description;
  std::unique_ptr<ResultSet> results;
  // Position within the current record set, reset to 0 for each fetched block.
  std::size_t row = 0;
  CS_Status status = CS_INITIAL;
  // Number of described columns, against which check bounds field indexes.
  std::size_t columnCount = 0;
};

CSResultSet::CSResultSet(const UnvConnection& connection, const zq_utf8string& sql) {
  // No requested types, so every column is fetched by its reported type.
  const std::map<unsigned short, CS_MappedType> none;
  impl = std::make_unique<CSResultSetImpl>(connection, sql, none);
}

CSResultSet::CSResultSet(const UnvConnection& connection, const zq_utf8string& sql,
                         std::map<unsigned short, CS_MappedType>& columnTypes)
    : impl(std::make_unique<CSResultSetImpl>(connection, sql, columnTypes)) {}

CSResultSet::~CSResultSet() = default;

CS_Status CSResultSet::GetStatus() { return impl->status; }

void CSResultSet::GetStatusError(const zq_utf8string& locale, zq_utf8string& out) {
  const int s = impl->status;
  // Statuses 0 to 4 read messages 121 to 125, so status 3 gives 124. A failed fetch gives 132, and
  // any other status clears `out`.
  if (s >= 0 && s <= 4) {
    out = Message(121 + s, locale);
  } else if (s == CS_FETCH_FAILED) {
    out = Message(132, locale);
  } else {
    out.clear();
  }
}

int CSResultSet::GetFieldCount() { return -1; }

int CSResultSet::GetDescriptionSet(std::map<unsigned short, CS_MappedType>& columns, zq_utf8string& err) {
  try {
    columns.clear();
    // Without a job the map is left empty and the call still succeeds.
    if (!impl->job) return 0;
    // Keys are column positions; each value is the kind of the type its column is fetched as.
    for (std::size_t i = 0; i < impl->description.GetCount(); ++i)
      columns[static_cast<unsigned short>(i)] = KindOf(impl->description[i].GetCType());
    return 0;
  } catch (...) {
    LogError("CSResultSet::getDescriptionSet", "Exception caught");
    err = Message(126);
    return 1;
  }
}

bool CSResultSet::Next() { return impl->next(); }

int CSResultSet::GetFieldValue(unsigned short index, zq_utf8string& value, bool& isNull, zq_utf8string& err,
                               bool trim) {
  // No type list, so any type passes check; the switch below takes text, long and double, where a
  // long of 42 gives "42".
  return impl->read(index, isNull, err, nullptr, 0, [&](const Field& field) {
    switch (field.GetCType()) {
      case CT_TEXT: {
        field.Value(value.str());
        if (trim) CleanAfter(value);
        return 0;
      }
      case CT_LONG: {
        int32_t v = 0;
        field.Value(v);
        value = std::to_string(v);
        return 0;
      }
      case CT_DOUBLE: {
        double v = 0;
        field.Value(v);
        value = DoubleText(v);
        return 0;
      }
      // Date and time columns are refused here with code 4 and message 131.
      default:
        err = Message(131);
        return 4;
    }
  });
}

int CSResultSet::GetFieldValue(unsigned short index, int& value, bool& isNull, zq_utf8string& err) {
  static const CType kLong[] = {CT_LONG};
  // Only CT_LONG columns pass; the 32-bit value is assigned to `value`.
  return impl->read(index, isNull, err, kLong, 1, [&](const Field& field) {
    int32_t v = 0;
    field.Value(v);
    value = v;
    return 0;
  });
}

int CSResultSet::GetFieldValue(unsigned short index, double& value, bool& isNull, zq_utf8string& err) {
  static const CType kDouble[] = {CT_DOUBLE};
  return impl->read(index, isNull, err, kDouble, 1, [&](const Field& field) {
    field.Value(value);
    return 0;
  });
}

int CSResultSet::GetFieldValue(unsigned short index, CDateEx& value, bool& isNull, zq_utf8string& err) {
  // Any of the three date and time types passes, and each becomes a CDateEx.
  static const CType kDates[] = {CT_TIME, CT_DATE, CT_TIMESTAMP};
  return impl->read(index, isNull, err, kDates, 3, [&](const Field& field) {
    switch (field.GetCType()) {
      case CT_DATE: {
        Date d;
        // The date starts at year 1, month 1, day 1 before Value fills it.
        d.year = 1;
        d.month = 1;
        d.day = 1;
        field.Value(d);
        value = CDateEx(d.year, d.month, d.day, 0, 0, 0);
        break;
      }
      case CT_TIME: {
        Time t;
        field.Value(t);
        // A time gets zero year, month and day.
        value = CDateEx(0, 0, 0, t.hour, t.minute, t.second);
        break;
      }
      // Only CT_TIMESTAMP arrives here, since check admitted just the three types.
      default: {
        Timestamp ts;
        ts.year = 1;
        ts.month = 1;
        ts.day = 1;
        field.Value(ts);
        value = CDateEx(ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second);
        break;
      }
    }
    return 0;
  });
}
