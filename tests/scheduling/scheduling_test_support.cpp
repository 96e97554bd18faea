/*
 * Helpers for the scheduling tests. The world constructor installs the test key. Id lookups turn a
 * CUID, or a parent link to the program, into object ids. AddJob forwards a JobSpec field by field
 * to addJob. Property readers fetch a stored value by path as a value, number or text, and give
 * nothing or empty when the object or property is missing. LogMentions scans captured records for
 * a string.
 */
#include "tests/scheduling/scheduling_test_support.h"

#include "sdk/repository/list_bag.h"

namespace scheduling_testing {

SchedulerWorld::SchedulerWorld() { session_testing::UseTestKey(); }

int32_t SchedulerWorld::idOf(const std::string& cuid) const {
  sdk::RecordPtr r = repository()->findByCuid(cuid);
  return r ? r->id : 0;
}

std::vector<int32_t> SchedulerWorld::instances() const {
  std::vector<int32_t> out;
  const int32_t program = programId();
  // With no program object there can be no instances, so the query is skipped.
  if (program == 0) return out;
  // The query runs as the administrator so that rights cannot hide any child object.
  sdk::Caller supervisor{sdk::ids::kAdministratorUser, 0};
  sdk::CollectionPtr found =
      repository()->query("select SI_ID from ci_infoobjects where si_parentid = " + std::to_string(program), supervisor);
  for (const auto& o : found->items) out.push_back(o->id());
  return out;
}

int AddJob(itSchedulerClnt& client, JobSpec& spec, zq_utf8string& err) {
  return client.addJob(CDateEx(spec.begin), CDateEx(spec.end), spec.kind, spec.values, spec.rightNow, spec.idList1,
                       spec.idList2, spec.serverGroupChoice, spec.serverGroupId, zq_utf8string(spec.taskName),
                       spec.multipassIds, spec.onBehalfOf, spec.type, spec.ruleOrJobId, spec.launch,
                       zq_utf8string(spec.argument), spec.parameters, spec.multipass, err);
}

std::optional<sdk::Value> ValueAt(const sdk::RepositoryPtr& repo, int32_t id, const std::vector<std::string>& path) {
  sdk::RecordPtr r = repo->find(id);
  if (!r) return std::nullopt;
  const sdk::Value* v = r->properties.lookup(path);
  if (v == nullptr) return std::nullopt;
  return *v;
}

std::optional<double> NumberAt(const sdk::RepositoryPtr& repo, int32_t id, const std::vector<std::string>& path) {
  auto v = ValueAt(repo, id, path);
  if (!v) return std::nullopt;
  return v->asNumber();
}

std::string TextAt(const sdk::RepositoryPtr& repo, int32_t id, const std::vector<std::string>& path) {
  auto v = ValueAt(repo, id, path);
  if (!v) return std::string();
  // A value with no text form reads as empty, the same as a missing one.
  return v->asTextForm().value_or("");
}

std::vector<std::pair<int32_t, int32_t>> RunDaysOf(const sdk::RepositoryPtr& repo, int32_t id) {
  std::vector<std::pair<int32_t, int32_t>> out;
  auto days = ValueAt(repo, id, {"SI_SCHEDULEINFO", "SI_CALENDAR_RUN_DAYS"});
  // Run days that are missing or not a bag give an empty list.
  if (!days || !days->isBag()) return out;
  for (const sdk::Property* item : sdk::ListItems(*days->bag())) {
    const sdk::PropertyBag& day = *item->value.bag();
    // A field whose value is not a number reads as -1.
    out.emplace_back(static_cast<int32_t>(day.find("SI_DAY_OF_WEEK")->value.asNumber().value_or(-1)),
                     static_cast<int32_t>(day.find("SI_WEEK_NUMBER")->value.asNumber().value_or(-1)));
  }
  return out;
}

bool LogMentions(const lqtools::test::LogCapture& capture, const std::string& secret) {
  for (const lqtools::LogRecord& r : capture.records()) {
    if (r.caption.find(secret) != std::string::npos || r.text.find(secret) != std::string::npos) return true;
  }
  return false;
}

}  // namespace scheduling_testing
