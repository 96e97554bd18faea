/*
 * Keeps one process-wide failure count: Failed adds one before it prints its line, and Failures
 * reads the count for the demo's closing verdict.
 */
#include "scene_outcome.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace demo {
namespace {

std::atomic<int> g_failures{0};

}  // namespace

void Failed(const char* format, ...) {
  ++g_failures;
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
}

int Failures() { return g_failures.load(); }

}  // namespace demo
