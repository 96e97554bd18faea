/*
 * Adjusts the shared live-object counter as each ComObject is constructed and destroyed.
 */
#include "com/object.h"

#include "com/detail/allocation.h"

namespace com::detail {

void CountObjectCreated() noexcept { g_live_objects.fetch_add(1, std::memory_order_relaxed); }
void CountObjectDestroyed() noexcept { g_live_objects.fetch_sub(1, std::memory_order_relaxed); }

}  // namespace com::detail
