#include "lqtools/library_thread.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>
#include <utility>

#include "lqtools/log.h"

namespace lqtools {

std::string CurrentExceptionReason() noexcept {
  try {
    try {
      throw;
    } catch (const std::exception& e) {
      return e.what();
    } catch (...) {
      // Not a standard exception (an ORB exception, say): its type is what
      // there is to tell.
      const std::type_info* type = abi::__cxa_current_exception_type();
      if (type == nullptr) return "an exception of unknown type";
      int status = 0;
      std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                      std::free);
      return std::string("an exception of type ") + (status == 0 && readable ? readable.get() : type->name());
    }
  } catch (...) {
    // Out of memory while describing it.
    return std::string();
  }
}

bool RunLogged(const char* caption, const std::function<void()>& body) noexcept {
  try {
    body();
    return true;
  } catch (...) {
    const std::string reason = CurrentExceptionReason();
    try {
      PXLogError(kLogLevelStandard, caption, "stopped by an exception: %s", reason.c_str());
    } catch (...) {
      // The log could not take the record either (out of memory); the thread
      // still must not end the process.
    }
    return false;
  }
}

std::thread StartLibraryThread(const char* caption, std::function<void()> body) {
  return std::thread([caption, body = std::move(body)] { RunLogged(caption, body); });
}

}  // namespace lqtools
