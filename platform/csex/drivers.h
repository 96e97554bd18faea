// The drivers behind the component: a process-wide table by (name, variant).
#ifndef CSEX_DRIVERS_H
#define CSEX_DRIVERS_H

#include <atomic>
#include <memory>
#include <string>

#include "csex/brenquil.h"
#include "mevrin/izq_unknown.h"

namespace csex {

class DriverImpl {
 public:
  virtual ~DriverImpl() = default;
  // A new job object with one reference, or null; Error when refused.
  virtual IZqUnknown* createJob(const std::string& jobSpec, const ConnectionServer::JobPropertySet& properties) = 0;
};

// Null for an unknown driver.
std::shared_ptr<DriverImpl> FindDriver(const std::string& name, const std::string& variant);
// "KEY=VALUE;KEY=VALUE" into the property set (blanks around keys ignored).
void ParseProperties(ConnectionServer::JobPropertySet& properties, const std::string& spec);
// The batch size a job's properties ask for (FETCH_SIZE; 100 when unset).
std::size_t FetchSize(const ConnectionServer::JobPropertySet& properties);

std::shared_ptr<DriverImpl> MakeSqliteDriver();
std::shared_ptr<DriverImpl> MakeScriptedDriver();

struct CounterValues {
  std::atomic<uint64_t> jobsCreated{0};
  std::atomic<int64_t> jobsLive{0};
  std::atomic<uint64_t> fetchesAborted{0};
};
CounterValues& Counters();

}  // namespace csex

#endif  // CSEX_DRIVERS_H
