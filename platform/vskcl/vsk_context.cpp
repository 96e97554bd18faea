/*
 * Defines the property keys and the vskContext members. Properties live in a map guarded by the
 * context's own mutex. The constructor registers `this` with the current slot table and the
 * destructor unregisters it, so a thread that still holds a deleted context as current gets
 * vskDeletedContextError instead of a dangling pointer. The static current functions forward to
 * vskcl_detail with SlotKind::Context.
 */
#include "vskcl/vsk_context.h"

const char* const g_CurrentUserLocale = "UserLocale";
const char* const g_CurrentDefaultNumberFormat = "DefaultNumberFormat";
const char* const g_CurrentDefaultDateTimeFormat = "DefaultDateTimeFormat";
const char* const g_CurrentDefaultDateFormat = "DefaultDateFormat";
const char* const g_CurrentDefaultTimeFormat = "DefaultTimeFormat";

namespace vskKeys {
const char* const Language = "Language";
const char* const Country = "Country";
const char* const DocumentLocale = "DocumentLocale";
const char* const InputLocale = "InputLocale";
const char* const InputLocaleLanguageAndCountry = "InputLocaleLanguageAndCountry";
const char* const UserLanguage = "UserLanguage";
const char* const UserCountry = "UserCountry";
const char* const InputLanguage = "InputLanguage";
const char* const InputCountry = "InputCountry";
const char* const DbUser = "ZQDBUSER";
const char* const DbPassword = "ZQDBPASS";
const char* const ServerSession = "__SERVER_SESSION__";
}  // namespace vskKeys

using vskcl_detail::SlotKind;

vskContext::vskContext(const zq_utf8string& locale, const zq_utf8string& text) : locale_(locale), text_(text) {
  vskcl_detail::RegisterLive(SlotKind::Context, this);
}

// Slots on other threads keep naming this context until clearCurrent; from this point getCurrent
// throws on those threads.
vskContext::~vskContext() { vskcl_detail::UnregisterLive(SlotKind::Context, this); }

// Returns a copy made under the lock, so the value stays valid if another thread changes the map.
// A missing key gives an empty string, and only HasProperty tells that case apart from a stored
// empty value.
zq_utf8string vskContext::GetProperty(const zq_utf8string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = properties_.find(key);
  return found == properties_.end() ? zq_utf8string() : found->second;
}

bool vskContext::HasProperty(const zq_utf8string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return properties_.count(key) != 0;
}

std::size_t vskContext::PropertyCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return properties_.size();
}

// Overwrites an existing value for the same key.
void vskContext::put(const zq_utf8string& key, const zq_utf8string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  properties_[key] = value;
}

// Erasing a key that is not present does nothing.
void vskContext::erase(const zq_utf8string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  properties_.erase(key);
}

void vskContext::setCurrent(vskContext* context) { vskcl_detail::SetCurrent(SlotKind::Context, context); }

vskContext* vskContext::getCurrent() {
  // The table stores const void*, and the pointer was passed to setCurrent as a non-const
  // vskContext*, so casting it back is the inverse.
  return static_cast<vskContext*>(const_cast<void*>(vskcl_detail::GetCurrent(SlotKind::Context)));
}

// A null context does nothing. An injected clear failure throws and leaves every slot unchanged.
void vskContext::clearCurrent(const vskContext* context) {
  vskcl_detail::ClearEverywhere(SlotKind::Context, context);
}
