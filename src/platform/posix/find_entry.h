#pragma once

#include <sys/stat.h>

#include <ctime>
#include <optional>
#include <string>

#include "platform/dos_stamp.h"
#include "platform/files.h"
#include "platform/posix/directory_listings.h"

namespace velm {

struct LocatedEntry {
  std::string path;  // the real path, in the letter case found on disk
  struct stat status;
};

// What a name stands for: the entry, or why none could be told.
struct Location {
  std::optional<LocatedEntry> entry;
  // Set when no entry was found and the system could not tell whether
  // there is one (see MeansMissing): the error number.
  int failure = 0;
};

// The first entry a name stands for (see CandidatePaths) that exists; every
// kind of entry counts. A symbolic link counts as what it points to; a
// dangling one is missing. The directories the letter-case fallback
// searches are read through the listings.
Location LocateEntry(const std::string& name, DirectoryListings& listings);

// A moment as the MS-DOS date and time words of local time.
DosDateTime LocalDosDateTime(std::time_t when);

// LocateEntry as a lookup: the modification time as packed local date and
// time and to the nanosecond.
FileLookup FindEntryOnDisk(const std::string& name, DirectoryListings& listings);

}  // namespace velm
