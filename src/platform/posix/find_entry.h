#pragma once

#include <sys/stat.h>

#include <ctime>
#include <optional>
#include <string>

#include "platform/dos_stamp.h"
#include "platform/platform.h"
#include "platform/posix/directory_listings.h"

namespace velm {

struct LocatedEntry {
  std::string path;  // the real path, in the letter case found on disk
  struct stat status;
  int attribute;
};

// The first entry a name stands for (see CandidatePaths) that exists and
// that the attribute mask allows: directories, hidden files (a name that
// begins with a dot) and system entries (anything neither a regular file
// nor a directory) only when the mask has their bit. A symbolic link counts
// as what it points to; a dangling one is missing. The directories the
// letter-case fallback searches are read through the listings.
std::optional<LocatedEntry> LocateEntry(const std::string& name, int attributeMask,
                                        DirectoryListings& listings);

// A moment as the MS-DOS date and time words of local time.
DosDateTime LocalDosDateTime(std::time_t when);

// LocateEntry as a directory search result: attribute, the modification
// time as packed local date and time and to the nanosecond, and the size
// (0 for a directory).
FoundEntry FindEntryOnDisk(const std::string& name, int attributeMask,
                           DirectoryListings& listings);

}  // namespace velm
