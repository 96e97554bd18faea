// Internal to the COM stand-in: the allocation budget that test hooks drive,
// and the live counters behind com_test::Live*Count().
#ifndef COM_DETAIL_ALLOCATION_H
#define COM_DETAIL_ALLOCATION_H

#include <atomic>
#include <cstdint>

namespace com::detail {

// True when the next allocation may go ahead (and counts it against the
// budget); false when tests asked for allocations to fail from here on.
bool TakeAllocation() noexcept;

extern std::atomic<std::int64_t> g_live_bstrs;
extern std::atomic<std::int64_t> g_live_safearrays;
extern std::atomic<std::int64_t> g_live_objects;

}  // namespace com::detail

#endif  // COM_DETAIL_ALLOCATION_H
