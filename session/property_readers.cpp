// Placeholder: the members of this file are being written.
#include "tessaran/nxsession.h"

bool NXSession::_getStringProperty(ISInfoObject* object, const CComBSTR& name, OLECHAR** out, zq_utf8string& err) {
  CComVariant value;
  if (FAILED(object->GetPropertyValue(name, &value))) {
    return HandleError("get string property failed in _getStringProperty", err);
  }
  // A value that is no text and cannot become one fails like a missing one,
  // rather than handing out what is not a BSTR.
  if (FAILED(VariantChangeType(&value, &value, 0, VT_BSTR))) {
    return HandleError("get string property failed in _getStringProperty", err);
  }
  *out = value.bstrVal;
  value.vt = VT_EMPTY;
  return true;
}

bool NXSession::_getObjectProperty(ISInfoObject* /*object*/, const CComBSTR& /*name*/, IDispatch** /*out*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::_getDateProperty(ISInfoObject* /*object*/, const CComBSTR& /*name*/, double& /*out*/, zq_utf8string& /*err*/) { return false; }
