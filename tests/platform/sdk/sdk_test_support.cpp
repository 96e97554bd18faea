/*
 * Builds the repository fixture the SDK tests share and wraps the COM calls they repeat. Fixture
 * fills a new repository through RepositoryBuilder and keeps each object's id under its title in
 * the id map, so tests can name objects instead of hard-coding ids. LogOn, InfoStoreOf, Query and
 * Item lead from a logon to one object of a query result, and each returns null when its own COM
 * call fails. TakeErrorText reads the thread's COM error object, and UseTestKey sets a fixed key
 * for encrypted property values.
 */
#include "sdk_test_support.h"

#include "quastelw/scrambler.h"

namespace sdk_test {

using sdk::Value;

std::string TakeErrorText() {
  CComPtr<IErrorInfo> info;
  // GetErrorInfo returns S_FALSE when the thread has no error object, which gives an empty string;
  // a successful call also clears the object, so asking twice yields "" the second time.
  if (GetErrorInfo(0, &info) != S_OK || !info) return std::string();
  CComBSTR description;
  info->GetDescription(&description);
  return sdk::ToUtf8(description.m_str);
}

Fixture::Fixture() {
  sdk::testing::RepositoryBuilder b;
  repo = b.repository();
  b.setPassword(sdk::ids::kAdministratorUser, "admin-pw");
  alice = b.user("alice", "alice-pw");
  bob = b.user("bob", "bob-pw");
  carol = b.user("carol", "carol-pw");
  id["alice"] = alice.user;
  id["bob"] = bob.user;
  id["carol"] = carol.user;
  id["Sales"] = b.group("Sales", {alice.user});
  id["Analysts"] = b.group("Analysts", {carol.user}, {id["Sales"]});
  id["Reports"] = b.folder("Reports");
  id["Sub"] = b.folder("Sub", id["Reports"]);
  // Reports, Sub and Deep nest three levels, so Budget_2024 sits two folders below Reports.
  id["Deep"] = b.folder("Deep", id["Sub"]);
  id["Other"] = b.folder("Other");
  id["Q3 Report"] = b.document("LumoraEnterprise.Pdf", "Q3 Report", id["Reports"], {"pdf-bytes"});
  id["O'Brien Notes"] = b.document("LumoraEnterprise.Excel", "O'Brien Notes", id["Sub"], {"xls"});
  // The four document titles mix an apostrophe, an underscore, a space and a case change
  // (Budget_2024 against budget 2023), spread over different folders.
  id["Budget_2024"] = b.document("LumoraEnterprise.Txt", "Budget_2024", id["Deep"], {"b"});
  id["budget 2023"] = b.document("LumoraEnterprise.Txt", "budget 2023", id["Other"], {"old"});
  b.setProperty(id["Budget_2024"], sdk::props::kInstance, Value(std::int32_t{1}));
  b.setProperty(id["Q3 Report"], "SI_ISDEFINITION", Value(std::int32_t{0}));
  b.setProperty(id["O'Brien Notes"], sdk::props::kUpdateTs, Value(sdk::Date{45000.5}));
  b.setProperty(id["Q3 Report"], sdk::props::kUpdateTs, Value(sdk::Date{45100.25}));
  id["Finance"] = b.category("Finance", sdk::ids::kCorporateCategoryRoot, {id["Q3 Report"]});
  id["eFashion"] = b.universe("eFashion");
  id["NightlyLoad"] = b.event("NightlyLoad");
  id["Jobs"] = b.program("Jobs", id["Other"]);
  sdk::testing::ObjectSpec job;
  job.progId = sdk::progids::kProgram;
  job.title = "Job 7";
  job.parentId = id["Jobs"];
  // The job's new-job id can only point at the job itself once add has returned its id, so it
  // starts at 0 and is set again right after the add.
  job.properties.set(sdk::props::kNewJobId, Value(std::int32_t{0}));
  job.properties.childBag(sdk::props::kProcessingInfo).set("SI_RULE_ID", Value(std::int32_t{77}));
  job.properties.childBag(sdk::props::kSchedulingInfo).set("SI_PROGRESS", Value(std::int32_t{1}));
  id["Job 7"] = b.add(std::move(job));
  b.setProperty(id["Job 7"], sdk::props::kNewJobId, Value(id["Job 7"]));
  id["Korvel"] = b.applicationObject("Korvel", "Korvel");
  // These two application objects differ only in the case of their first argument.
  id["korvel-variant"] = b.applicationObject("korvel", "korvel-variant");
  id["Quenmar"] = b.applicationObject("Quenmar", "Quenmar");
}

std::vector<std::string> Titles(const sdk::Collection& result) {
  std::vector<std::string> out;
  for (const auto& o : result.items) out.push_back(o->working.title);
  return out;
}

CComPtr<ISEnterpriseSession> LogOn(const char16_t* user, const char16_t* password, const char16_t* cmsName) {
  CComPtr<ISessionMgr> manager;
  if (FAILED(manager.CoCreateInstance(CLSID_PlatformSessionManager))) return nullptr;
  CComPtr<ISEnterpriseSession> session;
  CComBSTR u(user), p(password), cms(cmsName), auth(u"secEnterprise");
  if (FAILED(manager->Logon(u, p, cms, auth, &session))) return nullptr;
  return session;
}

CComPtr<ISInfoStore> InfoStoreOf(ISEnterpriseSession* session) {
  CComPtr<IUnknown> service;
  CComBSTR server(u""), name(u"InfoStore");
  // A null session gives null before any call; the service is requested by the name InfoStore with
  // an empty server name.
  if (!session || FAILED(session->GetService(server, name, &service))) return nullptr;
  CComPtr<ISInfoStore> store;
  // If the service lacks ISInfoStore, QueryInterface leaves store null and null is returned.
  service.QueryInterface(&store);
  return store;
}

CComPtr<ISInfoObjects> Query(ISInfoStore* store, const std::string& text) {
  CComPtr<ISInfoObjects> result;
  CComBSTR query(text.c_str());
  if (FAILED(store->Query(query, &result))) return nullptr;
  return result;
}

CComPtr<ISInfoObject> Item(ISInfoObjects* objects, LONG index) {
  CComPtr<ISInfoObject> item;
  // The index goes into the VARIANT as a 32-bit integer; the tests pass 1 for the first item.
  CComVariant i(static_cast<std::int32_t>(index));
  if (FAILED(objects->get_Item(i, &item))) return nullptr;
  return item;
}

std::string Text(BSTR text) { return sdk::ToUtf8(text); }

void UseTestKey() {
  // Call this before a test touches encrypted properties, so they use this fixed key rather than
  // one set earlier.
  QUASTEL_NS::SScrambler::SetKeyHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
}

}  // namespace sdk_test
