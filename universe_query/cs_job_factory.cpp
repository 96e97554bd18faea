// The connection server's process-wide job factory and environment.
#include "universe_query/cs_job_factory.h"

#include "csex/brenquil.h"
#include "lqtools/log.h"
#include "mevrin/izq_factory.h"
#include "tessaran/cs_result_set.h"
#include "tessaran/zorezir.h"

template <class Interface>
izq_ptr<Interface> ComponentHolder<Interface>::getOrCreate(const char* clsid) {
  // The atomic check skips the mutex once the component exists. The second check, under the lock,
  // stops two threads that both saw false from each creating it.
  if (!created_.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!created_.load(std::memory_order_relaxed)) {
      IZqUnknown* raw = nullptr;
      int32_t code = 0;
      try {
        code = izq_CoCreateInstance(clsid, &raw);
      } catch (...) {
        throw ZORezir::Izq::ClsIdNotFound(clsid ? clsid : "");
      }
      // Adopted before the code is checked, so an object returned together with a failure code is
      // still released when this scope ends.
      const auto component = izq_ptr<IZqUnknown>::adopt(raw);
      if (code < 0) throw ZORezir::Izq::ClsIdNotFound(clsid ? clsid : "");
      if (!component) throw ZORezir::Izq::InterfaceNotFound(iid_);
      void* found = nullptr;
      int32_t answered = 0;
      try {
        answered = component->QueryInterface(iid_.c_str(), &found);
      } catch (...) {
        throw ZORezir::Izq::InterfaceNotFound(iid_);
      }
      if (answered < 0 || found == nullptr) throw ZORezir::Izq::InterfaceNotFound(iid_);
      // The interface found by the query becomes the held reference; the component's own reference
      // is let go when `component` leaves scope.
      reference_ = izq_ptr<Interface>::adopt(static_cast<Interface*>(found));
      // Set only after reference_ is filled, with release order, so a thread whose acquire load
      // sees true also sees the reference. Any throw above leaves it false, so the next call tries
      // again.
      created_.store(true, std::memory_order_release);
    }
  }
  // Read through get() under the lock, so the reference is never read while release() detaches it.
  return get();
}

template <class Interface>
izq_ptr<Interface> ComponentHolder<Interface>::get() {
  std::lock_guard<std::mutex> lock(mutex_);
  return reference_;
}

template <class Interface>
ComponentHolder<Interface>::~ComponentHolder() {
  // At unload nobody is left to tell about a release that fails.
  if (Interface* const held = reference_.detach()) {
    try {
      held->Release();
    } catch (...) {
    }
  }
}

template <class Interface>
void ComponentHolder<Interface>::release() {
  Interface* dropped = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A holder never created has nothing to let go. A released one stays marked created, so
    // getOrCreate does not make it again and get() returns empty.
    if (!created_.load(std::memory_order_relaxed)) return;
    dropped = reference_.detach();
  }
  // Outside izq_ptr, whose reset cannot pass the component's exception on.
  if (dropped != nullptr) dropped->Release();
}

// The members are defined only in this file, so these two instantiations are the only ones other
// files can use.
template class ComponentHolder<IConnectionServer::JobFactory>;
template class ComponentHolder<IConnectionServer::Environment>;

ComponentHolder<IConnectionServer::JobFactory>& JobFactoryHolder() {
  // Built on the first call, which the language makes thread-safe, and destroyed at process exit,
  // when the destructor releases whatever is still held.
  static ComponentHolder<IConnectionServer::JobFactory> holder("ICS_JOBFACTORY");
  return holder;
}

ComponentHolder<IConnectionServer::Environment>& EnvironmentHolder() {
  static ComponentHolder<IConnectionServer::Environment> holder("ICS_ENVIRONMENT");
  return holder;
}

namespace {
constexpr char kInitContext[] = "CSResultSetImpl::InitializeJobFactory";

void LogError(const char* context, const std::string& text) {
  const std::string caption = std::string(context) + " :: " + text;
  PXLogError(16, caption.c_str(), "%s", "");
}
}  // namespace

bool CSResultSet::InitializeJobFactory() {
  try {
    // The returned reference is dropped at once; the holder keeps its own.
    JobFactoryHolder().getOrCreate(kConnectionServerClsId);
    return true;
  } catch (const ConnectionServer::Error& e) {
    LogError(kInitContext, "CSError : TYPE : " + e.GetType() + "; MESSAGE : " + e.GetText());
  } catch (...) {
    LogError(kInitContext, "Exception caught");
  }
  return false;
}

void CSResultSet::unInitializeJobFactory() {
  constexpr char kContext[] = "CSResultSetImpl::unInitializeJobFactory";
  try {
    JobFactoryHolder().release();
  } catch (const ConnectionServer::Error& e) {
    LogError(kContext, "CSError : TYPE : " + e.GetType() + "; MESSAGE : " + e.GetText());
  } catch (...) {
    LogError(kContext, "Exception caught");
  }
}
