// The info-object property readers: one property by name, handed back in the
// type the caller wants.
#include "com/com.h"
#include "tessaran/nxsession.h"

namespace {

// Leaves a description with the calling thread's error object, as a failing
// SDK call does, for HandleError to report and hand to the caller.
void SetThreadErrorDescription(const OLECHAR* description) {
  CComPtr<ICreateErrorInfo> created;
  if (FAILED(CreateErrorInfo(&created)) || created == nullptr) return;
  created->SetDescription(description);
  CComQIPtr<IErrorInfo> info(created.p);
  SetErrorInfo(0, info);
}

// Reads the property `name` of `object` converted to `type` into `value`.
// False, with the failure reported under `context`, when the read or the
// conversion fails; `value` is then empty, so nothing of a value of another
// type can be taken out of it.
bool ReadProperty(ISInfoObject* object, const CComBSTR& name, VARTYPE type, CComVariant& value,
                  const char* context, zq_utf8string& err) {
  if (FAILED(object->GetPropertyValue(name, &value))) return NXSession::HandleError(context, err);
  // A value of the wanted type stays as it is: converting it to its own type
  // would only copy it (a whole text, for a string).
  if (value.vt == type) return true;
  if (FAILED(VariantChangeType(&value, &value, 0, type))) {
    value.Clear();
    // The conversion leaves no error description of its own; record one so
    // that the report and `err` say why the value was refused.
    SetThreadErrorDescription(u"The property value does not have the expected type.");
    return NXSession::HandleError(context, err);
  }
  return true;
}

}  // namespace

bool NXSession::_getObjectProperty(ISInfoObject* object, const CComBSTR& name, IDispatch** out, zq_utf8string& err) {
  CComVariant value;
  if (!ReadProperty(object, name, VT_DISPATCH, value, "get object property failed in _getObjectProperty", err)) {
    return false;
  }
  // The reference moves to the caller; the emptied VARIANT releases nothing.
  *out = value.pdispVal;
  value.vt = VT_EMPTY;
  return true;
}

bool NXSession::_getStringProperty(ISInfoObject* object, const CComBSTR& name, OLECHAR** out, zq_utf8string& err) {
  CComVariant value;
  if (!ReadProperty(object, name, VT_BSTR, value, "get string property failed in _getStringProperty", err)) {
    return false;
  }
  // The BSTR moves to the caller, who frees it.
  *out = value.bstrVal;
  value.vt = VT_EMPTY;
  return true;
}

bool NXSession::_getDateProperty(ISInfoObject* object, const CComBSTR& name, double& out, zq_utf8string& err) {
  CComVariant value;
  if (!ReadProperty(object, name, VT_DATE, value, "get update time stamp failed in _getDateProperty", err)) {
    return false;
  }
  out = value.date;
  return true;
}
