// Test-only control of whole-file writes (file.h). Library code never calls
// it, and it exists only in a build with the test seams (TESSARAN_TEST_SEAMS,
// on where the tests are built); it is not installed.
#ifndef QUASTELW_WHOLE_FILE_TEST_HOOKS_H
#define QUASTELW_WHOLE_FILE_TEST_HOOKS_H

#include <sys/types.h>

#include <cstddef>

namespace quastelw_test {

// The function that every write of a whole-file write's bytes goes through
// in place of pwrite, with its signature: the new content (in a temporary
// file or in place) and old bytes written back after a failure. Returns the
// one it replaces; null restores pwrite. Process-wide; a forked child keeps
// its parent's.
using PositionedWrite = ssize_t (*)(int fd, const void* bytes, std::size_t count, off_t offset);
PositionedWrite SetPositionedWrite(PositionedWrite write);

// Likewise the function that reads the names of a replaced file's extended
// attributes in place of flistxattr.
using AttributeNameList = ssize_t (*)(int fd, char* names, std::size_t size);
AttributeNameList SetAttributeNameList(AttributeNameList list);

}  // namespace quastelw_test

#endif  // QUASTELW_WHOLE_FILE_TEST_HOOKS_H
