// Every type-code constant of the four IDL modules with its IDL name, in the
// order they are set up: ci; ASFTypes then CosTrading (one compilation: their
// named types, then their unnamed sequence types); OVVSKServer. An unnamed
// sequence type is named by its element, "sequence<ci::AuthObjIds>", as
// tools/peers/tc_check expects.
#ifndef TESSARAN_TESTS_IDL_TYPECODE_TABLE_H
#define TESSARAN_TESTS_IDL_TYPECODE_TABLE_H

#include <string>
#include <vector>

#include "norvex/norvex.h"

namespace idl_test {

struct TypeCodeEntry {
  std::string name;
  const OBTypeCodeConst* constant;
};

const std::vector<TypeCodeEntry>& AllTypeCodes();

}  // namespace idl_test

#endif  // TESSARAN_TESTS_IDL_TYPECODE_TABLE_H
