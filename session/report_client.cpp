#include "session/report_client.h"

#include "session/session_process.h"
#include "session/session_test_hooks.h"

namespace {

std::mutex g_bindingMutex;
bool g_bindingReplaced = false;
ReportClientBinding g_testBinding{};

}  // namespace

ReportClientBinding CurrentReportClientBinding() {
  std::lock_guard<std::mutex> hold(g_bindingMutex);
  return g_bindingReplaced ? g_testBinding : LibraryReportClientBinding();
}

namespace session_test {

void SetReportClientBinding(const ReportClientBinding* binding) {
  std::lock_guard<std::mutex> hold(g_bindingMutex);
  g_bindingReplaced = binding != nullptr;
  if (binding != nullptr) g_testBinding = *binding;
}

}  // namespace session_test

OVVelisca* NXSessionReportClient::get(const char* logonToken) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (client_ != nullptr) return client_;
  const ReportClientBinding binding = CurrentReportClientBinding();
  if (binding.create == nullptr) return nullptr;
  OVVelisca* client = binding.create(logonToken);
  if (client == nullptr) return nullptr;
  zq_utf8string err;
  int result = -1;
  try {
    result = binding.initInstance(client, err);
  } catch (...) {
    // A client whose initialisation never succeeded must not be handed out
    // later as a ready one.
    binding.destroy(client);
    throw;
  }
  if (result != 0) {
    binding.destroy(client);
    return nullptr;
  }
  client_ = client;
  binding_ = binding;
  return client_;
}

NXSessionReportClient::~NXSessionReportClient() {
  if (client_ == nullptr) return;
  zq_utf8string err;
  try {
    binding_.closeInstance(client_, err);
  } catch (...) {
    // Closing is best effort: the session goes whatever the server answers.
    PXLogError(session_core::kLogLevel, "Closing the report server client failed", "%s",
               session_core::CurrentExceptionReason().c_str());
  }
  try {
    binding_.destroy(client_);
  } catch (...) {
    // Nothing leaves a destructor; the client is given up either way.
    PXLogError(session_core::kLogLevel, "Freeing the report server client failed", "%s",
               session_core::CurrentExceptionReason().c_str());
  }
}
