// The connection-server component's interfaces, reached from the component
// "csEX" by text id: "ICS_ENVIRONMENT" (Environment), "ICS_JOBFACTORY"
// (JobFactory); a job answers "ICS_JOB_RESULTSET" (Job). Failures are thrown
// as ConnectionServer::Error.
#ifndef CSEX_CS_INTERFACES_H
#define CSEX_CS_INTERFACES_H

#include <cstdint>
#include <string>

#include "csex/brenquil.h"
#include "mevrin/izq_unknown.h"

namespace IConnectionServer {

class Driver : public IZqUnknown {
 public:
  // Properties from a "KEY=VALUE;KEY=VALUE" specification.
  virtual void makeJobPropertySet(ConnectionServer::JobPropertySet& properties, const std::string& spec) = 0;
};

class Environment : public IZqUnknown {
 public:
  // *driver: the driver with one reference for the caller; Error for an
  // unknown (name, variant).
  virtual void lookupDriver(Driver** driver, const std::string& factoryName, const std::string& factoryVariant) = 0;
};

class Job : public IZqUnknown {
 public:
  // Fills `columns` with one description per result column, in order.
  virtual void describe(const std::string& sql, ConnectionServer::DescriptionSet& columns) = 0;
  // Runs the statement; the first batch is in the result set's record set
  // afterwards. 0 on success, 3 when the statement cannot run.
  virtual int32_t execute(const std::string& sql, ConnectionServer::ResultSet& results) = 0;
};

class JobFactory : public IZqUnknown {
 public:
  // *job: a new job object with one reference (ask it for
  // "ICS_JOB_RESULTSET"); Error when the driver refuses the job.
  virtual void createJob(IZqUnknown** job, const std::string& jobSpec, const std::string& factoryName,
                         const std::string& factoryVariant, const ConnectionServer::JobPropertySet& properties) = 0;
};

}  // namespace IConnectionServer

#endif  // CSEX_CS_INTERFACES_H
