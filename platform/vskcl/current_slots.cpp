/*
 * Tracks which context and which error context is current on each thread, and detects when that
 * object has been deleted. One heap table, guarded by one mutex, holds three things: for each
 * kind, a map from live object address to serial; the set of all thread slots; and the injected
 * failure counters. Constructors call RegisterLive and destructors call UnregisterLive. SetCurrent
 * stores an address together with its serial in the calling thread's slot. GetCurrent accepts that
 * entry only while the table still maps the address to the same serial, and ClearEverywhere walks
 * every thread's slot.
 */
#include "vskcl/current_slots.h"

#include <map>
#include <mutex>
#include <set>

#include "vskcl/testing.h"

namespace vskcl_detail {
namespace {

// An object of 0 marks an empty entry. The serial tells a deleted object apart from a later one at
// the same address.
struct Entry {
  const void* object = nullptr;
  uint64_t serial = 0;
};

struct Slot {
  // Indexed by Index(kind): 0 for Context and 1 for ErrorContext.
  Entry entries[2];
};

struct Table {
  std::mutex mutex;
  // Starts at 1 and only goes up, so no live object ever has serial 0, the serial of an empty
  // Entry.
  uint64_t nextSerial = 1;
  std::map<const void*, uint64_t> live[2];
  std::set<Slot*> slots;
  int failingClears[2] = {0, 0};  // clearCurrent calls still to fail, by kind
};

Table& TheTable() {
  // Never deleted, so the ThreadSlot destructors that run at thread or process exit can still lock
  // the table.
  static Table* table = new Table;  // outlives every thread's slot
  return *table;
}

// A thread's slot, in the table from the thread's first use to its end.
struct ThreadSlot {
  Slot slot;
  ThreadSlot() {
    std::lock_guard<std::mutex> lock(TheTable().mutex);
    TheTable().slots.insert(&slot);
  }
  ~ThreadSlot() {
    std::lock_guard<std::mutex> lock(TheTable().mutex);
    TheTable().slots.erase(&slot);
  }
};

// The ThreadSlot constructor runs on the thread's first call and adds the slot under the table
// mutex. Its destructor removes the slot at thread exit, so ClearEverywhere never touches the slot
// of a thread that has ended.
Slot& MySlot() {
  thread_local ThreadSlot mine;
  return mine.slot;
}

int Index(SlotKind kind) { return static_cast<int>(kind); }

}  // namespace

// Registering an address again replaces its serial. Example: an object at address A gets serial 5
// and is deleted; a new object at A gets serial 9; a slot still holding {A, 5} then fails the
// check in GetCurrent.
uint64_t RegisterLive(SlotKind kind, const void* object) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  const uint64_t serial = t.nextSerial++;
  t.live[Index(kind)][object] = serial;
  return serial;
}

void UnregisterLive(SlotKind kind, const void* object) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.live[Index(kind)].erase(object);
}

void SetCurrent(SlotKind kind, const void* object) {
  // Must come before the lock_guard. On a thread's first use, MySlot locks the same non-recursive
  // mutex inside the ThreadSlot constructor.
  Slot& slot = MySlot();
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  Entry& e = slot.entries[Index(kind)];
  // A null object clears only this thread's entry and does not consult the table.
  if (object == nullptr) {
    e = Entry{};
    return;
  }
  const auto found = t.live[Index(kind)].find(object);
  // An object that is not registered leaves the thread's current entry as it was.
  if (found == t.live[Index(kind)].end())
    throw vskDeletedContextError("vskcl: made current an object that does not exist");
  e = Entry{object, found->second};
}

const void* GetCurrent(SlotKind kind) {
  Slot& slot = MySlot();
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  const Entry& e = slot.entries[Index(kind)];
  if (e.object == nullptr) return nullptr;
  const auto found = t.live[Index(kind)].find(e.object);
  // A stale entry is not reset here, so every call keeps throwing until SetCurrent or
  // ClearEverywhere replaces it.
  if (found == t.live[Index(kind)].end() || found->second != e.serial) {
    throw vskDeletedContextError(kind == SlotKind::Context
                                     ? "vskcl: the current context was deleted"
                                     : "vskcl: the current error context was deleted");
  }
  return e.object;
}

void ClearEverywhere(SlotKind kind, const void* object) {
  // Returns before the failure counter is read, so a null clear never uses up an injected failure.
  if (object == nullptr) return;
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  // An injected failure throws before any slot is changed.
  if (t.failingClears[Index(kind)] > 0) {
    --t.failingClears[Index(kind)];
    throw std::runtime_error("injected failure of clearCurrent");
  }
  for (Slot* s : t.slots) {
    Entry& e = s->entries[Index(kind)];
    // Matches by address alone, so an entry left stale at that address is cleared as well.
    if (e.object == object) e = Entry{};
  }
}

}  // namespace vskcl_detail

namespace vskcl {
namespace testing {

// Replaces the remaining count rather than adding to it; a count of 0 or less injects nothing.
void FailClearCurrent(vskcl_detail::SlotKind kind, int count) {
  auto& t = vskcl_detail::TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.failingClears[static_cast<int>(kind)] = count;
}

}  // namespace testing
}  // namespace vskcl
