// BSTR storage: [uint32 byte length][text bytes][NUL NUL], one malloc block.
#include "com/bstr.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "com/detail/allocation.h"

namespace {

constexpr std::size_t kPrefix = sizeof(std::uint32_t);
// A byte length must fit the 32-bit prefix with room for the block's extras.
constexpr std::size_t kMaxBytes = std::numeric_limits<std::uint32_t>::max() - 16;

std::uint32_t* PrefixOf(BSTR text) {
  return reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(text) - kPrefix);
}

// Copies `byte_count` bytes of `bytes` (zeros when null) into a new BSTR.
BSTR AllocateBytes(const void* bytes, std::size_t byte_count) {
  if (byte_count > kMaxBytes) return nullptr;
  if (!com::detail::TakeAllocation()) return nullptr;
  // Two terminating zero bytes, plus one when the byte length is odd so the
  // wide NUL after the text stays whole.
  const std::size_t block_size = kPrefix + byte_count + 3;
  char* block = static_cast<char*>(std::malloc(block_size));
  if (block == nullptr) return nullptr;
  const std::uint32_t prefix = static_cast<std::uint32_t>(byte_count);
  std::memcpy(block, &prefix, kPrefix);
  if (bytes != nullptr && byte_count != 0) {
    std::memcpy(block + kPrefix, bytes, byte_count);
  } else {
    std::memset(block + kPrefix, 0, byte_count);
  }
  std::memset(block + kPrefix + byte_count, 0, 3);
  com::detail::g_live_bstrs.fetch_add(1, std::memory_order_relaxed);
  return reinterpret_cast<BSTR>(block + kPrefix);
}

std::size_t TextLength(const OLECHAR* text) {
  std::size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* text) {
  if (text == nullptr) return nullptr;
  return AllocateBytes(text, TextLength(text) * sizeof(OLECHAR));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  return AllocateBytes(text, static_cast<std::size_t>(length) * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(const char* bytes, UINT length) { return AllocateBytes(bytes, length); }

INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length) {
  if (target == nullptr) return 0;
  // Copy first: `text` may point into the string being replaced.
  BSTR fresh = SysAllocStringLen(text, length);
  if (fresh == nullptr) return 0;
  SysFreeString(*target);
  *target = fresh;
  return 1;
}

INT SysReAllocString(BSTR* target, const OLECHAR* text) {
  if (target == nullptr) return 0;
  const std::size_t length = text == nullptr ? 0 : TextLength(text);
  return SysReAllocStringLen(target, text, static_cast<UINT>(length));
}

void SysFreeString(BSTR text) {
  if (text == nullptr) return;
  com::detail::g_live_bstrs.fetch_sub(1, std::memory_order_relaxed);
  std::free(PrefixOf(text));
}

UINT SysStringByteLen(BSTR text) {
  if (text == nullptr) return 0;
  std::uint32_t bytes = 0;
  std::memcpy(&bytes, PrefixOf(text), kPrefix);
  return bytes;
}

UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }
