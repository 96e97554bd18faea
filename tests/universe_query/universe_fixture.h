// A small sales universe over a SQLite database the test builds, in a
// process set up as a host sets it up (CMS name, supervisor, universe cache,
// temporary folders of the test's own).
#ifndef TESTS_UNIVERSE_QUERY_UNIVERSE_FIXTURE_H
#define TESTS_UNIVERSE_QUERY_UNIVERSE_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rjlib/rjlib.h"
#include "session_test_support.h"
#include "tessaran/rj_proxy.h"

namespace universe_testing {

// Object ids of the sales universe.
enum : uint32_t {
  kCustomers = 1,
  kCountry = 2,
  kCustomerName = 3,
  kSales = 10,
  kAmount = 11,
  kSoldOn = 12,
  kQuantity = 13,
  kInternal = 20,
  kCost = 21,
  kBigSales = 30,
  kProducts = 40,
  kProductName = 41,
  kOrphan = 50,
};

constexpr char kCuid[] = "AbCdSalesUniverse";

rjlib::UniverseDefinition SalesUniverse(const std::string& databasePath, uint32_t mode);

// Runs `sql` directly on the database: rows of texts ("NULL" for nulls).
std::vector<std::vector<std::string>> RunDirectly(const std::string& databasePath, const std::string& sql);

class UniverseTest : public ::testing::Test {
 protected:
  UniverseTest();
  ~UniverseTest() override;

  Universe universe() const { return Universe(kCuid, "Sales", "", 0, "", 0); }
  // The universe registered again with `change` applied.
  template <class Change>
  void reshape(Change change) {
    rjlib::UniverseDefinition u = SalesUniverse(databasePath, mode);
    change(u);
    rjlib::RegisterUniverse(u);
  }

  std::string root;
  std::string databasePath;
  uint32_t mode;
  session_testing::TestRepository world;
  std::unique_ptr<session_testing::ProcessScope> process;
  std::unique_ptr<NXSession> session;  // dana: DBUSER scott / DBPASS tiger
};

}  // namespace universe_testing

#endif  // TESTS_UNIVERSE_QUERY_UNIVERSE_FIXTURE_H
