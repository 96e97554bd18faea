/*
 * Checks the completion status first, then matches the exception's dynamic type against three
 * system exception kinds.
 */
#include "rendohelper/recoverable.h"

#include "norvex/except/system_exceptions.h"

namespace RENDO_NS {

bool IsRecoverableFailure(const CORBA_SystemException& e) noexcept {
  if (e.completed() != CORBA_COMPLETED_NO) return false;
  return dynamic_cast<const CORBA_TRANSIENT*>(&e) != nullptr ||
         dynamic_cast<const CORBA_COMM_FAILURE*>(&e) != nullptr ||
         dynamic_cast<const CORBA_OBJECT_NOT_EXIST*>(&e) != nullptr;
}

}  // namespace RENDO_NS
