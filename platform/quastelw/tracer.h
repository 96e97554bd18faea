// The base library's tracer.
//
// A call site tests the global switch first and asks the slow path only when
// tracing is on, so a switched-off tracer costs one load per site:
//
//   if (!g_traceIsOff && ShouldTrace_slowpath(0, __FILE__, __LINE__))
//     STraceObj(0, __FILE__, __LINE__, 2)("lost:%1", STraceParameter(reason));
//
// Levels: 0 is the most important; EnableTracing(n) writes levels 0..n.
// Formats: "%1".."%9" are replaced by the parameters in order; a placeholder
// without a parameter stays as it is. Records go to the sink, which writes one
// line to stderr unless a test or host installed its own. Tracing is off until
// EnableTracing is called.
#ifndef QUASTELW_TRACER_H
#define QUASTELW_TRACER_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "quastelw/namespace.h"

namespace QUASTEL_NS {

class SWCharString;

// True while tracing is switched off.
extern std::atomic<bool> g_traceIsOff;

// Whether a record of `level` from this source position is to be written.
bool ShouldTrace_slowpath(int32_t level, const char* file, int32_t line) noexcept;

void EnableTracing(int32_t maxLevel) noexcept;
void DisableTracing() noexcept;

// One value for a "%n" placeholder, held as UTF-8 text.
class STraceParameter {
 public:
  explicit STraceParameter(const char* narrow) : text_(narrow ? narrow : "") {}
  explicit STraceParameter(const SWCharString& wide);
  const std::string& text() const noexcept { return text_; }

 private:
  std::string text_;
};

struct STraceRecord {
  int32_t level = 0;
  std::string file;
  int32_t line = 0;
  int32_t flags = 0;  // the call site's record kind, passed through unchanged
  std::string text;   // the format with its parameters substituted
};

using STraceSink = std::function<void(const STraceRecord&)>;

// Installs `sink` for every later record and returns the one it replaces; an
// empty sink restores the stderr writer. The sink may run on any thread and
// must not trace itself.
STraceSink SetTraceSink(STraceSink sink);

// One record, written when called.
class STraceObj {
 public:
  STraceObj(int32_t level, const char* file, int32_t line, int32_t flags) noexcept
      : level_(level), file_(file), line_(line), flags_(flags) {}

  template <class... Params>
  void operator()(const char* format, const Params&... params) const {
    static_assert(sizeof...(Params) <= 9, "at most nine parameters: %1..%9");
    static_assert((std::is_same<Params, STraceParameter>::value && ...), "parameters are STraceParameter");
    const STraceParameter* list[] = {&params..., nullptr};
    write(format, list, sizeof...(Params));
  }

 private:
  void write(const char* format, const STraceParameter* const* params, std::size_t count) const;

  int32_t level_;
  const char* file_;
  int32_t line_;
  int32_t flags_;
};

}  // namespace QUASTEL_NS

#endif  // QUASTELW_TRACER_H
