#include "norvex/object/ob_orb_settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

void ReadULong(const char* name, CORBA_ULong& value) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text < '0' || *text > '9') return;
  errno = 0;
  char* end = nullptr;
  const unsigned long long parsed = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || parsed > 0xffffffffull) return;
  value = static_cast<CORBA_ULong>(parsed);
}

}  // namespace

OBOrbSettings OBOrbSettings::fromEnvironment() {
  OBOrbSettings settings;
  ReadULong("TESSARAN_ORB_CONNECT_TIMEOUT_MS", settings.connectTimeoutMs);
  ReadULong("TESSARAN_ORB_CALL_TIMEOUT_MS", settings.callTimeoutMs);
  ReadULong("TESSARAN_ORB_MAX_MESSAGE", settings.maxMessageSize);
  if (const char* version = std::getenv("TESSARAN_ORB_GIOP_VERSION")) {
    if (std::strcmp(version, "1.0") == 0) settings.maxGiopMinor = 0;
    if (std::strcmp(version, "1.2") == 0) settings.maxGiopMinor = 2;
  }
  return settings;
}
