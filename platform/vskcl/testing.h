// What tests set of the report-engine client stand-in: failures of the calls
// a library makes when it lets its contexts go.
#ifndef VSKCL_TESTING_H
#define VSKCL_TESTING_H

#include "vskcl/current_slots.h"

namespace vskcl {
namespace testing {

// The next `count` clearCurrent calls for objects of `kind` throw
// std::runtime_error("injected failure of clearCurrent") and unset nothing.
void FailClearCurrent(vskcl_detail::SlotKind kind, int count = 1);

// The next `count` vskContextHelpers::cleanContext calls throw
// std::runtime_error("injected failure of cleanContext") and clean nothing.
void FailCleanContext(int count = 1);

}  // namespace testing
}  // namespace vskcl

#endif  // VSKCL_TESTING_H
