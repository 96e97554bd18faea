// Extended attributes (access lists, security labels, users' own) of open
// files. Internal to the base library's file code.
#ifndef QUASTELW_EXTENDED_ATTRIBUTES_H
#define QUASTELW_EXTENDED_ATTRIBUTES_H

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <string>

#include "quastelw/namespace.h"

namespace QUASTEL_NS {
namespace detail {

// The names (each ending in NUL) or the value of one extended attribute of
// an open file: `read(out, size)` is flistxattr or fgetxattr with its first
// arguments bound; with size 0 it answers the size only. A file system
// without extended attributes has none. When they change between the size
// and the read (the read answers ERANGE, or another size than the one asked
// for), they are asked for again, so what is read is never a size's worth
// of zero bytes. False when they cannot be read.
template <class Read>
bool ReadAttributeBytes(Read read, std::string& bytes) {
  for (;;) {
    const ssize_t size = read(nullptr, 0);
    if (size < 0) {
      bytes.clear();
      return errno == ENOTSUP;
    }
    bytes.assign(static_cast<std::size_t>(size), '\0');
    const ssize_t n = read(bytes.empty() ? nullptr : &bytes[0], bytes.size());
    if (n == size) return true;
    if (n < 0 && errno != ERANGE) return false;
  }
}

// Gives the file `to` the extended attributes of `from` and no others; false
// when one of them cannot be read or given.
bool CopyExtendedAttributes(int from, int to);

}  // namespace detail
}  // namespace QUASTEL_NS

#endif  // QUASTELW_EXTENDED_ATTRIBUTES_H
