#include "norvex/object/ob_orb_settings.h"

#include "norvex/except/system_exceptions.h"
#include "settings/settings.h"

namespace {

namespace settings = tessaran::settings;

constexpr CORBA_ULong kMaxULong = 0xffffffffu;

void ReadULong(const char* name, const char* unit, CORBA_ULong& value) {
  if (const auto parsed = settings::Number(name, 0, kMaxULong, unit)) value = static_cast<CORBA_ULong>(*parsed);
}

}  // namespace

OBOrbSettings OBOrbSettings::fromEnvironment() {
  OBOrbSettings settings;
  try {
    ReadULong(settings::kOrbConnectTimeoutMs, "milliseconds", settings.connectTimeoutMs);
    ReadULong(settings::kOrbCallTimeoutMs, "milliseconds", settings.callTimeoutMs);
    ReadULong(settings::kOrbMaxMessage, "bytes", settings.maxMessageSize);
    if (const auto version = settings::Choice(settings::kOrbGiopVersion, {"1.2", "1.0"})) {
      settings.maxGiopMinor = *version == "1.0" ? 0 : 2;
    }
  } catch (const settings::SettingError& e) {
    // The ORB cannot start with a setting it does not understand; every
    // invocation fails with the reason until the setting is mended.
    throw CORBA_INITIALIZE(e.what(), 0, CORBA_COMPLETED_NO);
  }
  return settings;
}
