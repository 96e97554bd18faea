// Programs, scheduling, events, dashboard pages and the other interfaces an
// info object may offer.
#include <gtest/gtest.h>

#include "sdk/repository/clock.h"
#include "sdk_test_support.h"

namespace {

using sdk_test::Item;
using sdk_test::Query;
using sdk_test::Text;

class ObjectInterfacesTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so f exists before use_ is constructed from f.repo.
  ObjectInterfacesTest() : use_(f.repo) {
    store = sdk_test::InfoStoreOf(sdk_test::LogOn(u"Administrator", u"admin-pw"));
  }
  // Fetches one object with every property; tests take it with Item(..., 1), since items count
  // from 1.
  CComPtr<ISInfoObjects> byId(std::int32_t id) {
    return Query(store, "select static from ci_infoobjects where SI_ID = " + std::to_string(id));
  }

  sdk_test::Fixture f;
  sdk::testing::ScopedRepository use_;
  CComPtr<ISInfoStore> store;
};

TEST_F(ObjectInterfacesTest, AProgramIsSetUpThroughItsInterfacesAndScheduledAsANewInstance) {
  // The stored credential key checked below must start with "enc1:", so the password given here is
  // not stored as typed.
  sdk_test::UseTestKey();
  auto objects = byId(f.id.at("Jobs"));
  auto program = Item(objects, 1);
  CComQIPtr<ISProgram> asProgram(program.p);
  ASSERT_TRUE(asProgram);
  asProgram->put_ProgramType(1);
  CComPtr<ISBinaryProgram> binary;
  ASSERT_EQ(asProgram->get_BinaryProgram(&binary), S_OK);
  binary->put_WorkingDirectory(CComBSTR(u"/opt/bin"));
  binary->put_UserName(CComBSTR(u"runner"));
  ASSERT_EQ(binary->put_Password(CComBSTR(u"runner-pw")), S_OK);
  binary->put_Arguments(CComBSTR(u"-job 7"));
  // A one-element BSTR vector with lower bound 0. CComVariant copies the array, so the original is
  // destroyed right after.
  SAFEARRAY* env = SafeArrayCreateVector(VT_BSTR, 0, 1);
  LONG zero = 0;
  // SafeArrayPutElement copies the string, so the temporary CComBSTR may free its own at the end
  // of the statement.
  SafeArrayPutElement(env, &zero, CComBSTR(u"PATH=/opt/bin").m_str);
  CComVariant envVar(env);
  SafeArrayDestroy(env);
  ASSERT_EQ(binary->put_EnvironmentVars(envVar), S_OK);
  CComPtr<ISObjectRelativeStringIDs> programFiles;
  binary->get_Files(&programFiles);
  programFiles->Add(CComBSTR(u"/opt/bin\\Harnlet.exe"));

  CComPtr<ISProcessingInfo> processing;
  program->get_ProcessingInfo(&processing);
  processing->SetPropertyValue(CComBSTR(u"SI_TOKEN_AS_ARG"), CComVariant(true));
  CComPtr<ISSchedulingInfo> schedule;
  program->get_SchedulingInfo(&schedule);
  schedule->put_Type(8);
  CComPtr<ISCalendarRunDays> days;
  schedule->get_CalendarRunDays(&days);
  // The last two arguments come back as day of week 3 and week number 2, with day 0. The week
  // number is also stored under the run day keyed "1".
  ASSERT_EQ(days->Add(0, 0, 0, 0, 0, 0, 3, 2), S_OK);
  schedule->put_RightNow(VARIANT_FALSE);
  schedule->put_BeginDate(45000.0);
  CComPtr<ISObjectRelativeIDs> ids;
  schedule->get_IDList1(&ids);
  ids->Add(55);
  CComPtr<ISProperties> scheduleBag;
  schedule->get_Properties(&scheduleBag);
  CComPtr<ISProperty> multipass;
  scheduleBag->Add(CComBSTR(u"SI_MULTIPASS"), CComVariant(u""), SI_PROPERTY_FLAG_BAG, &multipass);

  CComPtr<ISSecurityInfo> security;
  program->get_SecurityInfo(&security);
  CComPtr<ISObjectPrincipals> principals;
  security->get_ObjectPrincipals(&principals);
  CComPtr<ISObjectPrincipal> everyone;
  // Before Add there is no entry for "#1", so get_Item fails with not found.
  EXPECT_EQ(principals->get_Item(CComVariant(u"#1"), &everyone), SDK_E_NOT_FOUND);
  ASSERT_EQ(principals->Add(1, &everyone), S_OK);
  everyone->put_AdvancedInheritFolders(VARIANT_FALSE);
  ASSERT_EQ(store->Commit(objects), S_OK);

  ASSERT_EQ(store->Schedule(objects), S_OK);
  const auto schedules = f.repo->activity().schedules();
  ASSERT_EQ(schedules.size(), 1u);
  auto instance = f.repo->find(schedules[0].instanceId);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->parentId, f.id.at("Jobs"));
  EXPECT_EQ(instance->integer("SI_INSTANCE"), 1);
  // The instance's SI_NEW_JOB_ID equals its own id, the case the query row "SI_ID = SI_NEW_JOB_ID"
  // relies on.
  EXPECT_EQ(instance->integer("SI_NEW_JOB_ID"), instance->id);
  EXPECT_TRUE(instance->properties.find("SI_RECURRING")->value.asBool());
  EXPECT_EQ(instance->text("SI_OWNER"), "Administrator");
  EXPECT_EQ(instance->properties.lookup({"SI_PROCESSINFO", "SI_ARGS"})->asText(), "-job 7");
  // An rfind at position 0 returning 0 means the text starts with "enc1:".
  EXPECT_EQ(instance->properties.lookup({"SI_PROCESSINFO", "SI_CRED_KEY"})->asText().rfind("enc1:", 0), 0u);
  EXPECT_EQ(instance->properties.lookup({"SI_SCHEDULEINFO", "SI_CALENDAR_RUN_DAYS", "1", "SI_WEEK_NUMBER"})
                ->asInt(),
            2);

  // The stored program and the scheduling round trip.
  auto reread = Item(byId(f.id.at("Jobs")), 1);
  CComPtr<ISSchedulingInfo> again;
  reread->get_SchedulingInfo(&again);
  NxScheduleType kind = 0;
  again->get_Type(&kind);
  EXPECT_EQ(kind, 8);
  CComPtr<ISCalendarRunDays> readDays;
  again->get_CalendarRunDays(&readDays);
  CComPtr<ISCalendarRunDay> day;
  // Run days are indexed from 1, matching the "1" key in the stored property path.
  ASSERT_EQ(readDays->get_Item(CComVariant(std::int32_t{1}), &day), S_OK);
  LONG weekday = 0, week = 0, dayOfMonth = -1;
  day->get_DayOfWeek(&weekday);
  day->get_WeekNumber(&week);
  day->get_Day(&dayOfMonth);
  EXPECT_EQ(std::vector<LONG>({weekday, week, dayOfMonth}), std::vector<LONG>({3, 2, 0}));
  CComVariant envBack;
  CComQIPtr<ISProgram> readProgram(reread.p);
  CComPtr<ISBinaryProgram> readBinary;
  readProgram->get_BinaryProgram(&readBinary);
  readBinary->get_EnvironmentVars(&envBack);
  EXPECT_EQ(envBack.vt, VT_ARRAY | VT_BSTR);
  CComPtr<ISObjectPrincipal> stored;
  CComPtr<ISSecurityInfo> readSecurity;
  reread->get_SecurityInfo(&readSecurity);
  CComPtr<ISObjectPrincipals> readPrincipals;
  readSecurity->get_ObjectPrincipals(&readPrincipals);
  ASSERT_EQ(readPrincipals->get_Item(CComVariant(u"#1"), &stored), S_OK);
  VARIANT_BOOL inherit = VARIANT_TRUE;
  stored->get_AdvancedInheritFolders(&inherit);
  EXPECT_EQ(inherit, VARIANT_FALSE);
}

