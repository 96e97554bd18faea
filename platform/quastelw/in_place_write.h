// Writing a whole file where it stands. Internal to the base library's file
// code.
#ifndef QUASTELW_IN_PLACE_WRITE_H
#define QUASTELW_IN_PLACE_WRITE_H

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "quastelw/file.h"
#include "quastelw/file_descriptor.h"
#include "quastelw/namespace.h"

namespace QUASTEL_NS {
namespace detail {

// The open regular file to write in place: `file` is open for writing, and
// for reading too when `readable`; `oldSize` is its length; `folder` and
// `name` say where it stands, for a report of damage.
struct FileInPlace {
  FileDescriptor& file;
  bool readable;
  off_t oldSize;
  int folder;
  const std::string& name;
};

// Writes `length` bytes as the whole content of the file, where it stands,
// and closes it. A failure leaves the old content whole:
// - The old bytes that the new ones overwrite are read first (they are at
//   most as many as the new ones); where the memory for them cannot be had,
//   it fails (ENOMEM) before a byte changes. When a write fails part way, or
//   the flush does, they are written back and the old length restored.
// - The new length is reserved first (fallocate), so that a full disk fails
//   before an old byte changes; the bytes beyond the old end are written
//   before the old ones, which takes the new space first where the file
//   system cannot reserve.
// - A file whose content ends before the length `oldSize` gave (a kernel
//   attribute file, or one that another writer shortened) has the content
//   it was found with as its old content, and is written in one write from
//   its start.
// - The file ends where the new content ends: one that grew meanwhile is cut
//   there before the flush, one that shrinks only once the new content is
//   flushed.
// Where the old bytes cannot be read (a file the process may write but not
// read) or cannot be written back, the failure is reported, naming the file
// as possibly damaged. NotWritten on failure, with errno telling why.
FileReplacement WriteInPlace(const FileInPlace& target, const void* bytes, std::size_t length);

}  // namespace detail
}  // namespace QUASTEL_NS

#endif  // QUASTELW_IN_PLACE_WRITE_H
