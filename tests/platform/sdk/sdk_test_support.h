// Shared helpers of the SDK stand-in's tests: a fixed repository with named
// objects, logons through the COM layer, and the thread's error text.
#ifndef TESTS_PLATFORM_SDK_SDK_TEST_SUPPORT_H
#define TESTS_PLATFORM_SDK_SDK_TEST_SUPPORT_H

#include <map>
#include <string>
#include <vector>

#include "com/com.h"
#include "sdk/com/com_support.h"
#include "sdk/sdk.h"

namespace sdk_test {

// The description of the calling thread's error object ("" when none); takes it.
std::string TakeErrorText();

// A repository every test can reason about, with its objects by name.
struct Fixture {
  Fixture();
  sdk::RepositoryPtr repo;
  std::map<std::string, std::int32_t> id;
  sdk::testing::UserIds alice, bob, carol;
};

// Names of the objects of a result, in result order.
std::vector<std::string> Titles(const sdk::Collection& result);

// Logs on through the registered session manager; null on failure.
CComPtr<ISEnterpriseSession> LogOn(const char16_t* user, const char16_t* password, const char16_t* cms = u"");
CComPtr<ISInfoStore> InfoStoreOf(ISEnterpriseSession* session);
CComPtr<ISInfoObjects> Query(ISInfoStore* store, const std::string& text);
CComPtr<ISInfoObject> Item(ISInfoObjects* objects, LONG index);
std::string Text(BSTR text);

// Sets a fixed platform key for encrypted properties (tests only).
void UseTestKey();

}  // namespace sdk_test

#endif  // TESTS_PLATFORM_SDK_SDK_TEST_SUPPORT_H
