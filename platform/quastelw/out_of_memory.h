// Answering a want of memory as a failure. Internal to the platform's file
// code (the base library's, the tool library's WriteFile), whose members
// answer true, false or a status and let no exception out.
#ifndef QUASTELW_OUT_OF_MEMORY_H
#define QUASTELW_OUT_OF_MEMORY_H

#include <cerrno>
#include <new>
#include <stdexcept>

#include "quastelw/namespace.h"

namespace QUASTEL_NS {
namespace detail {

// Answers what `work` answers, or `failure` with errno ENOMEM where it ran
// out of memory (std::bad_alloc, or std::length_error for a size no string
// can hold), the only exceptions the file code's work can throw.
template <class Result, class Work>
Result AnswerOutOfMemory(Result failure, Work&& work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  errno = ENOMEM;
  return failure;
}

}  // namespace detail
}  // namespace QUASTEL_NS

#endif  // QUASTELW_OUT_OF_MEMORY_H
