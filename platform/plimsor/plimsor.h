// plimsor: the platform's trace-log library and its thread library etc, as
// the library uses them (start-up and shut-down objects, monitors, recursive
// mutexes; tracing itself goes through the base library's tracer).
//
// plimsor::StartUp (startup.h)
//   Counted start-up object: the first one starts the library, destroying the
//   last one shuts it down and runs the shut-down actions, newest first.
//
// plimsor::ShutDownHook (startup.h)
//   Registers an action to run once at the next shut-down; destroying the
//   hook first withdraws it, destroying it while it runs waits for it.
//
// etc::RecMutex (etc_rec_mutex.h)
//   Recursive mutex (lock, try_lock, unlock; Lockable for std::lock_guard).
//   Unlocking by a thread that does not hold it throws std::system_error.
//
// etc::Monitor (etc_monitor.h)
//   Recursive mutex with a condition: wait, waitUntil(steady deadline) -> false
//   on time-out, notify, notifyAll; all need the monitor held (else
//   std::system_error). wait releases every level and restores them; waits
//   may end spuriously, so callers loop on their condition.
#ifndef PLIMSOR_PLIMSOR_H
#define PLIMSOR_PLIMSOR_H

#include "plimsor/etc_monitor.h"
#include "plimsor/etc_rec_mutex.h"
#include "plimsor/startup.h"

#endif  // PLIMSOR_PLIMSOR_H
