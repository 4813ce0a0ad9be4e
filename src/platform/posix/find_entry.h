#pragma once

#include <sys/stat.h>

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

// What lookups keep between them: the listings the letter-case fallback
// read and the stats taken ahead.
struct LookupMemory {
  DirectoryListings listings;
  EntriesAhead<ExaminedEntry> ahead{ProcessorCount, StartHelperThread};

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

// A moment as the MS-DOS date and time words of local time.
DosDateTime LocalDosDateTime(std::time_t when);

// ResolveName as a lookup: the modification time as packed local date and
// time and to the nanosecond.
FileLookup FindEntryOnDisk(const std::string& name, LookupMemory& memory);

}  // namespace velm