TEST_F(ObjectInterfacesTest, AScheduledInstanceCanAppearOnlyAfterSomeQueries) {
  auto settings = f.repo->settings();
  // With a delay of 2, the first query after scheduling counts no instance and the second counts
  // one.
  settings.scheduledInstanceDelay = 2;
  f.repo->setSettings(settings);
  auto objects = byId(f.id.at("Jobs"));
  ASSERT_EQ(store->Schedule(objects), S_OK);
  const std::string instances = "select SI_ID from ci_infoobjects where SI_INSTANCE = 1 and si_parentid = " +
                                std::to_string(f.id.at("Jobs"));
  LONG first = -1, second = -1;
  Query(store, instances)->get_Count(&first);
  Query(store, instances)->get_Count(&second);
  EXPECT_EQ(std::vector<LONG>({first, second}), std::vector<LONG>({0, 1}));
}

TEST_F(ObjectInterfacesTest, AnEventTriggerStampsTheDateFromTheClock) {
  // The clock is fixed at 1700000000 seconds. SI_DATE must equal DateFromTimeT of that value, and
  // the stored object carries the date before Commit runs.
  sdk::testing::ScopedClock clock([] { return std::int64_t{1700000000}; });
  auto objects = Query(
      store,
      "select SI_ID, SI_NAME from ci_systemobjects where si_kind = 'Event' and si_name = 'NightlyLoad'");
  auto event = Item(objects, 1);
  CComQIPtr<ISEvent> asEvent(event.p);
  ASSERT_TRUE(asEvent);
  CComPtr<ISEventTrigger> trigger;
  asEvent->get_Trigger(&trigger);
  ASSERT_EQ(trigger->Trigger(), S_OK);
  CComVariant date;
  ASSERT_EQ(event->GetPropertyValue(CComBSTR(u"SI_DATE"), &date), S_OK);
  EXPECT_EQ(date.vt, VT_DATE);
  EXPECT_DOUBLE_EQ(date.date, sdk::DateFromTimeT(1700000000).days);
  EXPECT_DOUBLE_EQ(f.repo->find(f.id.at("NightlyLoad"))->properties.find("SI_DATE")->value.asDate().days,
                   date.date);
  EXPECT_EQ(store->Commit(objects), S_OK);
}

