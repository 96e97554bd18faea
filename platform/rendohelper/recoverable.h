// Which failed calls the framework may repeat on another server.
//
// Only a failure that certainly did not run the operation: TRANSIENT,
// COMM_FAILURE or OBJECT_NOT_EXIST with completion status NO. Anything that
// completed, or may have (YES, MAYBE), or any other kind (UNKNOWN included,
// which the ORB also reports for a server's user-exception reply) is not:
// repeating it could save, publish or send twice.
#ifndef RENDOHELPER_RECOVERABLE_H
#define RENDOHELPER_RECOVERABLE_H

#include "norvex/except/corba_exception.h"
#include "rendohelper/namespace.h"

namespace RENDO_NS {

bool IsRecoverableFailure(const CORBA_SystemException& e) noexcept;

}  // namespace RENDO_NS

#endif  // RENDOHELPER_RECOVERABLE_H
