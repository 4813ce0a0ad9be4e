#pragma once

#include <cstdint>
#include <optional>

#include "platform/files.h"

namespace velm {

// A directory entry as a lookup found it: its stamp, with the full
// modification time the file system keeps beside it, and its size. Two
// seconds are a long time for an editor or a compiler, so the finer time
// decides between equal stamps; a missing entry has the stamp 0 and no
// finer time.
struct EntryState {
  FileStamp stamp = 0;
  std::optional<ModificationTime> fine_time;
  std::uint64_t size = 0;

  bool Exists() const { return fine_time.has_value(); }
  friend bool operator==(const EntryState&, const EntryState&) = default;
};

// Strictly greater stamps; on equal stamps, a strictly later finer time,
// which only two found entries have.
bool IsNewer(const EntryState& entry, const EntryState& other);

// What a lookup found; a missing entry for any lookup that found none.
EntryState StateOfLookup(const FileLookup& lookup);

}  // namespace velm
