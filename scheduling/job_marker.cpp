#include "scheduling/job_marker.h"

#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <random>

namespace scheduling {

namespace {

// Drawn once: tells apart processes that reuse a pid (another host, a
// restarted server) sharing one repository.
uint32_t ProcessSalt() {
  static const uint32_t salt = [] {
    std::random_device device;
    return static_cast<uint32_t>(device());
  }();
  return salt;
}

std::atomic<uint64_t> g_nextCall{1};

}  // namespace

zq_utf8string NewJobMarker() {
  const uint64_t call = g_nextCall.fetch_add(1, std::memory_order_relaxed);
  const auto pid = static_cast<uint64_t>(::getpid());
  char text[80];
  // Fixed widths keep the parts from running into each other; the leading 1
  // keeps the text free of leading zeros.
  std::snprintf(text, sizeof text, "1%010" PRIu32 "%010" PRIu64 "%020" PRIu64, ProcessSalt(), pid, call);
  return zq_utf8string(text);
}

}  // namespace scheduling
