// Test-only controls of the session core. Library code never calls these.
#ifndef TESSARAN_SESSION_SESSION_TEST_HOOKS_H
#define TESSARAN_SESSION_SESSION_TEST_HOOKS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ReportClientBinding;

namespace session_test {

// Replaces the binding to the report-server client; null puts the library's back.
void SetReportClientBinding(const ReportClientBinding* binding);

// Wakes the session-cache clean-up thread and waits until it has run one pass
// that started after this call (waiting for the thread's start first). False,
// at once, when no clean-up thread exists or it stops meanwhile.
bool RunCacheCleanupPass();

// The clean-up thread's settings and the cache's content.
uint32_t CachePeriod();
uint32_t CacheMaxEntries();
std::vector<std::string> CachedLogonTokens();  // in key order
bool CacheEntryInitialized(const std::string& logonToken);

}  // namespace session_test

#endif  // TESSARAN_SESSION_SESSION_TEST_HOOKS_H
