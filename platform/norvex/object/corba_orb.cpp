/*
 * Provides the ORB's static entry points: converting between stringified IORs and references, the
 * process-wide settings, and closing idle pooled connections. The settings live in a
 * function-local holder with its own mutex. settings() loads them from the environment on first
 * use, and settings(value) replaces them, after which the environment is not read.
 */
#include "norvex/object/corba_orb.h"

#include <mutex>
#include <optional>

#include "norvex/base/corba_string.h"
#include "norvex/except/system_exceptions.h"
#include "norvex/iiop/ob_connection_pool.h"

namespace {

// Read from the environment on first use, unless set before: a malformed
// setting then fails that use, and the next one reads it again.
struct SettingsHolder {
  std::mutex mutex;
  std::optional<OBOrbSettings> value;
};

SettingsHolder& Settings() {
  static SettingsHolder holder;
  return holder;
}

}  // namespace

CORBA_Object* CORBA_ORB::string_to_object(const char* text) {
  const OBIor ior = OBIor::fromString(text);
  if (ior.isNil()) return nullptr;
  // The var holds the count while _OB_bind may throw, so the new object is released on failure;
  // _retn then hands that count to the caller.
  CORBA_Object_var obj(new CORBA_Object);
  obj->_OB_bind(ior);
  return obj._retn();
}

char* CORBA_ORB::object_to_string(CORBA_Object* obj) {
  if (obj == nullptr) return CORBA_string_dup(OBIor().toString().c_str());
  const std::shared_ptr<const OBReferenceState> state = obj->_OB_state();
  if (!state) throw CORBA_MARSHAL("a local object has no IOR", 0, CORBA_COMPLETED_NO);
  return CORBA_string_dup(state->ior.toString().c_str());
}

OBOrbSettings CORBA_ORB::settings() {
  SettingsHolder& holder = Settings();
  std::lock_guard<std::mutex> lock(holder.mutex);
  if (!holder.value) holder.value = OBOrbSettings::fromEnvironment();
  return *holder.value;
}

void CORBA_ORB::settings(const OBOrbSettings& value) {
  SettingsHolder& holder = Settings();
  std::lock_guard<std::mutex> lock(holder.mutex);
  holder.value = value;
}

void CORBA_ORB::closeIdleConnections() { OBConnectionPool::instance().closeIdle(); }
