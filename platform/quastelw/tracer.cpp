/*
 * Implements tracing with two relaxed atomics, one for the on/off switch and one for the highest
 * level written, plus a mutex-guarded shared pointer to an optional sink. STraceObj::write
 * substitutes the parameters into the format, copies the sink pointer under the lock, then calls
 * that sink or writes to stderr. SetTraceSink swaps in a new pointer, so a write that already
 * copied the old sink finishes with it.
 */
#include "quastelw/tracer.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

#include "quastelw/swcharstring.h"

namespace QUASTEL_NS {

std::atomic<bool> g_traceIsOff{true};

namespace {

// Starts at -1, so no level passes even when g_traceIsOff is cleared without calling
// EnableTracing.
std::atomic<int32_t> g_maxTraceLevel{-1};

void writeToStderr(const STraceRecord& record) {
  std::fprintf(stderr, "trace[%d] %s(%d): %s\n", record.level, record.file.c_str(), record.line,
               record.text.c_str());
}

struct SinkSlot {
  std::mutex mutex;
  std::shared_ptr<const STraceSink> sink;
};

SinkSlot& sinkSlot() {
  static SinkSlot slot;
  return slot;
}

// Substitutes "%1".."%9"; other text, and placeholders beyond the given
// parameters, are copied as they stand.
std::string substitute(const char* format, const STraceParameter* const* params, std::size_t count) {
  std::string text;
  if (!format) return text;
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
      // '%3' gives index 2. Only given parameters count, so '%3' with two parameters is copied as
      // plain text.
      const std::size_t index = static_cast<std::size_t>(p[1] - '1');
      if (index < count) {
        text += params[index]->text();
        // Together with the loop's own increment, this steps past both the '%' and the digit.
        ++p;
        continue;
      }
    }
    text += *p;
  }
  return text;
}

}  // namespace

bool ShouldTrace_slowpath(int32_t level, const char* /*file*/, int32_t /*line*/) noexcept {
  return !g_traceIsOff.load(std::memory_order_relaxed) && level >= 0 &&
         level <= g_maxTraceLevel.load(std::memory_order_relaxed);
}

void EnableTracing(int32_t maxLevel) noexcept {
  g_maxTraceLevel.store(maxLevel, std::memory_order_relaxed);
  g_traceIsOff.store(false, std::memory_order_relaxed);
}

void DisableTracing() noexcept { g_traceIsOff.store(true, std::memory_order_relaxed); }

STraceParameter::STraceParameter(const SWCharString& wide) : text_(wide.toUTF8String().str()) {}

STraceSink SetTraceSink(STraceSink sink) {
  std::shared_ptr<const STraceSink> installed;
  // An empty function is stored as a null pointer, so write falls back to stderr.
  if (sink) installed = std::make_shared<const STraceSink>(std::move(sink));
  SinkSlot& slot = sinkSlot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  std::swap(slot.sink, installed);
  // Returns a copy of the replaced sink, or an empty function when none was installed.
  return installed ? *installed : STraceSink();
}

void STraceObj::write(const char* format, const STraceParameter* const* params, std::size_t count) const {
  STraceRecord record{level_, file_ ? file_ : "", line_, flags_, substitute(format, params, count)};
  std::shared_ptr<const STraceSink> sink;
  {
    SinkSlot& slot = sinkSlot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    sink = slot.sink;
  }
  // Called outside the lock so a slow sink does not hold up SetTraceSink.
  if (sink) {
    (*sink)(record);
  } else {
    writeToStderr(record);
  }
}

}  // namespace QUASTEL_NS
