/*
 * Picks the command text a scheduled job starts with. A table indexed by job type gives the engine
 * service and its command. DefaultCommand checks the type and the launch first, and then prefers
 * the caller's text.
 */
#include "scheduling/default_command.h"

#include "session/text_conversion.h"
#include "rendohelper/engine_services.h"

namespace scheduling {

namespace {

using Services = RENDO_NS::NativeChar_Services;

struct Command {
  const char16_t* service;  // null: the type has no command
  const char* text;
};

// Indexed by job type.
constexpr Command kCommands[] = {
    {Services::Rendo_LQ_rulesEngine, " FireRuleNRet xml "},
    {Services::Rendo_LQ_probeEngine, " RefreshProbeList probeListDef "},
    {Services::Rendo_LQ_queryManager, " RefreshSet params "},
    {nullptr, nullptr},
    {Services::Rendo_LQ_queryManager, " RefreshGroup groupID "},
    {nullptr, nullptr},
    {Services::Rendo_LQ_miningEngine, " RefreshModel xml "},
    {Services::Rendo_LQ_portfolioEngine, " RefreshAnalytic xml "},
    {Services::Rendo_LQ_spcEngine, " RefreshCC xml "},
    {Services::Rendo_LQ_portfolioEngine, " ProcessQuery xml "},
};

}  // namespace

zq_utf8string DefaultCommand(int32_t jobType, int32_t launchType, const zq_utf8string& given) {
  constexpr int32_t kTypes = static_cast<int32_t>(sizeof(kCommands) / sizeof(kCommands[0]));
  // Types 3 and 5 have null entries and give empty, as do types outside the ten entries.
  if (jobType < 0 || jobType >= kTypes || kCommands[jobType].service == nullptr) return zq_utf8string();
  if (launchType < 0 || launchType > 1) return zq_utf8string();
  if (!given.empty()) return given;
  // For type 2: the Rendo_LQ_queryManager service name, then " RefreshSet params ".
  return WideToUtf8(kCommands[jobType].service) + kCommands[jobType].text;
}

}  // namespace scheduling
