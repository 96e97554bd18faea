/*
 * Converts repository values to and from COM VARIANTs. ToVariant fills a VARIANT the caller
 * supplies and hands it the new BSTR or the dispatch reference it creates. For a nested bag,
 * ToVariant builds a PropertiesObject from the session, the owner and the bag path. FromVariant
 * first copies its argument into a local VARIANT, reading through references, and maps the copy's
 * type to a Value. It then clears the copy, and only after that throws for a type it does not
 * take.
 */
#include "sdk/com/value_variant.h"

#include "sdk/com/com_support.h"
#include "sdk/com/properties_object.h"

namespace sdk {

void ToVariant(const Value& value, const SessionPtr& session, const WorkingObjectPtr& owner,
               const std::vector<std::string>& bagPath, VARIANT* out) {
  // VariantInit leaves out as VT_EMPTY, which is exactly what the Empty case returns.
  VariantInit(out);
  switch (value.kind()) {
    case Value::Kind::Empty:
      break;
    case Value::Kind::Int:
      out->vt = VT_I4;
      out->lVal = value.asInt();
      break;
    case Value::Kind::Bool:
      out->vt = VT_BOOL;
      out->boolVal = value.asBool() ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    case Value::Kind::Double:
      out->vt = VT_R8;
      out->dblVal = value.asDouble();
      break;
    case Value::Kind::Date:
      out->vt = VT_DATE;
      out->date = value.asDate().days;
      break;
    case Value::Kind::Text:
      out->bstrVal = NewBstr(value.asText());
      out->vt = VT_BSTR;
      break;
    case Value::Kind::Bag: {
      CComPtr<PropertiesObject> bag = com::MakeComObject<PropertiesObject>(session, owner, bagPath);
      out->vt = VT_DISPATCH;
      // Detach hands the object's only reference to the VARIANT, so the caller's VariantClear is
      // what releases it. The inner cast makes the path to IDispatch go through ISProperties.
      out->pdispVal = static_cast<IDispatch*>(static_cast<ISProperties*>(bag.Detach()));
      break;
    }
  }
}

Value FromVariant(const VARIANT& raw) {
  const VARIANT& v = Dereferenced(raw);
  VARIANT plain;
  VariantInit(&plain);
  // A by-reference VARIANT is copied with VariantCopyInd, which stores the referenced value
  // itself, so the switch never sees VT_BYREF. A failure there is reported as an invalid argument,
  // while a failure of the plain VariantCopy is reported as out of memory.
  if ((v.vt & VT_BYREF) != 0) {
    if (FAILED(VariantCopyInd(&plain, &v))) {
      throw RepositoryError(ErrorKind::InvalidArgument, "The value cannot be read.");
    }
  } else if (FAILED(VariantCopy(&plain, &v))) {
    throw std::bad_alloc();
  }
  Value out;
  // Set to false only for types the switch does not convert. The error is raised after
  // VariantClear, so the local copy is released on both paths.
  bool taken = true;
  switch (plain.vt) {
    case VT_EMPTY:
      break;
    case VT_I1:
      out = Value(static_cast<std::int32_t>(plain.cVal));
      break;
    case VT_UI1:
      out = Value(static_cast<std::int32_t>(plain.bVal));
      break;
    case VT_I2:
      out = Value(static_cast<std::int32_t>(plain.iVal));
      break;
    case VT_UI2:
      out = Value(static_cast<std::int32_t>(plain.uiVal));
      break;
    case VT_I4:
      out = Value(static_cast<std::int32_t>(plain.lVal));
      break;
    case VT_INT:
      out = Value(static_cast<std::int32_t>(plain.intVal));
      break;
    case VT_UI4:
    case VT_UINT:
      // Unsigned values above INT32_MAX become doubles instead of wrapping: 3000000000 becomes
      // 3000000000.0, not a negative integer. VT_UINT shares this branch and is read through
      // ulVal.
      if (plain.ulVal <= 0x7FFFFFFFu) {
        out = Value(static_cast<std::int32_t>(plain.ulVal));
      } else {
        out = Value(static_cast<double>(plain.ulVal));
      }
      break;
    case VT_I8:
      // The same rule holds for 64-bit values: 5000000000 becomes a double. A double holds
      // integers exactly only up to 2^53.
      if (plain.llVal >= INT32_MIN && plain.llVal <= INT32_MAX) {
        out = Value(static_cast<std::int32_t>(plain.llVal));
      } else {
        out = Value(static_cast<double>(plain.llVal));
      }
      break;
    case VT_UI8:
      if (plain.ullVal <= 0x7FFFFFFFu) {
        out = Value(static_cast<std::int32_t>(plain.ullVal));
      } else {
        out = Value(static_cast<double>(plain.ullVal));
      }
      break;
    case VT_R4:
      out = Value(static_cast<double>(plain.fltVal));
      break;
    case VT_R8:
      out = Value(plain.dblVal);
      break;
    case VT_DATE:
      out = Value(Date{plain.date});
      break;
    case VT_BOOL:
      // Any nonzero VARIANT_BOOL counts as true, not only VARIANT_TRUE.
      out = Value(plain.boolVal != VARIANT_FALSE);
      break;
    case VT_BSTR:
      out = Value(ToUtf8(plain.bstrVal));
      break;
    default:
      taken = false;
      break;
  }
  VariantClear(&plain);
  if (!taken) {
    // The message quotes v's type number as received, before the by-reference copy.
    throw RepositoryError(ErrorKind::InvalidArgument,
                          "A property value must be a number, a boolean, a date or a text (VARIANT type " +
                              std::to_string(v.vt) + ").");
  }
  return out;
}

}  // namespace sdk
