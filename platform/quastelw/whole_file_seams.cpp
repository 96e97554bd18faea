// The system calls of whole-file writes that tests replace. A build without
// the test seams (TESSARAN_TEST_SEAMS unset: the package build) calls the
// system directly and has no way to redirect them.
#include <sys/xattr.h>
#include <unistd.h>

#include "quastelw/whole_file_io.h"

#if TESSARAN_TEST_SEAMS
#include <atomic>

#include "quastelw/whole_file_test_hooks.h"

namespace {

std::atomic<quastelw_test::PositionedWrite> g_positionedWrite{&::pwrite};
std::atomic<quastelw_test::AttributeNameList> g_attributeNameList{&::flistxattr};

}  // namespace

quastelw_test::PositionedWrite quastelw_test::SetPositionedWrite(PositionedWrite write) {
  return g_positionedWrite.exchange(write != nullptr ? write : &::pwrite);
}

quastelw_test::AttributeNameList quastelw_test::SetAttributeNameList(AttributeNameList list) {
  return g_attributeNameList.exchange(list != nullptr ? list : &::flistxattr);
}
#endif

namespace QUASTEL_NS {
namespace detail {

ssize_t PositionedWrite(int fd, const void* bytes, std::size_t count, off_t offset) {
#if TESSARAN_TEST_SEAMS
  return g_positionedWrite.load(std::memory_order_relaxed)(fd, bytes, count, offset);
#else
  return ::pwrite(fd, bytes, count, offset);
#endif
}

ssize_t ListAttributeNames(int fd, char* names, std::size_t size) {
#if TESSARAN_TEST_SEAMS
  return g_attributeNameList.load(std::memory_order_relaxed)(fd, names, size);
#else
  return ::flistxattr(fd, names, size);
#endif
}

}  // namespace detail
}  // namespace QUASTEL_NS
