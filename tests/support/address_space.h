// Limiting the address space of a test's child process, to make its
// allocations fail.
#ifndef TESSARAN_TESTS_SUPPORT_ADDRESS_SPACE_H
#define TESSARAN_TESTS_SUPPORT_ADDRESS_SPACE_H

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

// The sanitizers reserve far more address space than any such limit leaves.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define TESSARAN_TEST_ADDRESS_SPACE_CAN_BE_LIMITED 1
#endif

namespace tessaran_test {

// Leaves the process `spare` bytes of address space beyond what it holds
// now; false when the limit cannot be set.
//
// What the process holds counts the allocator's reservations too: once other
// tests have run, and above all other threads, the allocator holds reserved
// and freed space that the limit counts and that a later allocation is served
// from without new address space. So a test can count on the limit failing
// its allocation only in a process no other test has run in: call it in a
// test that runs in a process of its own (process_of_its_own.h), from a child
// forked there.
inline bool LeaveAddressSpace(rlim_t spare) {
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  if (!(statm >> pages)) return false;
  const rlimit cap{pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + spare, RLIM_INFINITY};
  return setrlimit(RLIMIT_AS, &cap) == 0;
}

}  // namespace tessaran_test

#endif  // TESSARAN_TESTS_SUPPORT_ADDRESS_SPACE_H
