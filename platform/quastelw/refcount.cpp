#include "quastelw/refcount.h"

namespace QUASTEL_NS {

int32_t CRefCount::addRef() noexcept { return m_refCount.fetch_add(1, std::memory_order_relaxed) + 1; }

int32_t CRefCount::release() noexcept {
  // acq_rel: the thread that drops the last reference must see every write
  // the other holders made before they released theirs.
  const int32_t remaining = m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (remaining == 0) delete this;
  return remaining;
}

CRefCount::~CRefCount() = default;

}  // namespace QUASTEL_NS