TEST_F(ObjectInterfacesTest, FacetsAreOfferedByKindAndCanBeWithheld) {
  auto page = Item(
      byId(sdk::testing::RepositoryBuilder(f.repo).dashboardPage("Home", f.id.at("Other"), "<LAYOUT/>")), 1);
  CComQIPtr<ISDashboardPage> asPage(page.p);
  ASSERT_TRUE(asPage);
  CComBSTR content, title;
  asPage->get_Content(&content);
  asPage->get_Title(&title);
  LONG flag = 0;
  asPage->get_PageFlag(&flag);
  EXPECT_EQ(Text(content), "<LAYOUT/>");
  EXPECT_EQ(Text(title), "Home");
  EXPECT_EQ(flag, 1);
  // put_Content writes straight into SI_DATA, as the property read below shows.
  asPage->put_Content(CComBSTR(u"<LAYOUT>2</LAYOUT>"));
  CComVariant data;
  page->GetPropertyValue(CComBSTR(u"SI_DATA"), &data);
  EXPECT_EQ(Text(data.bstrVal), "<LAYOUT>2</LAYOUT>");

  auto folder = Item(byId(f.id.at("Reports")), 1);
  CComPtr<ISDashboardPage> none;
  // A folder has no dashboard facet: QueryInterface fails and leaves the out pointer null.
  EXPECT_EQ(folder.QueryInterface(&none), E_NOINTERFACE);
  EXPECT_EQ(none.p, nullptr);

  auto document = Item(byId(f.id.at("O'Brien Notes")), 1);
  CComQIPtr<ISPluginInterface> plugin(document.p);
  ASSERT_TRUE(plugin);
  CComPtr<ISObjectRelativeStringIDs> extensions;
  plugin->get_FileExtensions(&extensions);
  CComBSTR first;
  extensions->get_Item(CComVariant(std::int32_t{1}), &first);
  EXPECT_EQ(Text(first), "*.xls");
  // The plugin's extension list is read-only, and Add reports SDK_E_READ_ONLY.
  EXPECT_EQ(extensions->Add(CComBSTR(u"*.csv")), SDK_E_READ_ONLY);
  // Withholding the facet for the object's kind removes it even from an object already fetched.
  f.repo->plugins().setFacet("LumoraEnterprise.Excel", sdk::ObjectFacet::Plugin, false);
  CComPtr<ISPluginInterface> withheld;
  EXPECT_EQ(document.QueryInterface(&withheld), E_NOINTERFACE);
}

