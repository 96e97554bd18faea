// Running one test in a process of its own, for a test whose premise is a
// process in a state only a new process is in: a process-wide object not made
// yet, an allocator no earlier test has used, or a process-wide object the
// test leaves released or loaded for the rest of the process.
//
//   TEST(JobFactory, NotMadeYet) {
//     if (!tessaran_test::InAProcessOfItsOwn()) return;
//     ...  // runs only in the new process
//   }
//
// In the process that runs the program's tests, InAProcessOfItsOwn() starts
// this program anew with only the current test selected (once, in its own
// order, whatever the run's shuffle and repeat flags), waits for it, fails the
// test where that run fails or does not end within `deadline`, and answers
// false. In the new process it answers true, and the test runs there as in
// any run of one test: its fixture's set-up and tear-down included. (A test
// that skips in the new process passes in this one.)
#ifndef TESSARAN_TESTS_SUPPORT_PROCESS_OF_ITS_OWN_H
#define TESSARAN_TESTS_SUPPORT_PROCESS_OF_ITS_OWN_H

#include <chrono>

namespace tessaran_test {

bool InAProcessOfItsOwn(std::chrono::seconds deadline = std::chrono::seconds(90));

}  // namespace tessaran_test

#endif  // TESSARAN_TESTS_SUPPORT_PROCESS_OF_ITS_OWN_H
