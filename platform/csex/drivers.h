// The drivers behind the component: a process-wide table by (name, variant).
#ifndef CSEX_DRIVERS_H
#define CSEX_DRIVERS_H

#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "csex/brenquil.h"
#include "csex/testing.h"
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

// Reference counting of the component's objects (testing::References) and
// the release failures a test asked for (testing::FailRelease).
void CountReferences(testing::ObjectKind kind, int delta);
void ThrowRequestedReleaseFailure(testing::ObjectKind kind);

template <class Interface>
class CountedObject : public ZqObject<Interface> {
 public:
  CountedObject(std::string interfaceId, testing::ObjectKind kind)
      : ZqObject<Interface>(std::move(interfaceId)), kind_(kind) {
    CountReferences(kind_, 1);
  }
  uint32_t AddRef() override {
    CountReferences(kind_, 1);
    return ZqObject<Interface>::AddRef();
  }
  uint32_t Release() override {
    const testing::ObjectKind kind = kind_;  // the object may be gone after the release
    CountReferences(kind, -1);
    const uint32_t left = ZqObject<Interface>::Release();
    ThrowRequestedReleaseFailure(kind);
    return left;
  }

 protected:
  ~CountedObject() override = default;

 private:
  testing::ObjectKind kind_;
};

struct CounterValues {
  std::atomic<uint64_t> jobsCreated{0};
  std::atomic<int64_t> jobsLive{0};
  std::atomic<uint64_t> fetchesAborted{0};
};
CounterValues& Counters();

}  // namespace csex

#endif  // CSEX_DRIVERS_H
