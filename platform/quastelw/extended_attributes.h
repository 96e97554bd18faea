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

// How often the names or value of an attribute that keep changing while
// they are read are asked for before the read gives up.
constexpr int kAttributeReadAttempts = 8;

// The names (each ending in NUL) or the value of one extended attribute of
// an open file: `read(out, size)` is flistxattr or fgetxattr with its first
// arguments bound; with size 0 it answers the size only. A file system
// without extended attributes has none.
// - A read that answers fewer bytes than the size said is complete: some
//   file systems count in the size what they then leave out of the read (an
//   overlay mount counts its own private names).
// - A read that finds the bytes grew since their size was asked (ERANGE, or
//   a size where none was) asks again, at most kAttributeReadAttempts times;
//   then it fails with ERANGE.
// So what is read is never a size's worth of zero bytes, and the read always
// ends. False, with errno telling why, when they cannot be read.
template <class Read>
bool ReadAttributeBytes(Read read, std::string& bytes) {
  for (int attempt = 0; attempt < kAttributeReadAttempts; ++attempt) {
    const ssize_t size = read(nullptr, 0);
    if (size < 0) {
      bytes.clear();
      return errno == ENOTSUP;
    }
    bytes.assign(static_cast<std::size_t>(size), '\0');
    const ssize_t n = read(bytes.empty() ? nullptr : &bytes[0], bytes.size());
    if (n >= 0 && n <= size) {
      bytes.resize(static_cast<std::size_t>(n));
      return true;
    }
    if (n < 0 && errno != ERANGE) return false;
  }
  bytes.clear();
  errno = ERANGE;
  return false;
}

// How CopyExtendedAttributes ended.
enum class AttributeCopy {
  Copied,        // `to` has the attributes of `from` and no others
  NotCopied,     // one of them cannot be read or given (errno tells why)
  KeptChanging,  // they kept changing while they were read (errno ERANGE)
};

// Gives the file `to` the extended attributes of `from` and no others.
AttributeCopy CopyExtendedAttributes(int from, int to);

}  // namespace detail
}  // namespace QUASTEL_NS

#endif  // QUASTELW_EXTENDED_ATTRIBUTES_H
