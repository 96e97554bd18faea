// sdk::FaultInjector: makes chosen SDK calls fail, for tests.
//
// Every call of the SDK stand-in asks check() with its operation name
// ("ISInfoStore::Query", "ISInfoObject::GetPropertyValue", ...) and, where it
// has one, the text it was given (the query text, the property name, the
// token). A rule matches an operation by name ("*" matches all) and, when it
// has one, by a text that must occur in the call's text. A matching rule first
// lets `skip` calls pass, then fails the next `times` calls (-1: all later
// ones) with its HRESULT and description, which the COM layer puts into the
// thread's error object. A rule may instead carry an action (run outside the
// injector's lock) that throws or blocks; with an action and hresult 0 the
// call goes on after the action. Thread-safe.
#ifndef SDK_DIAGNOSTICS_FAULT_INJECTOR_H
#define SDK_DIAGNOSTICS_FAULT_INJECTOR_H

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

struct FaultRule {
  std::string operation;
  std::string textContains;
  int skip = 0;
  int times = -1;
  std::int32_t hresult = static_cast<std::int32_t>(0x80004005u);  // E_FAIL
  std::string description = "Injected failure.";
  std::function<void()> action;
};

struct InjectedFailure {
  std::int32_t hresult;
  std::string description;
};

class FaultInjector {
 public:
  // Returns an id for remove().
  int add(FaultRule rule);
  void remove(int id);
  void clear();

  // The failure this call must report, if any. Runs a matching rule's action.
  std::optional<InjectedFailure> check(std::string_view operation, std::string_view text);

 private:
  struct Entry {
    int id;
    FaultRule rule;
    int seen = 0;
    int failed = 0;
  };
  std::mutex mutex_;
  std::vector<Entry> rules_;
  int nextId_ = 1;
};

}  // namespace sdk

#endif  // SDK_DIAGNOSTICS_FAULT_INJECTOR_H
