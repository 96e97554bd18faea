// The scripted driver: rows, reported types, codes and errors exactly as a
// test registered them for a job spec; no SQL is read.
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "csex/cell.h"
#include "csex/cs_interfaces.h"
#include "csex/drivers.h"
#include "csex/testing.h"

namespace csex {
namespace {

using namespace ConnectionServer;
using testing::Script;

// Scripts are stored per job spec under the mutex, because tests and jobs may reach them from
// different threads.
struct Scripts {
  std::mutex mutex;
  std::map<std::string, Script> byJobSpec;
};

Scripts& TheScripts() {
  static Scripts scripts;
  return scripts;
}

class ScriptedCursor : public GenericJob {
 public:
  // Keeps its own copy of the script and the fetch type and size of each column, in description
  // order.
  ScriptedCursor(const Script& script, const DescriptionSet& columns) : script_(script) {
    for (std::size_t i = 0; i < columns.GetCount(); ++i) {
      types_.push_back(columns[i].GetCType());
      sizes_.push_back(columns[i].GetSize());
    }
  }

  std::size_t fetch(std::vector<Row>& batch) override {
    // The batch number is compared before it advances, so fetchErrorAtBatch 0 fails the first
    // fetch. A failed fetch still counts as a batch.
    if (batchNumber_++ == script_.fetchErrorAtBatch) throw Error("Fetch", "the connection was lost");
    // A scripted batch size of 0 is treated as 1 row per fetch.
    const std::size_t size = script_.batchSize == 0 ? 1 : script_.batchSize;
    // The batch vector grows but never shrinks, and only the first count rows returned are valid.
    if (batch.size() < size) batch.resize(size);
    std::size_t count = 0;
    while (count < size && next_ < script_.rows.size()) {
      const auto& cells = script_.rows[next_++];
      Row& row = batch[count++];
      row.resize(types_.size());
      for (std::size_t c = 0; c < types_.size(); ++c) {
        // Missing cells become null, and cells beyond the described columns are ignored.
        const Cell cell = c < cells.size() ? cells[c] : Cell::Null();
        ConvertInto(row[c], types_[c], sizes_[c], cell.kind, cell.integer, cell.real, cell.text.data(),
                    cell.text.size());
      }
    }
    return count;
  }

  // The abort is counted even when the scripted abort error is then thrown.
  void AbortFetching() override {
    ++Counters().fetchesAborted;
    if (script_.abortError) throw *script_.abortError;
  }

 private:
  Script script_;
  std::vector<CType> types_;
  std::vector<std::size_t> sizes_;
  std::size_t next_ = 0;
  int batchNumber_ = 0;
};

class ScriptedJob : public CountedObject<IConnectionServer::Job> {
 public:
  explicit ScriptedJob(Script script)
      : CountedObject<IConnectionServer::Job>(script.noResultSetInterface ? "ICS_JOB" : "ICS_JOB_RESULTSET",
                                              testing::ObjectKind::Job),
        script_(std::move(script)) {
    // jobsLive goes back down only in the destructor.
    ++Counters().jobsCreated;
    ++Counters().jobsLive;
  }

  // The object is gone when the last release throws.
  uint32_t Release() override {
    // The scripted errors are copied before the release, because the last release destroys the
    // object and its script.
    const std::optional<Error> error = script_.releaseError;
    const bool other = script_.releaseThrowsOther;
    const uint32_t left = CountedObject<IConnectionServer::Job>::Release();
    // Only the release that drops the count to zero throws.
    if (left == 0 && error) throw *error;
    if (left == 0 && other) throw std::runtime_error("the job could not be released");
    return left;
  }

  // The SQL is ignored, and every column is described with fetch type CT_TEXT and its scripted
  // size.
  void describe(const std::string&, DescriptionSet& columns) override {
    if (script_.describeError) throw *script_.describeError;
    for (const auto& c : script_.columns) {
      ColumnDescription column(CT_TEXT, c.size);
      column.SetName(c.name);
      column.SetReportedType(c.reportedType);
      columns.Add(column);
    }
  }

  int32_t execute(const std::string&, ResultSet& results) override {
    if (script_.executeError) throw *script_.executeError;
    // Code 3 attaches no cursor; any other code attaches one and is returned as is.
    if (script_.executeCode == 3) return 3;
    // The cursor copies the script, so later SetScript calls do not change a running fetch.
    results.GetRecordSet().Attach(std::make_shared<ScriptedCursor>(script_, results.GetDescriptionSet()));
    return script_.executeCode;
  }

 protected:
  ~ScriptedJob() override { --Counters().jobsLive; }

 private:
  Script script_;
};

class ScriptedDriver : public DriverImpl {
 public:
  // The script is copied under the lock, and scripted errors are thrown after the lock is
  // released. The properties are not read.
  IZqUnknown* createJob(const std::string& jobSpec, const JobPropertySet&) override {
    Script script;
    {
      Scripts& all = TheScripts();
      std::lock_guard<std::mutex> lock(all.mutex);
      const auto found = all.byJobSpec.find(jobSpec);
      if (found == all.byJobSpec.end()) throw Error("Connection", "no script for the job");
      script = found->second;
    }
    if (script.createError) throw *script.createError;
    // The caller gets a null job without any error.
    if (script.nullJob) return nullptr;
    return new ScriptedJob(std::move(script));
  }
};

}  // namespace

std::shared_ptr<DriverImpl> MakeScriptedDriver() { return std::make_shared<ScriptedDriver>(); }

namespace testing {

// A second script for the same job spec replaces the first.
void SetScript(const std::string& jobSpec, Script script) {
  Scripts& all = TheScripts();
  std::lock_guard<std::mutex> lock(all.mutex);
  all.byJobSpec[jobSpec] = std::move(script);
}

void ClearScripts() {
  Scripts& all = TheScripts();
  std::lock_guard<std::mutex> lock(all.mutex);
  all.byJobSpec.clear();
}

}  // namespace testing
}  // namespace csex
