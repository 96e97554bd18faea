/*
 * Copies extended attributes in two passes. First each name on `to` that `from` lacks is removed,
 * then each attribute of `from` is read and set on `to`, replacing any value there. A failure part
 * way leaves `to` with the changes already made. Names and values are read through
 * ReadAttributeBytes, so a file system without attributes reads as having none.
 */
#include "quastelw/extended_attributes.h"

#include <sys/xattr.h>

#include <algorithm>
#include <vector>

#include "quastelw/whole_file_io.h"

namespace QUASTEL_NS {
namespace detail {
namespace {

std::vector<std::string> attributeNames(const std::string& list) {
  std::vector<std::string> names;
  // Splits the NUL-separated list; a last name without its NUL is still taken, and an empty list
  // gives no names.
  for (std::size_t start = 0; start < list.size();) {
    const std::size_t end = list.find('\0', start);
    names.push_back(list.substr(start, end - start));
    start = end == std::string::npos ? list.size() : end + 1;
  }
  return names;
}

bool readNames(int fd, std::string& list) {
  return ReadAttributeBytes([fd](char* out, std::size_t size) { return ListAttributeNames(fd, out, size); },
                            list);
}

// How a read that failed ends the copy.
AttributeCopy readFailure() {
  // Reads the errno left by the failed read, so the ERANGE that ReadAttributeBytes sets after its
  // last attempt is told apart from other failures.
  return errno == ERANGE ? AttributeCopy::KeptChanging : AttributeCopy::NotCopied;
}

}  // namespace

AttributeCopy CopyExtendedAttributes(int from, int to) {
  std::string fromList, toList;
  if (!readNames(from, fromList) || !readNames(to, toList)) return readFailure();
  const std::vector<std::string> kept = attributeNames(fromList);
  for (const std::string& name : attributeNames(toList)) {
    if (std::find(kept.begin(), kept.end(), name) == kept.end() && ::fremovexattr(to, name.c_str()) != 0) {
      return AttributeCopy::NotCopied;
    }
  }
  for (const std::string& name : kept) {
    std::string value;
    const auto read = [from, &name](char* out, std::size_t size) {
      return ::fgetxattr(from, name.c_str(), out, size);
    };
    if (!ReadAttributeBytes(read, value)) return readFailure();
    // Flags 0 creates the attribute or replaces its value.
    if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return AttributeCopy::NotCopied;
  }
  return AttributeCopy::Copied;
}

}  // namespace detail
}  // namespace QUASTEL_NS
