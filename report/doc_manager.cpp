// OVDocManager's factories, the fixed-result document kind, and the report
// helper's interface holding and error path.
#include <string>

#include "com/ccombstr.h"
#include "com/errorinfo.h"
#include "lqtools/catalogue.h"
#include "lqtools/log.h"
#include "lqtools/text.h"
#include "session/text_conversion.h"
#include "tessaran/nxsession.h"
#include "tessaran/ov_doc_manager.h"

OVFCDocument::OVFCDocument() = default;
OVFCDocument::OVFCDocument(const std::map<zq_utf8string, zq_utf8string>& values) : OVDocument(values) {}
OVFCDocument::OVFCDocument(const unsigned char* descriptor) : OVDocument(descriptor) {}
OVFCDocument::~OVFCDocument() = default;

// The document is created with new and handed back bare, its session already attached; the caller
// owns it.
OVDocument* OVDocManager::getDoc(const std::map<zq_utf8string, zq_utf8string>& values, NXSession* session) {
  const auto ext = values.find(zq_utf8string("DOCEXT"));
  OVDocument* document = nullptr;
  // DOCEXT is matched against "ovd" without regard to case; a missing DOCEXT or any other
  // extension gives the fixed-result kind.
  if (ext != values.end() && px_stricmp(ext->second, zq_utf8string("ovd")) == 0) {
    document = new OVVSKDocument(values);
  } else {
    document = new OVFCDocument(values);
  }
  document->SetSession(session);
  return document;
}

OVDocument* OVDocManager::createOVVSKDocument(NXSession* session) {
  OVDocument* document = new OVVSKDocument();
  document->SetSession(session);
  return document;
}

LumoraReportHelper* OVDocManager::createLumoraReportHelper() { return new LumoraReportHelper(); }

// A helper made by createLumoraReportHelper is freed here.
void OVDocManager::deleteLumoraReportHelper(LumoraReportHelper* helper) { delete helper; }

LumoraReportHelper::LumoraReportHelper() = default;

LumoraReportHelper::LumoraReportHelper(const LumoraReportHelper& other)
    : infoStore(other.infoStore), enterpriseSession(other.enterpriseSession) {}

// Assignment goes through the setters, so a pointer equal to the one held is left untouched.
LumoraReportHelper& LumoraReportHelper::operator=(const LumoraReportHelper& other) {
  put_InfoStore(other.infoStore);
  put_EnterpriseSession(other.enterpriseSession);
  return *this;
}

LumoraReportHelper::~LumoraReportHelper() {
  enterpriseSession.Release();
  infoStore.Release();
}

void LumoraReportHelper::put_InfoStore(ISInfoStore* store) {
  if (store != infoStore) infoStore = store;
}

void LumoraReportHelper::put_EnterpriseSession(ISEnterpriseSession* value) {
  if (value != enterpriseSession) enterpriseSession = value;
}

// Never returns normally: code 1 takes message 64 of the "toolsmsg" catalogue, any other code the
// description of the thread's current error object, and the text is logged and then thrown.
void LumoraReportHelper::HandleError(long code, NXSession* session) {
  zq_utf8string text;
  if (code == 1) {
    // Without a session the message is read in "en_US".
    const zq_utf8string locale(session != nullptr ? session->GetLocale() : "en_US");
    get_msg_locale("toolsmsg", locale, 64, text);
  } else {
    CComPtr<IErrorInfo> error;
    // When no error object is set or its description fails, the text stays empty.
    if (GetErrorInfo(0, &error) == S_OK && error != nullptr) {
      CComBSTR description;
      if (SUCCEEDED(error->GetDescription(&description))) text = WideToUtf8(description);
    }
  }
  PXLogError(lqtools::kLogLevelStandard, "LumoraReportHelper::HandleError", "%s", text.c_str());
  // The thrown object is the zq_utf8string itself, so handlers must catch that type.
  throw text;
}
