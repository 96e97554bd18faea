// Positioned reads and writes of whole-file writes. Internal to the base
// library's file code.
#ifndef QUASTELW_WHOLE_FILE_IO_H
#define QUASTELW_WHOLE_FILE_IO_H

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "quastelw/namespace.h"

namespace QUASTEL_NS {
namespace detail {

// Writes `length` bytes at `offset` onwards, going on after interruptions
// and short writes. False, with errno telling why, on the first write that
// fails or writes nothing; `done` (when given) receives how many bytes were
// written before it.
bool WriteEveryByteAt(int fd, const void* bytes, std::size_t length, off_t offset,
                      std::size_t* done = nullptr);

// Reads `length` bytes from `offset` onwards into `bytes`. False, with errno
// telling why, when a read fails or the file ends before.
bool ReadEveryByteAt(int fd, std::string& bytes, std::size_t length, off_t offset);

}  // namespace detail
}  // namespace QUASTEL_NS

#endif  // QUASTELW_WHOLE_FILE_IO_H
