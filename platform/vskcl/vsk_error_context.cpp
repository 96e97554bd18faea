/*
 * Implements vskErrorContext, a mutex-guarded list of error texts in the order they were added.
 * Construction registers it with the current slot table under SlotKind::ErrorContext and
 * destruction unregisters it, so the current functions share the deleted-object checks of
 * vskContext.
 */
#include "vskcl/vsk_error_context.h"

using vskcl_detail::SlotKind;

vskErrorContext::vskErrorContext() { vskcl_detail::RegisterLive(SlotKind::ErrorContext, this); }

vskErrorContext::~vskErrorContext() { vskcl_detail::UnregisterLive(SlotKind::ErrorContext, this); }

void vskErrorContext::AddError(const zq_utf8string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  errors_.push_back(text);
}

// Returns a copy taken under the lock, not a view of the live list.
std::vector<zq_utf8string> vskErrorContext::Errors() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return errors_;
}

void vskErrorContext::setCurrent(vskErrorContext* context) {
  vskcl_detail::SetCurrent(SlotKind::ErrorContext, context);
}

vskErrorContext* vskErrorContext::getCurrent() {
  return static_cast<vskErrorContext*>(const_cast<void*>(vskcl_detail::GetCurrent(SlotKind::ErrorContext)));
}

void vskErrorContext::clearCurrent(const vskErrorContext* context) {
  vskcl_detail::ClearEverywhere(SlotKind::ErrorContext, context);
}
