// Test-only controls and counters of the COM run time. Library code never
// calls these; tests use them to reach out-of-memory paths and to check that
// every BSTR, array and object was released. They exist only in a build with
// the test seams (TESSARAN_TEST_SEAMS, on where the tests are built); not
// installed.
#ifndef COM_TEST_HOOKS_H
#define COM_TEST_HOOKS_H

#include <cstdint>

namespace com_test {

// From now on, `successes` more allocations succeed and every later one
// fails, until ResetAllocationFailures(). Allocations are the BSTR and
// SAFEARRAY stores, including those made inside VariantCopy,
// VariantChangeType, SafeArrayCopy, SafeArrayGetElement/PutElement and
// IErrorInfo::GetDescription. Process-wide; safe from any thread.
void FailAllocationsAfter(std::int64_t successes);
void ResetAllocationFailures();

// Calls FailAllocationsAfter in its constructor and resets in its destructor.
class ScopedAllocationFailure {
 public:
  explicit ScopedAllocationFailure(std::int64_t successes) { FailAllocationsAfter(successes); }
  ~ScopedAllocationFailure() { ResetAllocationFailures(); }
  ScopedAllocationFailure(const ScopedAllocationFailure&) = delete;
  ScopedAllocationFailure& operator=(const ScopedAllocationFailure&) = delete;
};

// Live counts, process-wide.
std::int64_t LiveBstrCount();       // BSTRs allocated and not yet freed
std::int64_t LiveSafeArrayCount();  // SAFEARRAYs created and not yet destroyed
std::int64_t LiveObjectCount();     // com::ComObject instances (error objects included)

// How many times the calling thread has entered the apartment and not left it.
int ApartmentDepth();

}  // namespace com_test

#endif  // COM_TEST_HOOKS_H
