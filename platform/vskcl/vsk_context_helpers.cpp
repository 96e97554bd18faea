/*
 * Stores, replaces or removes the serialized server session under vskKeys::ServerSession in a
 * modifiable context. It also holds the counter that makes cleanContext throw under test. Each
 * helper ignores a null context.
 */
#include "vskcl/vsk_context_helpers.h"

#include <atomic>
#include <stdexcept>

#include "vskcl/testing.h"

namespace {
std::atomic<int> g_failingCleans{0};  // cleanContext calls still to fail
}  // namespace

namespace vskcl {
namespace testing {
void FailCleanContext(int count) { g_failingCleans.store(count); }
}  // namespace testing
}  // namespace vskcl

namespace vskContextHelpers {

void updateContext(vskModifiableContext* context, const zq_utf8string& serializedSession) {
  // Replaces any session stored earlier.
  if (context) context->SetProperty(vskKeys::ServerSession, serializedSession);
}

void updateContextFromServerToken(vskModifiableContext* context, const zq_utf8string& token) {
  if (context) context->SetProperty(vskKeys::ServerSession, token);
}

void cleanContext(vskModifiableContext* context) {
  // The compare-exchange loop takes exactly one unit off the counter per throwing call, even with
  // concurrent callers. A failed exchange reloads `failing`, and the loop exits once it reaches 0.
  // The check comes before the null test, so a null context also uses up a failure.
  int failing = g_failingCleans.load();
  while (failing > 0) {
    if (g_failingCleans.compare_exchange_weak(failing, failing - 1))
      throw std::runtime_error("injected failure of cleanContext");
  }
  if (context) context->RemoveProperty(vskKeys::ServerSession);
}

}  // namespace vskContextHelpers