TEST_F(ObjectInterfacesTest, CategoriesGiveTheirPathAndDocumentList) {
  sdk::testing::RepositoryBuilder b(f.repo);
  const auto child = b.category("Revenue", f.id.at("Finance"));
  const auto grandchild = b.category("EMEA", child);
  const auto personal = b.personalCategory("Mine", f.alice.personalCategories);
  // A category's path lists its ancestors nearest first, excluding the category itself. EMEA gives
  // Revenue then Finance, a top-level category gives an empty path, and a personal category gives
  // its owner's name.
  auto paths = [&](std::int32_t id, bool corporate) {
    auto item = Item(byId(id), 1);
    CComVariant path;
    if (corporate) {
      CComQIPtr<ISCorporateCategory>(item.p)->get_Path(&path);
    } else {
      CComQIPtr<ISPersonalCategory>(item.p)->get_Path(&path);
    }
    std::vector<std::string> titles;
    LONG upper = -1;
    // The loop starts at 0, taking the path array's lower bound as 0.
    SafeArrayGetUBound(path.parray, 1, &upper);
    for (LONG i = 0; i <= upper; ++i) {
      CComVariant title;
      SafeArrayGetElement(path.parray, &i, &title);
      titles.push_back(Text(title.bstrVal));
    }
    return titles;
  };
  EXPECT_EQ(paths(grandchild, true), (std::vector<std::string>{"Revenue", "Finance"}));
  EXPECT_TRUE(paths(f.id.at("Finance"), true).empty());
  EXPECT_EQ(paths(personal, false), std::vector<std::string>{"alice"});

  auto categories = byId(f.id.at("Finance"));
  CComQIPtr<ISCorporateCategory> finance(Item(categories, 1).p);
  CComPtr<ISObjectRelativeIDs> documents;
  // Finance already lists one document, so the added Budget_2024 becomes item 2 and the count
  // becomes 2.
  finance->get_Documents(&documents);
  documents->Add(f.id.at("Budget_2024"));
  ASSERT_EQ(store->Commit(categories), S_OK);
  LONG n = 0, second = 0;
  documents->get_Count(&n);
  documents->get_Item(CComVariant(std::int32_t{2}), &second);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(second, f.id.at("Budget_2024"));
}

TEST_F(ObjectInterfacesTest, AUserGroupListsItsUsersAndSubgroups) {
  auto groups = Query(
      store, "select SI_NAME, SI_ID, SI_GROUP_MEMBERS, SI_SUBGROUPS from ci_systemobjects where SI_ID in (" +
                 std::to_string(f.id.at("Sales")) + "," + std::to_string(f.id.at("Analysts")) + ")");
  CComQIPtr<ISUserGroup> sales(Item(groups, 1).p), analysts(Item(groups, 2).p);
  ASSERT_TRUE(sales && analysts);
  CComPtr<ISGroupAssociates> none, subgroups, users;
  // A group without subgroups answers S_OK with a null collection rather than an empty one.
  EXPECT_EQ(sales->get_SubGroups(&none), S_OK);
  EXPECT_EQ(none.p, nullptr);
  ASSERT_EQ(analysts->get_SubGroups(&subgroups), S_OK);
  LONG sub = 0, user = 0;
  // Analysts lists Sales as its subgroup and carol as its only direct user. alice belongs only
  // through Sales and is not listed, so index 2 is DISP_E_BADINDEX.
  subgroups->get_Item(CComVariant(std::int32_t{1}), &sub);
  analysts->get_Users(&users);
  users->get_Item(CComVariant(std::int32_t{1}), &user);
  EXPECT_EQ(sub, f.id.at("Sales"));
  EXPECT_EQ(user, f.carol.user);
  EXPECT_EQ(users->get_Item(CComVariant(std::int32_t{2}), &user), DISP_E_BADINDEX);
}

}  // namespace
