// The allocation budget and live counters shared by the BSTR, SAFEARRAY and
// object code. The budget, and the test-only controls that set it and read
// the counters, exist only in a build with the test seams.
#include "com/detail/allocation.h"

#if TESSARAN_TEST_SEAMS
#include "com/test_hooks.h"
#endif

namespace com::detail {
#if TESSARAN_TEST_SEAMS
namespace {
// -1: unlimited. Otherwise the number of allocations still allowed.
std::atomic<std::int64_t> g_budget{-1};
}  // namespace
#endif

std::atomic<std::int64_t> g_live_bstrs{0};
std::atomic<std::int64_t> g_live_safearrays{0};
std::atomic<std::int64_t> g_live_objects{0};

bool TakeAllocation() noexcept {
#if TESSARAN_TEST_SEAMS
  std::int64_t budget = g_budget.load(std::memory_order_relaxed);
  for (;;) {
    if (budget < 0) return true;
    if (budget == 0) return false;
    if (g_budget.compare_exchange_weak(budget, budget - 1, std::memory_order_relaxed)) return true;
  }
#else
  return true;
#endif
}

}  // namespace com::detail

#if TESSARAN_TEST_SEAMS
namespace com_test {

void FailAllocationsAfter(std::int64_t successes) {
  com::detail::g_budget.store(successes < 0 ? 0 : successes, std::memory_order_relaxed);
}
void ResetAllocationFailures() { com::detail::g_budget.store(-1, std::memory_order_relaxed); }

std::int64_t LiveBstrCount() { return com::detail::g_live_bstrs.load(); }
std::int64_t LiveSafeArrayCount() { return com::detail::g_live_safearrays.load(); }
std::int64_t LiveObjectCount() { return com::detail::g_live_objects.load(); }

}  // namespace com_test
#endif
