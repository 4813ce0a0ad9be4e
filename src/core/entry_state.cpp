/*
 * Turns lookups into comparable entry states, where the finer time only breaks stamp ties.
 */
#include "core/entry_state.h"

namespace velm {

bool IsNewer(const EntryState& entry, const EntryState& other) {
  if (entry.stamp != other.stamp) return entry.stamp > other.stamp;
  return entry.fine_time && other.fine_time && *entry.fine_time > *other.fine_time;
}

EntryState StateOfLookup(const FileLookup& lookup) {
  // A failed lookup also becomes a missing entry here.
  if (lookup.result != FileLookup::Result::kFound) return EntryState{};
  return EntryState{lookup.stamp, lookup.fine_time, lookup.size};
}

}  // namespace velm
