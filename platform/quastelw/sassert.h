// Assertion reporting of the base library.
//
// Callers test ShouldAssert() and then call SAssert with their source
// position; SAssert records the report and writes one line to stderr, then
// returns: the caller always continues. The process keeps the total count and
// the most recent reports so tests can check what was asserted.
#ifndef QUASTELW_SASSERT_H
#define QUASTELW_SASSERT_H

#include <cstddef>
#include <string>
#include <vector>

#include "quastelw/namespace.h"

namespace QUASTEL_NS {

// Whether callers should report assertions (process setting, on by default).
bool ShouldAssert() noexcept;
void SetShouldAssert(bool enabled) noexcept;

// Records and logs one assertion report. Null texts are recorded as empty.
void SAssert(const char* file, int line, const char* expression, const char* message = nullptr);

struct SAssertRecord {
  std::string file;
  int line = 0;
  std::string expression;
  std::string message;
};

// Test hooks: reports since the last reset.
constexpr std::size_t kRecentAssertCapacity = 64;
std::size_t GetAssertCount();
std::vector<SAssertRecord> GetRecentAsserts();  // at most kRecentAssertCapacity, oldest first
void ResetAssertLog();

}  // namespace QUASTEL_NS

#endif  // QUASTELW_SASSERT_H
