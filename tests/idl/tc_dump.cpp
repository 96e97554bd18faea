// idl_tc_dump: prints every type-code constant of the library as
// "<IDL name> <hex>", one a line, for tools/peers/tc_check to compare with an
// independent ORB's type codes of the same IDL.
#include <iostream>

#include "typecode_table.h"

int main() {
  for (const idl_test::TypeCodeEntry& entry : idl_test::AllTypeCodes()) {
    std::cout << entry.name << ' ' << entry.constant->text() << '\n';
  }
  return std::cout.flush() ? 0 : 1;
}
