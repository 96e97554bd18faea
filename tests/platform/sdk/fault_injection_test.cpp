// Fault injection: by call, by the call's text, after N calls, actions that
// throw; and the error object every failure leaves behind.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "sdk_test_support.h"

namespace {

using sdk_test::Query;

// Each test starts with alice's session and an info store over the fixture repository; `run` sends
// one query text through that store and keeps only the HRESULT, dropping the result collection.
class FaultInjectionTest : public ::testing::Test {
 protected:
  // `use_` can take `f.repo` here because `f` is declared before `use_`, and members are built in
  // declaration order; swapping the two fields would hand `use_` an unbuilt fixture.
  FaultInjectionTest() : use_(f.repo) {
    store = sdk_test::InfoStoreOf(sdk_test::LogOn(u"alice", u"alice-pw"));
  }
  HRESULT run(const std::string& text) {
    CComPtr<ISInfoObjects> result;
    return store->Query(CComBSTR(text.c_str()), &result);
  }

  sdk_test::Fixture f;
  sdk::testing::ScopedRepository use_;
  CComPtr<ISInfoStore> store;
};

// Two rules on the same operation, told apart by the query text: `byText` fires on every text that
// holds "ci_systemobjects"; `third` lets the first two "ci_infoobjects" calls pass (skip 2), fails
// the next one (times 1), and then never fires again.
TEST_F(FaultInjectionTest, RulesSelectCallsByTextAndByCount) {
  sdk::FaultRule byText;
  byText.operation = "ISInfoStore::Query";
  byText.textContains = "ci_systemobjects";
  byText.hresult = E_ACCESSDENIED;
  byText.description = "no system objects today";
  f.repo->faults().add(byText);
  // No hresult or description is set on this rule, so its failure comes back below as E_FAIL with
  // the default text "Injected failure.".
  sdk::FaultRule third;
  third.operation = "ISInfoStore::Query";
  third.textContains = "ci_infoobjects";
  third.skip = 2;
  third.times = 1;
  f.repo->faults().add(third);

  EXPECT_EQ(run("select SI_ID from ci_systemobjects"), E_ACCESSDENIED);
  EXPECT_EQ(sdk_test::TakeErrorText(), "no system objects today");
  // The refused systemobjects query does not count toward `third`'s skip, so these are the first
  // and second matching calls.
  EXPECT_EQ(run("select SI_ID from ci_infoobjects"), S_OK);
  EXPECT_EQ(run("select SI_ID from ci_infoobjects"), S_OK);
  EXPECT_EQ(run("select SI_ID from ci_infoobjects"), E_FAIL);
  EXPECT_EQ(sdk_test::TakeErrorText(), "Injected failure.");
  EXPECT_EQ(run("select SI_ID from ci_infoobjects"), S_OK);
  // All five calls are counted, the two refused ones included.
  EXPECT_EQ(f.repo->activity().calls("ISInfoStore::Query"), 5);
  // Every query text is logged, the refused ones included.
  EXPECT_EQ(f.repo->activity().queryTexts().size(), 5u);
}

// For GetPropertyValue the rule's text is matched against the property name, so the SI_KEYWORD
// read fails while the SI_NAME read on the same item passes.
TEST_F(FaultInjectionTest, AnyCallCanFailAndRulesCanBeRemoved) {
  auto objects =
      Query(store, "select SI_ID from ci_infoobjects where SI_ID = " + std::to_string(f.id.at("Sub")));
  auto item = sdk_test::Item(objects, 1);
  sdk::FaultRule rule;
  rule.operation = "ISInfoObject::GetPropertyValue";
  rule.textContains = "SI_KEYWORD";
  rule.description = "keyword store offline";
  // `add` returns an id, which is what `remove` takes later.
  const int id = f.repo->faults().add(rule);
  CComVariant value;
  EXPECT_EQ(item->GetPropertyValue(CComBSTR(u"SI_KEYWORD"), &value), E_FAIL);
  EXPECT_EQ(sdk_test::TakeErrorText(), "keyword store offline");
  EXPECT_EQ(item->GetPropertyValue(CComBSTR(u"SI_NAME"), &value), S_OK);
  f.repo->faults().remove(id);
  CComVariant keyword;
  // With the rule gone, the call reaches the object itself, and "Sub" has no SI_KEYWORD, so the
  // real answer is SDK_E_NOT_FOUND and not the injected E_FAIL.
  EXPECT_EQ(item->GetPropertyValue(CComBSTR(u"SI_KEYWORD"), &keyword), SDK_E_NOT_FOUND);
}

TEST_F(FaultInjectionTest, AnActionMayThrowInsteadOfFailing) {
  sdk::FaultRule rule;
  rule.operation = "ISRightsAdmin::QueryRight";
  // The hresult is S_OK, so the failure comes only from the action: its exception leaves
  // QueryRight as a C++ exception instead of being turned into an error code.
  rule.hresult = S_OK;
  rule.action = [] { throw std::runtime_error("rights service crashed"); };
  f.repo->faults().add(rule);
  CComPtr<ISRightsAdmin> rights;
  sdk_test::LogOn(u"alice", u"alice-pw")->get_RightsAdmin(&rights);
  LONG answer = 2;
  EXPECT_THROW(rights->QueryRight(3, CComBSTR(u"#1"), CComBSTR(u"#23"), CComBSTR(u"k"), 31, &answer),
               std::runtime_error);
}

// Each call fails for its own reason: item number 0 (items are numbered from 1), an unknown item
// name, a commit of nothing, and an incomplete query with no out pointer. Every one of them must
// return a negative HRESULT and leave non-empty error text.
TEST_F(FaultInjectionTest, EveryFailureLeavesADescription) {
  auto objects =
      Query(store, "select SI_ID from ci_infoobjects where SI_ID = " + std::to_string(f.id.at("Sub")));
  CComPtr<ISInfoObject> item;
  // Holding the calls as `std::function` lets a single loop run and check each of them the same
  // way.
  const std::function<HRESULT()> failures[] = {
      [&] { return objects->get_Item(CComVariant(std::int32_t{0}), &item); },
      [&] { return objects->get_Item(CComVariant(u"x"), &item); },
      [&] { return store->Commit(nullptr); },
      [&] { return store->Query(CComBSTR(u"select"), nullptr); },
  };
  for (const auto& call : failures) {
    EXPECT_LT(call(), 0);
    EXPECT_FALSE(sdk_test::TakeErrorText().empty());
  }
}

}  // namespace
