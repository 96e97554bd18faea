/*
 * Reads one number from a report through the report-data COM component, and asks that component to
 * clean up. ReadReportData fills the caller's info store from the session and creates the
 * component. It may swap the report's CUID for one of its instances, found by an info-store query.
 * It then opens the report, computes it and converts the first result to double. Every failed step
 * takes one path, the caller's handler and then ThrowReportDataError, so a handler that returns
 * still stops the read.
 */
#include "universe_query/report_data_read.h"

#include "lqtools/catalogue.h"
#include "lqtools/log.h"
#include "reportdata/report_data.h"
#include "session/query_literal.h"
#include "session/text_conversion.h"
#include "tessaran/nxsession.h"

namespace {

// A BSTR made from UTF-8 text, freed with its holder.
CComBSTR Wide(const zq_utf8string& text) {
  CComBSTR out;
  // Attach takes ownership of the BSTR that Utf8ToBstr returns, so it is freed once, together with
  // `out`.
  out.Attach(Utf8ToBstr(text));
  return out;
}

// Clears the VARIANT however its holder is left.
struct VariantHolder {
  VARIANT value;
  VariantHolder() { VariantInit(&value); }
  ~VariantHolder() { VariantClear(&value); }
};

}  // namespace

[[noreturn]] void ThrowReportDataError(long code, NXSession* session) {
  zq_utf8string text;
  // Code 1 is what ReadReportData passes for an empty first value.
  if (code == 1) {
    get_msg_locale("toolsmsg", session != nullptr ? session->GetLocale() : "", 64, text);
  } else {
    text = NXSession::GetCOMError();
  }
  PXLogError(16, "LumoraReportHelper::HandleError", "%s", text.c_str());
  throw text;
}

double ReadReportData(CComPtr<ISInfoStore>& infoStore, NXSession* session, const zq_utf8string& reportCuid,
                      bool latestInstance, const zq_utf8string& owner, const zq_utf8string& parameter1,
                      const zq_utf8string& parameter2, int32_t offset, const std::function<void(long)>& handleError) {
  // A handler that returns would let a failed step run on: stop here then.
  const auto fail = [&](long code) {
    handleError(code);
    ThrowReportDataError(code, session);
  };
  // Set even without a session, in which case it becomes null.
  infoStore = session != nullptr ? session->GetInfoStore() : nullptr;

  CComPtr<IReportDataOpen> component;
  HRESULT hr = CoCreateInstance(CLSID_ReportData, nullptr, CLSCTX_ALL, IReportDataOpen::iid,
                                reinterpret_cast<void**>(&component));
  if (FAILED(hr) || !component) fail(hr);

  // Texts go to the component as UTF-16 from the library's UTF-8.
  const CComBSTR token = Wide(session != nullptr ? zq_utf8string(session->GetToken()) : zq_utf8string());
  CComBSTR cuid = Wide(reportCuid);
  const CComBSTR first = Wide(parameter1);
  const CComBSTR second = Wide(parameter2);

  // A positive offset, or no latestInstance, opens reportCuid itself.
  if (latestInstance && offset <= 0) {
    if (!infoStore) fail(E_POINTER);
    const zq_utf8string query =
        "SELECT STATIC FROM CI_INFOOBJECTS WHERE SI_PARENT_CUID = " + session_query::QuotedLiteral(reportCuid) +
        " AND SI_OWNER = " + session_query::QuotedLiteral(owner) +
        " AND SI_INSTANCE_OBJECT = 1 AND SI_UISTATUS = 1 ORDER BY SI_ENDTIME ASC";
    CComPtr<ISInfoObjects> instances;
    hr = infoStore->Query(Wide(query), &instances);
    // A call that succeeds without giving an object still fails, reported as E_FAIL, as in the
    // steps below.
    if (FAILED(hr) || !instances) fail(FAILED(hr) ? hr : E_FAIL);
    LONG count = 0;
    hr = instances->get_Count(&count);
    if (FAILED(hr)) fail(hr);
    CComPtr<ISInfoObject> instance;
    // Instances are sorted by end time, ascending. With 5 of them, offset 0 asks for item 5 and -1
    // for item 4.
    hr = instances->get_Item(CComVariant(static_cast<LONG>(count + offset)), &instance);
    if (FAILED(hr) || !instance) fail(FAILED(hr) ? hr : E_FAIL);
    CComBSTR instanceCuid;
    hr = instance->get_CUID(&instanceCuid);
    if (FAILED(hr)) fail(hr);
    cuid = instanceCuid;
  }

  CComPtr<IReportDataReport> report;
  hr = component->Open(token, cuid, first, second, &report);
  if (FAILED(hr) || !report) fail(FAILED(hr) ? hr : E_FAIL);
  hr = report->Compute();
  if (FAILED(hr)) fail(hr);
  CComPtr<IReportDataResults> results;
  hr = report->get_Results(&results);
  if (FAILED(hr) || !results) fail(FAILED(hr) ? hr : E_FAIL);
  VariantHolder value;
  hr = results->get_Item(0, &value.value);
  if (FAILED(hr)) fail(hr);
  // An empty first value fails with code 1, which ThrowReportDataError turns into message 64.
  if (value.value.vt == VT_EMPTY) fail(1);
  // A first value that is no number is an error, not an arbitrary double.
  hr = VariantChangeType(&value.value, &value.value, 0, VT_R8);
  if (FAILED(hr)) fail(hr);
  return value.value.dblVal;
}

void CleanUpReportData() {
  CComPtr<IReportDataCleanUp> component;
  if (SUCCEEDED(CoCreateInstance(CLSID_ReportData, nullptr, CLSCTX_ALL, IReportDataCleanUp::iid,
                                 reinterpret_cast<void**>(&component))) &&
      component) {
    // The result of CleanUp is ignored, as is a failed creation.
    component->CleanUp();
  }
}
