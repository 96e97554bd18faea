// The per-thread "current" pointers of contexts and error contexts, and the
// table of live objects behind them.
//
// Every object that can be current registers itself (with a serial number
// that is never reused) while it lives. A thread's slot remembers the object
// and its serial, so a slot whose object was deleted is recognised even when
// a new object later takes the same address. Slots of all threads are in one
// table, so an object can be unset as current everywhere.
#ifndef VSKCL_CURRENT_SLOTS_H
#define VSKCL_CURRENT_SLOTS_H

#include <cstdint>
#include <stdexcept>

namespace vskcl_detail {

enum class SlotKind { Context = 0, ErrorContext = 1 };

// Registration of a live object; returns its serial.
uint64_t RegisterLive(SlotKind kind, const void* object);
// Unregisters (at deletion). Slots still naming it become stale.
void UnregisterLive(SlotKind kind, const void* object);

void SetCurrent(SlotKind kind, const void* object);
// The calling thread's current object; null when none. Throws
// vskDeletedContextError when the object was deleted while current.
const void* GetCurrent(SlotKind kind);
// Unsets `object` on every thread where it is current.
void ClearEverywhere(SlotKind kind, const void* object);

}  // namespace vskcl_detail

// Thrown when a thread uses a current (error) context that was deleted.
class vskDeletedContextError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

#endif  // VSKCL_CURRENT_SLOTS_H
