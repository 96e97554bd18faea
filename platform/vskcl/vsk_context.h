// The report-engine context: what the engine knows about the user of the
// calling thread.
//
// A context is built from a locale text and a second text and holds named
// text properties. vskModifiableContext is its writable view; each named
// setter stores its value under a key of its own (the keys below), so tests
// and the engine read values back with GetProperty. Values are never logged.
//
// The current context is per thread and not owned: setCurrent(p) makes p
// current on the calling thread (null unsets it). getCurrent() gives it back,
// null when none, and throws vskDeletedContextError when the context was
// deleted while still current on this thread. clearCurrent(p) unsets p on
// every thread where it is current; a library deletes a context it made
// current only after that.
#ifndef VSKCL_VSK_CONTEXT_H
#define VSKCL_VSK_CONTEXT_H

#include <cstdint>
#include <map>
#include <mutex>

#include "talvoc/zq_utf8string.h"
#include "vskcl/current_slots.h"

// Keys of the values the format helpers read from the current context.
extern const char* const g_CurrentUserLocale;
extern const char* const g_CurrentDefaultNumberFormat;
extern const char* const g_CurrentDefaultDateTimeFormat;
extern const char* const g_CurrentDefaultDateFormat;
extern const char* const g_CurrentDefaultTimeFormat;

namespace vskKeys {
// Keys of the other setters.
extern const char* const Language;
extern const char* const Country;
extern const char* const DocumentLocale;
extern const char* const InputLocale;
extern const char* const InputLocaleLanguageAndCountry;
extern const char* const UserLanguage;
extern const char* const UserCountry;
extern const char* const InputLanguage;
extern const char* const InputCountry;
extern const char* const DbUser;
extern const char* const DbPassword;
extern const char* const ServerSession;  // the serialized session (vskContextHelpers)
}  // namespace vskKeys

class vskContext {
 public:
  vskContext(const zq_utf8string& locale, const zq_utf8string& text);
  virtual ~vskContext();
  vskContext(const vskContext&) = delete;
  vskContext& operator=(const vskContext&) = delete;

  const zq_utf8string& GetLocale() const noexcept { return locale_; }
  const zq_utf8string& GetText() const noexcept { return text_; }
  // "" for a key without value.
  zq_utf8string GetProperty(const zq_utf8string& key) const;
  bool HasProperty(const zq_utf8string& key) const;
  std::size_t PropertyCount() const;

  static void setCurrent(vskContext* context);
  static vskContext* getCurrent();
  static void clearCurrent(const vskContext* context);

 protected:
  void put(const zq_utf8string& key, const zq_utf8string& value);
  void erase(const zq_utf8string& key);

 private:
  zq_utf8string locale_;
  zq_utf8string text_;
  mutable std::mutex mutex_;
  std::map<zq_utf8string, zq_utf8string> properties_;
};

class vskModifiableContext : public vskContext {
 public:
  using vskContext::vskContext;

  void SetProperty(const zq_utf8string& key, const zq_utf8string& value) { put(key, value); }
  void RemoveProperty(const zq_utf8string& key) { erase(key); }

  void SetLanguage(const zq_utf8string& v) { put(vskKeys::Language, v); }
  void SetCountry(const zq_utf8string& v) { put(vskKeys::Country, v); }
  void SetUserLocale(const zq_utf8string& v) { put(g_CurrentUserLocale, v); }
  void SetDocumentLocale(const zq_utf8string& v) { put(vskKeys::DocumentLocale, v); }
  void SetInputLocale(const zq_utf8string& v) { put(vskKeys::InputLocale, v); }
  void SetInputLocaleLanguageAndCountry(const zq_utf8string& v) { put(vskKeys::InputLocaleLanguageAndCountry, v); }
  void SetUserLanguage(const zq_utf8string& v) { put(vskKeys::UserLanguage, v); }
  void SetUserCountry(const zq_utf8string& v) { put(vskKeys::UserCountry, v); }
  void SetInputLanguage(const zq_utf8string& v) { put(vskKeys::InputLanguage, v); }
  void SetInputCountry(const zq_utf8string& v) { put(vskKeys::InputCountry, v); }
  void SetZQDBUSER(const zq_utf8string& v) { put(vskKeys::DbUser, v); }
  void SetZQDBPASS(const zq_utf8string& v) { put(vskKeys::DbPassword, v); }
  void SetDefaultDateTimeFormat(const zq_utf8string& v) { put(g_CurrentDefaultDateTimeFormat, v); }
  void SetDefaultDateFormat(const zq_utf8string& v) { put(g_CurrentDefaultDateFormat, v); }
  void SetDefaultTimeFormat(const zq_utf8string& v) { put(g_CurrentDefaultTimeFormat, v); }
  void SetDefaultNumberFormat(const zq_utf8string& v) { put(g_CurrentDefaultNumberFormat, v); }
};

#endif  // VSKCL_VSK_CONTEXT_H
