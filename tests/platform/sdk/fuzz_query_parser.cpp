// libFuzzer target: any byte string as a query text. It must either parse
// or be refused with a QueryError (no crash, no hang, no other exception);
// texts that parse are also run against a small repository, so the planner
// and the evaluator see them too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sdk/query/parser.h"
#include "sdk/repository/repository.h"
#include "sdk/testing/repository_builder.h"

namespace {

sdk::RepositoryPtr SmallRepository() {
  sdk::testing::RepositoryBuilder b;
  const auto reports = b.folder("Reports");
  const auto sub = b.folder("Sub", reports);
  b.document("LumoraEnterprise.Pdf", "Q3 Report", reports, {"pdf"});
  const auto notes = b.document("LumoraEnterprise.Txt", "O'Brien Notes", sub, {"txt"});
  b.setProperty(notes, "SI_INSTANCE", sdk::Value(std::int32_t{1}));
  b.category("Finance", sdk::ids::kCorporateCategoryRoot, {notes});
  b.dashboardPage("Home", reports, "<LAYOUT/>");
  return b.repository();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const sdk::RepositoryPtr repo = SmallRepository();
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    sdk::query::Parse(text);
  } catch (const sdk::query::QueryError&) {
    return 0;
  }
  try {
    repo->query(text, sdk::Caller{sdk::ids::kAdministratorUser, 1});
  } catch (const sdk::RepositoryError&) {
    // A text that parsed must run: with one session there is no lock conflict either.
    __builtin_trap();
  }
  return 0;
}
