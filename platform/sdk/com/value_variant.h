// Conversions between repository values and VARIANTs.
//
// To a VARIANT: integers VT_I4, booleans VT_BOOL (-1 / 0), doubles VT_R8,
// dates VT_DATE, texts VT_BSTR, nested bags VT_DISPATCH (an ISProperties
// view of the bag inside the object), empty VT_EMPTY.
// From a VARIANT: every integer type that fits 32 bits becomes an integer
// (larger ones a double), VT_R4/VT_R8 a double, VT_DATE a date, VT_BOOL a
// boolean, VT_BSTR a text, VT_EMPTY empty; by-reference values are read
// through. Objects and arrays are refused.
#ifndef SDK_COM_VALUE_VARIANT_H
#define SDK_COM_VALUE_VARIANT_H

#include <string>
#include <vector>

#include "com/com.h"
#include "sdk/com/session_context.h"
#include "sdk/repository/value.h"
#include "sdk/repository/working_object.h"

namespace sdk {

// `bagPath` names the property the value came from (for the nested-bag view).
void ToVariant(const Value& value, const SessionPtr& session, const WorkingObjectPtr& owner,
               const std::vector<std::string>& bagPath, VARIANT* out);
Value FromVariant(const VARIANT& value);

}  // namespace sdk

#endif  // SDK_COM_VALUE_VARIANT_H
