// The two process-wide holders of the connection-server component: its job
// factory and its environment.
//
// getOrCreate(clsid) creates the component by class identifier and asks it
// for the holder's interface, once per process: a creation that fails or
// throws raises ZORezir::Izq::ClsIdNotFound, a null object or a refused
// interface ZORezir::Izq::InterfaceNotFound, and the next call tries again.
// get() gives the held reference (empty when none). release() lets the
// reference go but keeps the holder marked as created, so it is never made
// again; an exception from the component's release reaches its caller. Safe
// under many threads (release aside, which runs at shutdown).
#ifndef TESSARAN_UNIVERSE_QUERY_CS_JOB_FACTORY_H
#define TESSARAN_UNIVERSE_QUERY_CS_JOB_FACTORY_H

#include <atomic>
#include <mutex>
#include <string>

#include "csex/cs_interfaces.h"
#include "mevrin/izq_ptr.h"

template <class Interface>
class ComponentHolder {
 public:
  explicit ComponentHolder(std::string iid) : iid_(std::move(iid)) {}
  ~ComponentHolder();
  ComponentHolder(const ComponentHolder&) = delete;
  ComponentHolder& operator=(const ComponentHolder&) = delete;

  izq_ptr<Interface> getOrCreate(const char* clsid);
  izq_ptr<Interface> get();
  void release();
  bool created() const noexcept { return created_.load(std::memory_order_acquire); }

 private:
  std::string iid_;
  std::mutex mutex_;
  std::atomic<bool> created_{false};
  izq_ptr<Interface> reference_;
};

ComponentHolder<IConnectionServer::JobFactory>& JobFactoryHolder();
ComponentHolder<IConnectionServer::Environment>& EnvironmentHolder();

// The class identifier of the connection-server component.
constexpr char kConnectionServerClsId[] = "csEX";

#endif  // TESSARAN_UNIVERSE_QUERY_CS_JOB_FACTORY_H
