/*
 * Builds the type code from the hex text on first conversion only; later conversions return it
 * after one acquire load, without the lock.
 */
#include "norvex/typecode/ob_typecode_const.h"

OBTypeCodeConst::~OBTypeCodeConst() { OBRelease(tc_.exchange(nullptr)); }

OBTypeCodeConst::operator CORBA_TypeCode_ptr() const {
  CORBA_TypeCode* built = tc_.load(std::memory_order_acquire);
  if (built != nullptr) return built;
  std::lock_guard<std::mutex> lock(mutex_);
  // Rechecked under the lock, so a thread that waited here returns the type code another thread
  // just built instead of building a second one.
  built = tc_.load(std::memory_order_relaxed);
  if (built == nullptr) {
    built = CORBA_TypeCode::_OB_fromHex(text_);
    tc_.store(built, std::memory_order_release);
  }
  return built;
}
