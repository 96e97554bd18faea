// The universe query proxy over the sales universe: items, queries, SQL and
// prompt answers, connection settings, the process-wide cache, a refused
// lock and a destructor whose report-engine calls fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <system_error>
#include <thread>

#include "lqtools/catalogue.h"
#include "lqtools/log.h"
#include "mevrin/izq_factory.h"
#include "quastelw/file.h"
#include "universe_fixture.h"
#include "vskcl/testing.h"
#include "vskcl/vskcl.h"
#include "zqdeploy/zqdeploy.h"

namespace {

using namespace universe_testing;
using QUASTEL_NS::SFileSys;
using QUASTEL_NS::SWCharString;

// Builds the exact error text a proxy call is expected to give: the en_US toolsmsg message number
// n with the insert substituted into it.
zq_utf8string Msg(int n, const zq_utf8string& insert = "") {
  zq_utf8string t;
  get_msg_locale("toolsmsg", "en_US", n, t);
  PXFormatMessage(t, insert);
  return t;
}

// Paths are UTF-8 here, while the file-system helpers take wide strings.
bool IsDir(const std::string& p) { return SFileSys::isDirectory(SWCharString::fromUTF8String(p)); }

using ProxyTest = UniverseTest;

// Hidden items are left out of the list, but their subtrees are not: kCost still names the hidden
// kInternal as its parent. Number formats go only to numeric items and date formats only to date
// items, both already in converted form.
TEST_F(ProxyTest, UniverseItemsSkipHiddenOnesButKeepTheirChildren) {
  RJProxy proxy(session.get());
  std::vector<UnvItem*> items = {new UnvItem()};  // an earlier call's item goes first
  zq_utf8string a, b, err;
  ASSERT_EQ(proxy.GetUnvDesc(universe(), RJ_CLASS, items, a, b, err), 0) << err;
  std::map<unsigned, const UnvItem*> byId;
  for (const UnvItem* i : items) byId[i->getId()] = i;
  EXPECT_EQ(byId.count(kInternal), 0u);
  ASSERT_EQ(byId.count(kCost), 1u);
  EXPECT_EQ(byId[kCost]->getParentId(), static_cast<unsigned>(kInternal));
  EXPECT_EQ(byId[kSales]->getChildIds(), (std::vector<unsigned>{kAmount, kSoldOn, kQuantity, kBigSales}));
  EXPECT_EQ(byId[kCustomers]->getParentId(), 0u);
  EXPECT_EQ(byId[kCountry]->getParentType(), RJ_CLASS);
  EXPECT_EQ(byId[kAmount]->getFormat(), "#,##0.00");
  EXPECT_EQ(byId[kAmount]->getDateFormat(), "");
  EXPECT_EQ(byId[kSoldOn]->getDateFormat(), "DD/MM/YYYY");
  EXPECT_EQ(byId[kSoldOn]->getFormat(), "");
  EXPECT_EQ(byId[kCountry]->getFormat(), "");
  EXPECT_EQ(byId[kCountry]->getDescription(), "The Country");
  EXPECT_EQ(items.front()->getId(), static_cast<unsigned>(kCustomers));  // pre-order
  proxy.ReleaseItems(items);
  EXPECT_TRUE(items.empty());

  // A null entry in the incoming vector is accepted. With RJ_MEASURE the result holds classes
  // alongside the measures.
  items = {nullptr, new UnvItem()};
  ASSERT_EQ(proxy.GetUnvDesc(universe(), RJ_MEASURE, items, a, b, err), 0);
  for (const UnvItem* i : items) EXPECT_TRUE(i->getItemType() == RJ_MEASURE || i->getItemType() == RJ_CLASS);
  proxy.ReleaseItems(items);

  // A malformed tree fails with 1 and an empty list, while an unknown universe fails with a
  // negative code. Both give message 105 naming the universe.
  reshape([](rjlib::UniverseDefinition& u) { u.malformedTree = true; });
  EXPECT_EQ(proxy.GetUnvDesc(universe(), RJ_CLASS, items, a, b, err), 1);
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(err, Msg(105, universe().getUniverseIE()));

  const Universe unknown("NoSuchCuid");
  EXPECT_LT(proxy.GetUnvDesc(unknown, RJ_CLASS, items, a, b, err), 0);
  EXPECT_EQ(err, Msg(105, unknown.getUniverseIE()));

  zq_utf8string text;
  // Values 5 and 6 are not checked, and 7 maps to "UNKNOWN". For data types, 3 and 4 both print
  // "STRING", and 5 falls back to "NONE" like 0.
  const std::pair<int, const char*> kinds[] = {{0, "CLASS"}, {1, "COND"}, {2, "DIM"}, {3, "DETAIL"}, {4, "MEAS"}, {7, "UNKNOWN"}};
  for (const auto& k : kinds) {
    UnvItem::getItemTypeAsString(static_cast<RJ_ItemType>(k.first), text);
    EXPECT_EQ(text, k.second);
  }
  const std::pair<int, const char*> types[] = {{0, "NONE"}, {1, "NUM"}, {2, "DATE"}, {3, "STRING"}, {4, "STRING"}, {5, "NONE"}};
  for (const auto& t : types) {
    UnvItem::getDataTypeAsString(static_cast<RJ_ObjectType>(t.first), text);
    EXPECT_EQ(text, t.second);
  }
}

// Every failing NewQuery empties the holder, including the one given "old" before the first call.
// A proxy without a session fails with 1 and message 103.
TEST_F(ProxyTest, NewQueryAlwaysResetsTheHolder) {
  RJProxy unusable(nullptr);
  vemt_auto_ptr<RJ_Query> query(new RJ_Query("old"));
  zq_utf8string err;
  EXPECT_EQ(unusable.NewQuery(universe(), query, err), 1);
  EXPECT_EQ(err, Msg(103));
  EXPECT_FALSE(query);

  RJProxy proxy(session.get());
  ASSERT_EQ(proxy.NewQuery(universe(), query, err), 0);
  ASSERT_TRUE(query);
  EXPECT_LT(proxy.NewQuery(Universe("NoSuchCuid"), query, err), 0);
  EXPECT_EQ(err, Msg(108, Universe("NoSuchCuid").getUniverseIE()));
  EXPECT_FALSE(query);
  // An injected failure carrying code 0 still makes NewQuery answer 1, so a zero code alone does
  // not count as success. A throw inside the library gives message 109.
  reshape([](rjlib::UniverseDefinition& u) { u.failures["newQueryNoObject"] = 0; });
  EXPECT_EQ(proxy.NewQuery(universe(), query, err), 1);
  reshape([](rjlib::UniverseDefinition& u) { u.throwing.insert("newQuery"); });
  EXPECT_EQ(proxy.NewQuery(universe(), query, err), 1);
  EXPECT_EQ(err, Msg(109));
}

// The unusable proxy answers before touching any output: the SQL, the missing flag, the prompt
// names and the query holder all keep their prior values.
TEST_F(ProxyTest, AnUnusableProxyLeavesTheCallersSqlOutputsAlone) {
  RJProxy unusable(nullptr);
  vemt_auto_ptr<RJ_Query> query(new RJ_Query("old"));
  UnvPromptValues values;
  values["Country"] = "France";
  zq_utf8string sql("SELECT kept"), err;
  bool promptsMissing = true;
  std::vector<zq_utf8string> promptNames = {"kept"};
  EXPECT_EQ(unusable.ViewSQL(query, values, sql, promptsMissing, promptNames, err, false), 1);
  EXPECT_EQ(err, Msg(103));
  EXPECT_EQ(sql, "SELECT kept");
  EXPECT_TRUE(promptsMissing);
  EXPECT_EQ(promptNames, std::vector<zq_utf8string>{"kept"});
  EXPECT_TRUE(query);
}

// Without the universe cache there is no folder for the proxy's directory.
TEST_F(ProxyTest, AProxyMadeWithoutTheUniverseCacheIsNotUsable) {
  // Once the cache is shut down, the proxy built next gets no temp folder, logs the exception
  // caught in init, and answers calls with 1 and message 103.
  ASSERT_TRUE(RJProxy::UninitializeUniverseCache());
  lqtools::test::LogCapture capture;
  RJProxy proxy(session.get());
  EXPECT_TRUE(proxy.GetSessionTempDir().empty());
  vemt_auto_ptr<RJ_Query> query;
  zq_utf8string err;
  EXPECT_EQ(proxy.NewQuery(universe(), query, err), 1);
  EXPECT_EQ(err, Msg(103));
  bool logged = false;
  for (const auto& r : capture.records()) {
    logged = logged || (r.caption == "RJProxyImpl::init" && r.text == "Exception caught");
  }
  EXPECT_TRUE(logged);
}

// A query on the sales universe with the given result objects.
vemt_auto_ptr<RJ_Query> Query(RJProxy& proxy, const Universe& u, std::vector<uint32_t> objects) {
  vemt_auto_ptr<RJ_Query> query;
  zq_utf8string err;
  EXPECT_EQ(proxy.NewQuery(u, query, err), 0) << err;
  for (uint32_t id : objects) query->request()->addResultObject(id);
  return query;
}

// Each block registers a factory for "rjLIB" only within its own scope. The first factory fails
// with a code; the second returns an object lacking the library's interface. Both proxies answer 1
// with message 103, and getRJ logs the code as a signed decimal, so 0x80040154 appears as
// -2147221164.
TEST_F(ProxyTest, AProxyWithoutTheQueryComponentIsNotUsable) {
  lqtools::test::LogCapture capture;
  zq_utf8string err, a, b;
  std::vector<UnvItem*> items;
  {
    IzqFactoryRegistration missing("rjLIB", [](IZqUnknown**) { return static_cast<int32_t>(0x80040154u); });
    RJProxy proxy(session.get());
    EXPECT_EQ(proxy.GetUnvDesc(universe(), RJ_CLASS, items, a, b, err), 1);
    EXPECT_EQ(err, Msg(103));
  }
  {
    // Implements nothing beyond IZqUnknown, so a request for the library's interface fails.
    class Mute : public ZqObject<IZqUnknown> {
     public:
      Mute() : ZqObject<IZqUnknown>("mute") {}
    };
    IzqFactoryRegistration mute("rjLIB", [](IZqUnknown** o) {
      *o = new Mute();
      return IZQ_S_OK;
    });
    RJProxy proxy(session.get());
    UnvConnection c;
    EXPECT_EQ(proxy.GetUniverseConnection(nullptr, universe(), c, err), 1);
    EXPECT_EQ(err, Msg(103));
  }
  std::vector<std::string> captions;
  for (const auto& r : capture.records()) captions.push_back(r.caption + ": " + r.text);
  EXPECT_NE(std::find(captions.begin(), captions.end(), "RJProxyImpl::getRJ: Failed to get rjLib Error: -2147221164"),
            captions.end());
  EXPECT_NE(std::find(captions.begin(), captions.end(), "RJProxyImpl::getRJ: Failed to query rj Error: -2147467262"),
            captions.end());
  RJProxy onTheSupervisor;  // the default form works on the supervisor session
  EXPECT_EQ(onTheSupervisor.GetUnvDesc(universe(), RJ_CLASS, items, a, b, err), 0) << err;
  onTheSupervisor.ReleaseItems(items);
}

// A member called on the proxy from inside one of its own calls, on the same
// thread (a host callback, say), finds the proxy's lock held by that thread:
// the lock is refused, and the member answers 1 with a text that says so
// instead of throwing; the outer call goes on.
TEST_F(ProxyTest, AMemberWhoseLockIsRefusedAnswersOneAndSaysWhy) {
  RJProxy proxy(session.get());
  auto query = Query(proxy, universe(), {kCountry});
  // The expected text is this prefix followed by the generic-category message for EDEADLK.
  const zq_utf8string refused = "RJProxy lock was refused: " + std::generic_category().message(EDEADLK);
  std::vector<UnvItem*> items;
  zq_utf8string unused1, unused2, sql;
  bool promptsMissing = false;
  std::vector<zq_utf8string> promptNames;
  UnvConnection connection;
  struct Member {
    const char* name;
    const char* caption;
    std::function<int(zq_utf8string&)> call;
  };
  // Some members log under an RJProxy:: caption and others under RJProxyImpl::, and each is
  // checked against its own.
  const Member members[] = {
      {"NewQuery", "RJProxy::NewQuery",
       [&](zq_utf8string& e) {
         vemt_auto_ptr<RJ_Query> other;
         return proxy.NewQuery(universe(), other, e);
       }},
      {"GetUnvDesc", "RJProxyImpl::GetUnvDesc",
       [&](zq_utf8string& e) { return proxy.GetUnvDesc(universe(), RJ_CLASS, items, unused1, unused2, e); }},
      {"ViewSQL", "RJProxyImpl::ViewSQL", [&](zq_utf8string& e) { return proxy.ViewSQL(query, sql, e); }},
      {"ViewSQL with prompt answers", "RJProxyImpl::ViewSQL",
       [&](zq_utf8string& e) { return proxy.ViewSQL(query, {}, sql, promptsMissing, promptNames, e, false); }},
      {"GetUniverseConnection", "RJProxy::GetUniverseConnection",
       [&](zq_utf8string& e) { return proxy.GetUniverseConnection(session.get(), universe(), connection, e); }},
  };
  for (const Member& m : members) {
    SCOPED_TRACE(m.name);
    int inner = -1;
    zq_utf8string innerErr;
    bool escaped = false;
    // The hook runs inside the outer NewQuery, on this thread, while that call holds the proxy's
    // lock, so each member is called re-entrantly.
    reshape([&](rjlib::UniverseDefinition& u) {
      u.calling["newQuery"] = [&] {
        try {
          inner = m.call(innerErr);
        } catch (const std::system_error&) {
          escaped = true;
        }
      };
    });
    lqtools::test::LogCapture capture;
    vemt_auto_ptr<RJ_Query> outer;
    zq_utf8string err;
    // The outer call still succeeds after its inner call was refused.
    EXPECT_EQ(proxy.NewQuery(universe(), outer, err), 0) << err;
    EXPECT_FALSE(escaped) << "the refused lock reached the caller";
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(innerErr, refused);
    bool logged = false;
    for (const auto& r : capture.records()) logged = logged || (r.caption == m.caption && r.text == refused);
    EXPECT_TRUE(logged);
  }
  // The refused GetUnvDesc never filled the vector.
  EXPECT_TRUE(items.empty());
  // The outer holder kept its lock throughout and gave it back.
  reshape([](rjlib::UniverseDefinition&) {});
  zq_utf8string err;
  // Runs after the no-op reshape has left no calling hook, so no nested call takes place.
  EXPECT_EQ(proxy.ViewSQL(query, sql, err), 0) << err;
}

// A context the report engine could not unset as current is kept, not freed
// under a thread that may still read it; each failed step (unsetting either
// context, cleaning the context) is logged with its reason and skips none of
// the others.
TEST_F(ProxyTest, ADestructorWhoseContextCannotBeUnsetKeepsItAndLogsWhy) {
  using vskcl_detail::SlotKind;
  // Each logged error reads as caption, then ": ", then the injected reason.
  constexpr char kContextKept[] = "Unsetting the proxy's current context failed; the context is kept";
  constexpr char kErrorContextKept[] =
      "Unsetting the proxy's current error context failed; the error context is kept";
  constexpr char kNotCleaned[] = "Cleaning the proxy's context failed";
  struct Case {
    const char* name;
    bool contextFails;
    bool cleaningFails;
    bool errorContextFails;
  };
  const Case cases[] = {{"the context", true, false, false},
                        {"cleaning the context", false, true, false},
                        {"the error context", false, false, true},
                        {"all three", true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto proxy = std::make_unique<RJProxy>(session.get());
    std::vector<UnvItem*> items;
    zq_utf8string a, b, err;
    ASSERT_EQ(proxy->GetUnvDesc(universe(), RJ_CLASS, items, a, b, err), 0) << err;  // contexts current here
    proxy->ReleaseItems(items);
    vskContext* const context = vskContext::getCurrent();
    vskErrorContext* const errorContext = vskErrorContext::getCurrent();
    ASSERT_NE(context, nullptr);
    ASSERT_NE(errorContext, nullptr);
    // The context carries the server session; a successful clean removes it, as checked below.
    ASSERT_TRUE(context->HasProperty(vskKeys::ServerSession));
    // Each injection targets the matching step of the destructor run below.
    if (c.contextFails) vskcl::testing::FailClearCurrent(SlotKind::Context);
    if (c.cleaningFails) vskcl::testing::FailCleanContext();
    if (c.errorContextFails) vskcl::testing::FailClearCurrent(SlotKind::ErrorContext);

    lqtools::test::LogCapture capture;
    // Destruction does not throw in any of these cases, even when all three steps fail.
    EXPECT_NO_THROW(proxy.reset());
    std::vector<std::string> failures;
    for (const auto& r : capture.records()) {
      if (r.kind == lqtools::LogKind::Error) failures.push_back(r.caption + ": " + r.text);
    }
    std::vector<std::string> expected;
    if (c.contextFails) expected.push_back(std::string(kContextKept) + ": injected failure of clearCurrent");
    if (c.cleaningFails) expected.push_back(std::string(kNotCleaned) + ": injected failure of cleanContext");
    if (c.errorContextFails) expected.push_back(std::string(kErrorContextKept) + ": injected failure of clearCurrent");
    // Only the failed steps are logged as errors, in a fixed order: context, then cleaning, then
    // error context.
    EXPECT_EQ(failures, expected);

    // Whatever is still current on this thread is alive: a freed one would
    // throw here. A kept context no longer carries the session.
    vskContext* currentContext = nullptr;
    vskErrorContext* currentErrorContext = nullptr;
    EXPECT_NO_THROW(currentContext = vskContext::getCurrent());
    EXPECT_NO_THROW(currentErrorContext = vskErrorContext::getCurrent());
    // A context is still current only when unsetting it failed; a successful unset leaves null.
    EXPECT_EQ(currentContext, c.contextFails ? context : nullptr);
    EXPECT_EQ(currentErrorContext, c.errorContextFails ? errorContext : nullptr);
    // When cleaning also failed, the kept context's session property is not checked.
    if (c.contextFails && !c.cleaningFails) {
      EXPECT_FALSE(context->HasProperty(vskKeys::ServerSession));
    }
    // Cleared by hand so that a kept context is not current for the next case.
    vskContext::setCurrent(nullptr);
    vskErrorContext::setCurrent(nullptr);
  }
}

// Known negative generation codes carry message 112 with the library's text for that code.
TEST_F(ProxyTest, SqlGenerationCodes) {
  RJProxy proxy(session.get());
  zq_utf8string sql, err;
  struct Case {
    const char* name;
    std::vector<uint32_t> objects;
    int result;
    zq_utf8string message;
  };
  const Case cases[] = {
      {"no result objects", {}, static_cast<int>(0x80043A04u), Msg(112, "Query without any table")},
      {"unknown object", {kCountry, 999}, static_cast<int>(0x80043A06u),
       Msg(112, "Invalid object (bad defined or removed)")},
      {"no join path", {kCountry, kOrphan}, static_cast<int>(0x80043A02u), Msg(112, "Unacceptable Cartesian Product")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto query = Query(proxy, universe(), c.objects);
    EXPECT_EQ(proxy.ViewSQL(query, sql, err), c.result);
    EXPECT_EQ(err, c.message);
  }
  auto query = Query(proxy, universe(), {kCountry, kAmount});
  ASSERT_EQ(proxy.ViewSQL(query, sql, err), 0);
  EXPECT_EQ(sql,
            "SELECT customer.country, SUM(sales.amount) FROM customer, sales WHERE sales.customer_id = customer.id "
            "GROUP BY customer.country");

  // The proxy's contexts follow it to another thread.
  int onOtherThread = -1;
  std::thread([&] { onOtherThread = proxy.ViewSQL(query, sql, err); }).join();
  EXPECT_EQ(onOtherThread, 0);

  // Each shape replaces the definition, and both ViewSQL forms return the same code. Two
  // statements or none give 1 with message 116 or 115. A positive library code is returned as is,
  // with message 110. A negative one gives message 112, with an empty insert when the code has no
  // text. A throw gives 1 with message 114.
  const std::pair<std::function<void(rjlib::UniverseDefinition&)>, std::pair<int, zq_utf8string>> shapes[] = {
      {[](rjlib::UniverseDefinition& u) { u.statements = 2; }, {1, Msg(116)}},
      {[](rjlib::UniverseDefinition& u) { u.statements = 0; }, {1, Msg(115)}},
      {[](rjlib::UniverseDefinition& u) { u.unusableStatement = true; }, {1, ""}},
      {[](rjlib::UniverseDefinition& u) { u.failures["generate"] = 0x43A00; }, {0x43A00, Msg(110)}},
      {[](rjlib::UniverseDefinition& u) { u.failures["generate"] = static_cast<int32_t>(0x80043A0Eu); },
       {static_cast<int>(0x80043A0Eu), Msg(112, "Incompatible Object in query")}},
      {[](rjlib::UniverseDefinition& u) { u.failures["generate"] = -7; }, {-7, Msg(112, "")}},
      {[](rjlib::UniverseDefinition& u) { u.throwing.insert("generate"); }, {1, Msg(114)}},
  };
  for (const auto& s : shapes) {
    reshape(s.first);
    // Reset so that the unusable-statement shape can show it sets no message.
    err = "";
    EXPECT_EQ(proxy.ViewSQL(query, sql, err), s.second.first);
    EXPECT_EQ(err, s.second.second);
    UnvPromptValues none;
    bool missing = true;
    std::vector<zq_utf8string> names;
    EXPECT_EQ(proxy.ViewSQL(query, none, sql, missing, names, err, false), s.second.first);
  }
}

// A character prompt takes several answers split at ';', each quoted with any inner quote doubled.
// The predefined kBigSales condition brings its own numeric prompt, Minimum.
TEST_F(ProxyTest, PromptAnswersAreQuotedOrChecked) {
  RJProxy proxy(session.get());
  auto query = Query(proxy, universe(), {kCountry});
  RJ_Condition* byCountry = nullptr;
  zq_utf8string unused;
  ASSERT_TRUE(RJProxy::AddRootAndCond(*query->request(), byCountry, unused));
  byCountry->setObject(kCountry);
  byCountry->setOperator("IN");
  byCountry->setPrompt(u"Countries", RJ_PROMPT_CHARACTER, true);
  RJ_Condition* big = nullptr;
  ASSERT_TRUE(RJProxy::AddRootAndCond(*query->request(), big, unused));
  big->usePredefined(kBigSales);

  zq_utf8string sql, err;
  bool missing = false;
  std::vector<zq_utf8string> names;
  UnvPromptValues values;
  values["Countries"] = "France;C\xc3\xb4te d'Ivoire";
  // With Minimum unanswered, the call returns 0x43A1A and message 111, lists every prompt name in
  // condition order, and still returns SQL with the unanswered prompt left as @Prompt.
  EXPECT_EQ(proxy.ViewSQL(query, values, sql, missing, names, err, false), 0x43A1A);
  EXPECT_TRUE(missing);
  EXPECT_EQ(names, (std::vector<zq_utf8string>{"Countries", "Minimum"}));
  EXPECT_EQ(err, Msg(111));
  EXPECT_NE(sql.find("@Prompt('Minimum'"), zq_utf8string::npos);

  values["Minimum"] = "10.5";
  ASSERT_EQ(proxy.ViewSQL(query, values, sql, missing, names, err, false), 0) << err;
  EXPECT_FALSE(missing);
  // Worked case: "France;Côte d'Ivoire" becomes ('France', 'Côte d''Ivoire').
  EXPECT_NE(sql.find("customer.country IN ('France', 'C\xc3\xb4te d''Ivoire')"), zq_utf8string::npos) << sql;
  EXPECT_NE(sql.find("(sales.amount > 10.5)"), zq_utf8string::npos) << sql;

  // Answers that are not numbers never reach the SQL.
  for (const char* hostile : {"1) OR (1=1", "10; DROP TABLE sales", "", "0x10", "1e", "--1"}) {
    // A numeric answer must be an optionally signed decimal, with a trailing point or an exponent
    // with digits allowed. Empty text, hex, a bare exponent, a doubled sign or added SQL each give
    // 0x80043A1B with message 112 and an emptied SQL.
    SCOPED_TRACE(hostile);
    values["Minimum"] = hostile;
    EXPECT_EQ(proxy.ViewSQL(query, values, sql, missing, names, err, false), static_cast<int>(0x80043A1Bu));
    EXPECT_EQ(err, Msg(112, "Invalid prompt"));
    EXPECT_EQ(sql, "");
  }
  for (const char* fine : {"-3", "+2.5", "1e3", "7."}) {
    values["Minimum"] = fine;
    EXPECT_EQ(proxy.ViewSQL(query, values, sql, missing, names, err, false), 0) << fine;
  }

  // The first form leaves prompts unanswered.
  EXPECT_EQ(proxy.ViewSQL(query, sql, err), 0);
  EXPECT_NE(sql.find("@Prompt('Countries'"), zq_utf8string::npos);
}

// A date answer must be YYYY-MM-DD with a two-digit month and day, optionally followed by a time
// such as 10:00:00. Unpadded parts, month 13, trailing text or words give 0x80043A1B.
TEST_F(ProxyTest, DatePromptsTakeOnlyTheAgreedForm) {
  RJProxy proxy(session.get());
  auto query = Query(proxy, universe(), {kSoldOn});
  RJ_Condition* since = nullptr;
  zq_utf8string unused, sql, err;
  ASSERT_TRUE(RJProxy::AddRootAndCond(*query->request(), since, unused));
  since->setObject(kSoldOn);
  since->setOperator(">=");
  since->setPrompt(u"Since", RJ_PROMPT_DATE, false);
  bool missing = false;
  std::vector<zq_utf8string> names;
  UnvPromptValues values;
  values["Since"] = "2024-01-02";
  ASSERT_EQ(proxy.ViewSQL(query, values, sql, missing, names, err, false), 0);
  EXPECT_NE(sql.find("sales.sold_on >= '2024-01-02'"), zq_utf8string::npos) << sql;
  for (const char* bad : {"2024-1-2", "2024-13-01", "2024-01-02' OR '1'='1", "tomorrow"}) {
    values["Since"] = bad;
    EXPECT_EQ(proxy.ViewSQL(query, values, sql, missing, names, err, false), static_cast<int>(0x80043A1Bu)) << bad;
  }
  values["Since"] = "2024-01-02 10:00:00";
  EXPECT_EQ(proxy.ViewSQL(query, values, sql, missing, names, err, false), 0);
}

// Runs under both encoding modes, with the stored fields encoded to match, and restores the mode
// at the end. Field 2 decodes to "/db/path\0hidden", but jobSpec keeps only the part before the
// NUL. The database user is filled only with a session, as the anonymous call shows.
TEST_F(ProxyTest, ConnectionSettingsInBothEncodings) {
  const uint32_t initialMode = mode;
  for (const uint32_t m : {Deploy::Crypto::MODE_BASE64, 0x02000000u}) {
    SCOPED_TRACE(m);
    Deploy::Crypto::configuration::SetMode(m);
    mode = m;  // the universe's stored fields follow the platform's mode
    reshape([&](rjlib::UniverseDefinition& u) {
      // The explicit length of 15 keeps the NUL and what follows it in the encoded bytes.
      u.connection[2] = Deploy::Crypto::testing::EncodeField(std::string("/db/path\0hidden", 15), m);
      u.connection[4] = "text";
    });
    RJProxy proxy(session.get());
    UnvConnection c;
    zq_utf8string err;
    ASSERT_EQ(proxy.GetUniverseConnection(session.get(), universe(), c, err), 0) << err;
    EXPECT_EQ(c.factoryName, "SQLite");
    EXPECT_EQ(c.factoryVariant, "3");
    EXPECT_EQ(c.jobSpec, "/db/path");
    EXPECT_EQ(c.propertySpec, "FETCH_SIZE=2;AUTHENTICATION_MODE=1");
    EXPECT_EQ(c.propertyText, "text");
    EXPECT_EQ(c.dbUser, "scott");
    EXPECT_EQ(c.dbPassword, "tiger");

    UnvConnection anonymous;
    ASSERT_EQ(proxy.GetUniverseConnection(nullptr, universe(), anonymous, err), 0);
    EXPECT_EQ(anonymous.dbUser, "");

    // A partial block, and (Base64) a length that is no whole group.
    reshape([&](rjlib::UniverseDefinition& u) {
      // A field 3 that decodes to no whole block fails with 1 and message 117, yet factoryName is
      // already filled.
      u.connection[3] = Deploy::Crypto::testing::EncodeRaw("odd", m);
    });
    UnvConnection broken;
    EXPECT_EQ(proxy.GetUniverseConnection(session.get(), universe(), broken, err), 1);
    EXPECT_EQ(err, Msg(117));
    EXPECT_EQ(broken.factoryName, "SQLite");
    if (m == Deploy::Crypto::MODE_BASE64) {
      // Five characters do not make a whole Base64 group of four.
      reshape([&](rjlib::UniverseDefinition& u) { u.connection[2] = "abcde"; });
      EXPECT_EQ(proxy.GetUniverseConnection(session.get(), universe(), broken, err), 1);
    }
    // An empty field is not an error and yields an empty jobSpec.
    reshape([&](rjlib::UniverseDefinition& u) { u.connection[2] = ""; });
    EXPECT_EQ(proxy.GetUniverseConnection(nullptr, universe(), broken, err), 0);
    EXPECT_EQ(broken.jobSpec, "");
  }
  mode = initialMode;
  Deploy::Crypto::configuration::SetMode(mode);
  RJProxy proxy(session.get());
  UnvConnection c;
  zq_utf8string err;
  EXPECT_LT(proxy.GetUniverseConnection(nullptr, Universe("NoSuchCuid"), c, err), 0);
  EXPECT_EQ(err, Msg(106, Universe("NoSuchCuid").getUniverseIE()));
}

// Each proxy gets its own existing temp folder, with no doubled slash in its path, and removes
// that folder when destroyed; the other proxy's folder stays.
TEST_F(ProxyTest, DirectoriesAndTheCache) {
  const auto before = rjlib::testing::GetCacheManagerCalls();
  auto first = std::make_unique<RJProxy>(session.get());
  RJProxy second(session.get());
  const std::string a = first->GetSessionTempDir().str(), b = second.GetSessionTempDir().str();
  EXPECT_NE(a, b);
  EXPECT_TRUE(IsDir(a));
  EXPECT_EQ(a.find("//"), std::string::npos);
  first.reset();
  EXPECT_FALSE(IsDir(a));
  EXPECT_TRUE(IsDir(b));

  // Initialising again with "other" reaches the cache manager once more, with mode 5 and a
  // directory containing "/other".
  ASSERT_TRUE(RJProxy::InitializeUniverseCache(SWCharString(u"other")));
  const auto after = rjlib::testing::GetCacheManagerCalls();
  EXPECT_EQ(after.initialised, before.initialised + 1);
  EXPECT_EQ(after.lastMode, 5);
  EXPECT_NE(after.lastDirectory.find("/other"), std::string::npos);

  // Shutdown removes the library's own folder only.
  const std::string sibling = root + "/srvtmp/someone-elses.tmp";
  ASSERT_TRUE(QUASTEL_NS::SFile::writeAll(SWCharString::fromUTF8String(sibling), "keep"));
  EXPECT_TRUE(RJProxy::UninitializeUniverseCache());
  EXPECT_FALSE(IsDir(b));
  EXPECT_TRUE(SFileSys::exists(SWCharString::fromUTF8String(sibling)));
  EXPECT_TRUE(IsDir(root + "/srvtmp"));
  EXPECT_EQ(rjlib::testing::GetCacheManagerCalls().uninitialised, before.uninitialised + 1);
  EXPECT_TRUE(RJProxy::UninitializeUniverseCache());  // again: nothing left to do
}

}  // namespace
