// Reaching the connection-server component the way the library does, and a
// test database file.
#ifndef TESTS_PLATFORM_CSEX_CS_TEST_SUPPORT_H
#define TESTS_PLATFORM_CSEX_CS_TEST_SUPPORT_H

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "csex/csex.h"
#include "mevrin/izq_factory.h"
#include "mevrin/izq_ptr.h"

namespace cs_testing {

// Creates the csEX root object, throwing if the create call returns a negative result, and queries
// it for the interface named by iid.
template <class I>
izq_ptr<I> Component(const char* iid) {
  IZqUnknown* root = nullptr;
  if (izq_CoCreateInstance("csEX", &root) < 0) throw std::runtime_error("no csEX");
  // holder adopts the root's created reference, so that reference is dropped when the function
  // returns; the returned pointer is the one query produced.
  auto holder = izq_ptr<IZqUnknown>::adopt(root);
  return izq_ptr<I>::query(root, iid);
}

// A job of the driver over `jobSpec`, as its result-set interface.
inline izq_ptr<IConnectionServer::Job> MakeJob(const std::string& name, const std::string& variant,
                                               const std::string& jobSpec, const std::string& propertySpec) {
  // The driver is found by name and variant through the environment, then adopted so its reference
  // is released at the end.
  auto env = Component<IConnectionServer::Environment>("ICS_ENVIRONMENT");
  IConnectionServer::Driver* rawDriver = nullptr;
  env->lookupDriver(&rawDriver, name, variant);
  auto driver = izq_ptr<IConnectionServer::Driver>::adopt(rawDriver);
  ConnectionServer::JobPropertySet props;
  // Turns the property text, such as "FETCH_SIZE=2" or "USER=...;PASSWORD=...", into the set
  // passed to createJob.
  driver->makeJobPropertySet(props, propertySpec);
  auto factory = Component<IConnectionServer::JobFactory>("ICS_JOBFACTORY");
  IZqUnknown* job = nullptr;
  // jobSpec is the database path for the SQLite driver and the script name for the Scripted
  // driver.
  factory->createJob(&job, jobSpec, name, variant, props);
  auto holder = izq_ptr<IZqUnknown>::adopt(job);
  // The job is handed out as its result-set interface; holder drops the reference that createJob
  // returned.
  return izq_ptr<IConnectionServer::Job>::query(job, "ICS_JOB_RESULTSET");
}

// Applies the fetch types the library applies by default.
inline void DefaultFetchTypes(ConnectionServer::DescriptionSet& set) {
  for (std::size_t i = 0; i < set.GetCount(); ++i) {
    auto& c = set[i];
    const int32_t r = c.GetReportedType();
    // A column reported as 2 is replaced whole by a fetch description, which the SQLite test reads
    // back as text of size 10000.
    if (r == 2) {
      c = ConnectionServer::ColumnDescription(3, 10000);
      continue;
    }
    // Maps the reported type to a fetch type: 7 to 13 give 12, 14 to 16 give 16, 17, 18 and 19
    // give 20, 21 and 22, and anything else gives 3. For example, a reported 10 becomes 12 and a
    // reported 15 becomes 16. ComputeSize runs after the type is set.
    c.SetCType(r >= 7 && r <= 13 ? 12 : r >= 14 && r <= 16 ? 16 : r == 17 ? 20 : r == 18 ? 21 : r == 19 ? 22 : 3);
    c.ComputeSize();
  }
}

// A database file made by the test, removed at the end.
class TempDatabase {
 public:
  explicit TempDatabase(const std::string& sql) {
    char pattern[] = "/tmp/tessaran-csex-XXXXXX";
    // mkstemp replaces the XXXXXX and creates the file; only its name is kept, so the descriptor
    // is closed at once.
    const int fd = mkstemp(pattern);
    if (fd < 0) throw std::runtime_error("mkstemp");
    close(fd);
    path_ = pattern;
    sqlite3* db = nullptr;
    if (sqlite3_open(path_.c_str(), &db) != SQLITE_OK) throw std::runtime_error("open");
    char* err = nullptr;
    // sqlite3_exec runs every statement in sql in turn and stops at the first error.
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // The message is copied before sqlite3_free releases it.
    const std::string message = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    // Thrown only after the connection is closed, so the handle is not left open.
    if (rc != SQLITE_OK) throw std::runtime_error(message);
  }
  // Removes the database file when the object is destroyed.
  ~TempDatabase() { unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace cs_testing

#endif  // TESTS_PLATFORM_CSEX_CS_TEST_SUPPORT_H
