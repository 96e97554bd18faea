// The report-engine error context: where the engine leaves the errors of the
// calling thread's work. Current per thread, like vskContext (same rules for
// deleted and cleared objects).
#ifndef VSKCL_VSK_ERROR_CONTEXT_H
#define VSKCL_VSK_ERROR_CONTEXT_H

#include <mutex>
#include <vector>

#include "talvoc/zq_utf8string.h"
#include "vskcl/current_slots.h"

class vskErrorContext {
 public:
  vskErrorContext();
  virtual ~vskErrorContext();
  vskErrorContext(const vskErrorContext&) = delete;
  vskErrorContext& operator=(const vskErrorContext&) = delete;

  void AddError(const zq_utf8string& text);
  std::vector<zq_utf8string> Errors() const;

  static void setCurrent(vskErrorContext* context);
  static vskErrorContext* getCurrent();
  static void clearCurrent(const vskErrorContext* context);

 private:
  mutable std::mutex mutex_;
  std::vector<zq_utf8string> errors_;
};

#endif  // VSKCL_VSK_ERROR_CONTEXT_H
