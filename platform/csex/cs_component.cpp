// The component "csEX": its root object hands out the environment
// ("ICS_ENVIRONMENT") and the job factory ("ICS_JOBFACTORY"), each a new
// counted object over the process's driver table.
#include <cstring>

#include "csex/cs_interfaces.h"
#include "csex/drivers.h"
#include "mevrin/izq_factory.h"

namespace csex {
namespace {

using namespace ConnectionServer;

// The driver object handed out by lookupDriver carries no driver state; it only parses property
// specifications.
class DriverObject : public CountedObject<IConnectionServer::Driver> {
 public:
  DriverObject() : CountedObject<IConnectionServer::Driver>("ICS_DRIVER", testing::ObjectKind::Driver) {}
  void makeJobPropertySet(JobPropertySet& properties, const std::string& spec) override {
    ParseProperties(properties, spec);
  }
};

class EnvironmentObject : public CountedObject<IConnectionServer::Environment> {
 public:
  EnvironmentObject() : CountedObject<IConnectionServer::Environment>("ICS_ENVIRONMENT", testing::ObjectKind::Environment) {}
  // FindDriver only checks that the pair exists, and the returned object keeps neither the name
  // nor the variant.
  void lookupDriver(IConnectionServer::Driver** driver, const std::string& name,
                    const std::string& variant) override {
    if (driver == nullptr) throw Error("Environment", "no place for the driver");
    *driver = nullptr;
    // *driver stays null when this throws, because it was cleared before the lookup.
    if (!FindDriver(name, variant)) throw Error("Environment", "no driver " + name + " " + variant);
    *driver = new DriverObject();
  }
};

class JobFactoryObject : public CountedObject<IConnectionServer::JobFactory> {
 public:
  JobFactoryObject() : CountedObject<IConnectionServer::JobFactory>("ICS_JOBFACTORY", testing::ObjectKind::JobFactory) {}
  // The driver's job object goes to the caller as is, which can be null without an error when the
  // driver returns none.
  void createJob(IZqUnknown** job, const std::string& jobSpec, const std::string& name, const std::string& variant,
                 const JobPropertySet& properties) override {
    if (job == nullptr) throw Error("JobFactory", "no place for the job");
    *job = nullptr;
    // An unknown (name, variant) throws with *job already cleared to null.
    const auto driver = FindDriver(name, variant);
    if (!driver) throw Error("JobFactory", "no driver " + name + " " + variant);
    *job = driver->createJob(jobSpec, properties);
  }
};

class ComponentRoot : public ZqObject<IZqUnknown> {
 public:
  ComponentRoot() : ZqObject<IZqUnknown>("csEX") {}
  // Each successful query builds a new object, so two queries for "ICS_ENVIRONMENT" give two
  // distinct environments, each counted from its constructor.
  int32_t QueryInterface(const char* iid, void** object) override {
    if (object != nullptr && iid != nullptr) {
      if (std::strcmp(iid, "ICS_ENVIRONMENT") == 0) {
        *object = static_cast<IConnectionServer::Environment*>(new EnvironmentObject());
        return IZQ_S_OK;
      }
      if (std::strcmp(iid, "ICS_JOBFACTORY") == 0) {
        *object = static_cast<IConnectionServer::JobFactory*>(new JobFactoryObject());
        return IZQ_S_OK;
      }
    }
    // Other ids and null arguments are answered by the base object.
    return ZqObject<IZqUnknown>::QueryInterface(iid, object);
  }
};

// Registered while the component's library is loaded.
const IzqFactoryRegistration g_registration("csEX", [](IZqUnknown** object) {
  *object = new ComponentRoot();
  // The factory hands out a new root for each creation.
  return IZQ_S_OK;
});

}  // namespace
}  // namespace csex
