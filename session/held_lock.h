// Taking a lock in a member that answers a failure value. ScopedSyncLock
// throws std::system_error when a lock is refused (a thread asking again for
// a lock it holds, say); such a member reports the refusal through its own
// error text and result instead of letting the exception reach the host.
#ifndef TESSARAN_SESSION_HELD_LOCK_H
#define TESSARAN_SESSION_HELD_LOCK_H

#include <optional>
#include <system_error>

#include "tessaran/itrwlock.h"

// Takes `view` into `held` for the caller's scope. The refusal's code when
// the lock is refused (`held` then holds nothing), else an empty code.
inline std::error_code HoldLock(ITSyncObject* view, std::optional<ScopedSyncLock>& held) {
  try {
    held.emplace(view);
    return {};
  } catch (const std::system_error& refused) {
    return refused.code();
  }
}

#endif  // TESSARAN_SESSION_HELD_LOCK_H
