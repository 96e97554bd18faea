// What tests set and see of the connection-server stand-in.
//
// The "Scripted" driver (factory name "Scripted", variant "1") answers a job
// spec with the script registered under it: columns with exact reported
// types, rows of cells, a batch size, and the errors and codes to give at
// each step. The counters show how many jobs were made and live and how
// many fetches were aborted, for every driver; References shows the
// references held on the environment, drivers, job factories and jobs, and
// FailRelease makes one release of them throw.
#ifndef CSEX_TESTING_H
#define CSEX_TESTING_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "csex/brenquil.h"
#include "csex/cell.h"

namespace csex {
namespace testing {

struct ScriptedColumn {
  std::string name;
  int32_t reportedType = 1;
  std::size_t size = 255;
};

struct Script {
  std::vector<ScriptedColumn> columns;
  std::vector<std::vector<Cell>> rows;
  std::size_t batchSize = 2;
  int32_t executeCode = 0;  // 3: the statement cannot run
  std::optional<ConnectionServer::Error> createError;
  std::optional<ConnectionServer::Error> describeError;
  std::optional<ConnectionServer::Error> executeError;
  std::optional<ConnectionServer::Error> abortError;
  std::optional<ConnectionServer::Error> releaseError;  // thrown by the job's last release
  bool releaseThrowsOther = false;  // the job's last release throws std::runtime_error
  int fetchErrorAtBatch = -1;  // the batch (0 = the first) whose fetch throws "Fetch"
  bool nullJob = false;        // job creation hands out no object
  bool noResultSetInterface = false;  // the job does not answer "ICS_JOB_RESULTSET"
};

void SetScript(const std::string& jobSpec, Script script);
void ClearScripts();

struct Counters {
  uint64_t jobsCreated = 0;
  int64_t jobsLive = 0;
  uint64_t fetchesAborted = 0;
};
Counters GetCounters();

// The counted objects the component hands out, by kind.
enum class ObjectKind { Environment, Driver, JobFactory, Job };
// References held now on every object of `kind`: what a caller took and has
// not released yet.
int64_t References(ObjectKind kind);
// After `skip` releases of objects of `kind` that pass, the next one lets its
// reference go and then throws `error`.
void FailRelease(ObjectKind kind, ConnectionServer::Error error, int skip = 0);

}  // namespace testing
}  // namespace csex

#endif  // CSEX_TESTING_H
