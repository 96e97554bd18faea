// Positioned reads and writes of whole-file writes, and the system calls
// that tests may replace (whole_file_test_hooks.h). Internal to the base
// library's file code.
#ifndef QUASTELW_WHOLE_FILE_IO_H
#define QUASTELW_WHOLE_FILE_IO_H

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "quastelw/namespace.h"

namespace QUASTEL_NS {
namespace detail {

// pwrite, through which every byte of a whole-file write goes.
ssize_t PositionedWrite(int fd, const void* bytes, std::size_t count, off_t offset);

// flistxattr, through which the names of a replaced file's extended
// attributes are read.
ssize_t ListAttributeNames(int fd, char* names, std::size_t size);

// Writes `length` bytes at `offset` onwards, going on after interruptions
// and short writes. False, with errno telling why, on the first write that
// fails or writes nothing; `done` (when given) receives how many bytes were
// written before it.
bool WriteEveryByteAt(int fd, const void* bytes, std::size_t length, off_t offset,
                      std::size_t* done = nullptr);

// Reads at most `length` bytes from `offset` onwards into `bytes`, fewer
// where the file ends before (`bytes` then holds as many as there were).
// False, with errno telling why, when a read fails.
bool ReadBytesAt(int fd, std::string& bytes, std::size_t length, off_t offset);

}  // namespace detail
}  // namespace QUASTEL_NS

#endif  // QUASTELW_WHOLE_FILE_IO_H
