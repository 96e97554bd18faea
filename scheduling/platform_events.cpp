// Platform events: firing an event by name, and polling for the events fired
// since they were last seen, through one process-wide map of the last date
// seen per event name.
#include <map>
#include <string>

#include "lqtools/named_lock.h"
#include "rendohelper/property_names.h"
#include "sdk/com/schedule_interfaces.h"
#include "scheduling/job_repository.h"
#include "session/query_literal.h"
#include "session/store_query.h"
#include "session/text_conversion.h"
#include "tessaran/nxsession.h"

namespace {

// Every access to the event map holds this named lock for writing.
constexpr int kEventMapLock = 43;

constexpr char kAllEvents[] = "select SI_DATE, SI_NAME from ci_systemobjects where si_kind = 'Event'";

// Event name (UTF-8, byte order) -> the platform date last seen; lives from
// library load to unload and only grows.
std::map<std::string, double>& EventMap() {
  static auto* const events = new std::map<std::string, double>;
  return *events;
}

bool Fail(const char* text, zq_utf8string& err) { return NXSession::HandleError(text, err); }

// SI_DATE as a platform date; false when it cannot be read.
bool ReadDate(ISInfoObject* event, double& date) {
  CComVariant value;
  if (FAILED(event->GetPropertyValue(CComBSTR(WP_SI_DATE_W), &value)) || FAILED(value.ChangeType(VT_DATE))) {
    return false;
  }
  date = value.date;
  return true;
}

struct EventSteps {
  const char* query;
  const char* count;
  const char* item;
  const char* name;
};

// Walks every event under lock 43, handing each name and date (0 when it
// cannot be read) to `seen`.
template <class Seen>
bool WalkEvents(const EventSteps& steps, zq_utf8string& err, Seen seen) {
  CComPtr<ISInfoStore> store = scheduling::SupervisorStore();
  if (store == nullptr) return false;
  CComPtr<ISInfoObjects> found;
  LONG count = 0;
  if (!session_query::CountedQuery(store, CComBSTR(kAllEvents), steps.query, steps.count, found, count, err)) {
    return false;
  }
  if (count <= 0) return true;
  CISemaphore lock(kEventMapLock);
  lock.write_lock();
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<ISInfoObject> event;
    if (!session_query::ItemAt(found, i, event)) return Fail(steps.item, err);
    CComBSTR title;
    if (FAILED(event->get_Title(&title))) return Fail(steps.name, err);
    double date = 0;
    if (!ReadDate(event, date)) date = 0;
    seen(WideToUtf8(title).str(), date);
  }
  return true;
}

}  // namespace

bool NXSession::TriggerEvent(zq_utf8string& name, zq_utf8string& err) {
  CComPtr<ISInfoStore> store = scheduling::SupervisorStore();
  if (store == nullptr) return false;
  const zq_utf8string query = "select SI_ID, SI_NAME from ci_systemobjects where si_kind = 'Event' and si_name = '" +
                            session_query::DoubledQuotes(name) + "'";
  CComPtr<ISInfoObjects> found;
  LONG count = 0;
  if (!session_query::CountedQuery(store, CComBSTR(query.c_str()), "query event failed in TriggerEvent",
                                   "get event object count failed in TriggerEvent", found, count, err)) {
    return false;
  }
  if (count == 0) return true;
  CComPtr<ISInfoObject> item;
  if (!session_query::ItemAt(found, 1, item)) return Fail("get first event object failed in TriggerEvent", err);
  CComPtr<ISEvent> event;
  if (FAILED(item->QueryInterface(ISEvent::iid, reinterpret_cast<void**>(&event))) || event == nullptr) return true;
  CComPtr<ISEventTrigger> trigger;
  if (SUCCEEDED(event->get_Trigger(&trigger)) && trigger != nullptr) {
    if (FAILED(trigger->Trigger())) return Fail("trigger failed in TriggerEvent", err);
    double date = 0;
    if (!ReadDate(item, date)) return Fail("get date property  failed in TriggerEvent", err);
    CISemaphore lock(kEventMapLock);
    lock.write_lock();
    EventMap()[name.str()] = date;
  }
  // The event has fired already; a failed commit is still the caller's to know.
  if (FAILED(store->Commit(found))) return Fail("commit event failed in TriggerEvent", err);
  return true;
}

bool NXSession::InitEventMap(zq_utf8string& err) {
  return WalkEvents({"query event objects  failed in InitEventMap", "get event object count failed in InitEventMap",
                     "get event object item  failed in InitEventMap", "get event object Name  failed in InitEventMap"},
                    err, [](const std::string& name, double date) { EventMap().emplace(name, date); });
}

bool NXSession::GetTriggeredEvents(std::vector<zq_utf8string>& names, zq_utf8string& err) {
  return WalkEvents({"query event objects  failed in GetTriggeredEvents",
                     "get event object count failed in GetTriggeredEvents",
                     "get event object item  failed in GetTriggeredEvents",
                     "get event object name  failed in GetTriggeredEvents"},
                    err, [&names](const std::string& name, double date) {
                      auto& events = EventMap();
                      const auto known = events.find(name);
                      if (known != events.end() ? date > known->second : date > 0) {
                        names.push_back(zq_utf8string(name));
                        events[name] = date;
                      }
                    });
}
