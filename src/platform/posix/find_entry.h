#pragma once

#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <ctime>
#include <optional>
#include <string>

#include "base/dos_stamp.h"
#include "platform/files.h"
#include "platform/parts/entries_ahead.h"
#include "platform/parts/interpreter.h"
#include "platform/parts/system_side_threads.h"
#include "platform/posix/directory_listings.h"

namespace velm {

// The entry a name was resolved to, through the letter-case fallback if
// need be, as stat describes it.
struct ResolvedEntry {
  std::string path;  // the real path, in the letter case found on disk
  mode_t mode;
  timespec modified;
  off_t size;
};

// What a name stands for: the entry, or why none could be told.
struct Resolution {
  std::optional<ResolvedEntry> entry;
  // Set when no entry was found and the system could not tell whether
  // there is one (see MeansMissing): the error number.
  int failure = 0;
};

// What a stat of a name as written told.
struct ExaminedEntry {
  int error = 0;  // 0: found
  mode_t mode = 0;
  timespec modified{};
  off_t size = 0;
};

// A stat of the name as written, with the error it gave.
ExaminedEntry ExamineAsWritten(const char* name);

// A moment as the MS-DOS date and time words of local time.
DosDateTime LocalDosDateTime(std::time_t when);

// LocalDosDateTime of the moments met in one run, kept: the files of a
// build are written within a few seconds of one another, and converting a
// moment to local time costs as much as looking the file up.
class LocalDosTimes {
 public:
  DosDateTime Of(std::time_t when) {
    Slot& slot = slots_[static_cast<std::size_t>(when) % slots_.size()];
    if (!slot.filled || slot.when != when) slot = Slot{when, LocalDosDateTime(when), true};
    return slot.local;
  }

 private:
  struct Slot {
    std::time_t when = 0;
    DosDateTime local{};
    bool filled = false;
  };
  std::array<Slot, 64> slots_{};
};

// What lookups keep between them: the listings the letter-case fallback
// read, the stats taken ahead and the local times of the run.
struct LookupMemory {
  DirectoryListings listings;
  EntriesAhead<ExaminedEntry> ahead{UsableProcessorCount, StartHelperThread};
  LocalDosTimes local_times;

  // Velm or a command it ran may have created, renamed or removed files.
  void DiskChanged() {
    listings.MarkStale();
    ahead.Forget();
  }
};

// The first entry a name stands for (see CandidatePaths) that exists; every
// kind of entry counts. A symbolic link counts as what it points to; a
// dangling one is missing. The directories the letter-case fallback
// searches are read through the listings.
Resolution ResolveName(const std::string& name, LookupMemory& memory);

// ResolveName as a lookup: the modification time as packed local date and
// time and to the nanosecond.
FileLookup FindEntryOnDisk(const std::string& name, LookupMemory& memory);

}  // namespace velm
