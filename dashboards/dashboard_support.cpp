/*
 * Implements the helpers shared by the dashboard sources. ReadProperty looks up a property and
 * returns a three-way result. ReadText, ReadInt and ReadBool pass that result through and convert
 * the value only when it is Present. The remaining functions wrap COM calls for object ids and
 * CUIDs, text conversion, quoting, logging of the thread's SDK error, and creation of page names
 * from new GUIDs.
 */
#include "dashboards/dashboard_support.h"

#include <string>

#include "quastelw/guid.h"
#include "sdk/com/sdk_errors.h"
#include "session/query_literal.h"
#include "session/text_conversion.h"
#include "dashboards/dashboard_menu.h"

namespace dashboards {

// Example: "sales.xml" (nine characters) gives "sales"; "abcd" gives false.
bool PageKey(const zq_utf8string& pageName, zq_utf8string& key) {
  // On false, key is left unchanged.
  if (pageName.length() <= 4) return false;
  key = pageName.substr(0, pageName.length() - 4);
  return true;
}

bool IsGuidText(const zq_utf8string& text) { return QUASTEL_NS::SGUID(text.c_str()).isValid(); }

zq_utf8string Utf8(const OLECHAR* text) { return WideToUtf8(text); }

CComBSTR Wide(const zq_utf8string& text) { return CComBSTR(text.c_str()); }

zq_utf8string Quoted(const zq_utf8string& text) { return session_query::QuotedLiteral(text); }

zq_utf8string RightsId(int32_t id) { return zq_utf8string("#") + std::to_string(id); }

Read ReadProperty(ISProperties* bag, const OLECHAR* name, CComVariant& value) {
  // Cleared first, so every outcome other than Present leaves value empty.
  value.Clear();
  if (bag == nullptr) return Read::Failed;
  CComPtr<ISProperty> property;
  const HRESULT hr = bag->get_Item(CComVariant(name), &property);
  // Only this not-found code is reported as Absent; any other failure, or a null property, counts
  // as Failed.
  if (hr == SDK_E_NOT_FOUND) return Read::Absent;
  if (FAILED(hr) || property == nullptr) return Read::Failed;
  if (FAILED(property->get_Value(&value))) return Read::Failed;
  return Read::Present;
}

Read ReadText(ISProperties* bag, const OLECHAR* name, zq_utf8string& text) {
  CComVariant value;
  const Read r = ReadProperty(bag, name, value);
  if (r != Read::Present) return r;
  // ChangeType converts the variant in place; if conversion fails, text keeps its earlier value.
  if (FAILED(value.ChangeType(VT_BSTR))) return Read::Failed;
  text = Utf8(value.bstrVal);
  return Read::Present;
}

Read ReadInt(ISProperties* bag, const OLECHAR* name, int32_t& number) {
  CComVariant value;
  const Read r = ReadProperty(bag, name, value);
  if (r != Read::Present) return r;
  if (FAILED(value.ChangeType(VT_I4))) return Read::Failed;
  number = value.lVal;
  return Read::Present;
}

Read ReadBool(ISProperties* bag, const OLECHAR* name, bool& flag) {
  CComVariant value;
  const Read r = ReadProperty(bag, name, value);
  if (r != Read::Present) return r;
  if (FAILED(value.ChangeType(VT_BOOL))) return Read::Failed;
  // Any value other than VARIANT_FALSE reads as true.
  flag = value.boolVal != VARIANT_FALSE;
  return Read::Present;
}

HRESULT SetProperty(ISProperties* bag, const OLECHAR* name, const CComVariant& value) {
  CComPtr<ISProperty> property;
  // The property handle that Add returns is not used by the caller.
  return bag->Add(CComBSTR(name), value, 0, &property);
}

HRESULT RemoveProperty(ISProperties* bag, const OLECHAR* name) {
  CComPtr<ISProperty> property;
  const HRESULT hr = bag->get_Item(CComVariant(name), &property);
  // A missing property counts as removed, so removing twice succeeds.
  if (hr == SDK_E_NOT_FOUND) return S_OK;
  if (FAILED(hr)) return hr;
  return bag->Remove(CComVariant(name));
}

HRESULT ObjectId(ISInfoObject* object, int32_t& id) {
  LONG value = 0;
  const HRESULT hr = object->get_ID(&value);
  // id is written only when get_ID succeeds.
  if (SUCCEEDED(hr)) id = value;
  return hr;
}

HRESULT ObjectCuid(ISInfoObject* object, zq_utf8string& cuid) {
  CComBSTR text;
  const HRESULT hr = object->get_CUID(&text);
  if (SUCCEEDED(hr)) cuid = Utf8(text);
  return hr;
}

}  // namespace dashboards

// Appends the SDK description to the caller's text before logging it, so err carries the detail.
// COM's GetErrorInfo also takes the thread's error object, which a second call would no longer
// find.
void logSDKError(zq_utf8string& text) {
  text += ". Info SDK Error:";
  CComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, &info) == S_OK && info != nullptr) {
    CComBSTR description;
    if (info->GetDescription(&description) == S_OK) text += dashboards::Utf8(description);
  }
  PXLogError(dashboards::kLog, text.c_str(), "");
}

bool makeDashboardPageName(zq_utf8string& name) {
  name = QUASTEL_NS::SGUID::create().toUTF8String();
  for (std::size_t i = 0; i < name.length(); ++i) {
    // Every dot in the GUID text becomes 'A'; the function always returns true.
    if (name[i] == '.') name[i] = 'A';
  }
  return true;
}
