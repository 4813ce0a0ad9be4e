#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "platform/files.h"

namespace velm {

// An entry as the directory search found it.
struct FoundEntry {
  std::wstring path;  // the directory part as given, the name as on disk
  // What the entry is; for a symbolic link or junction, what it leads to.
  DWORD attributes = 0;
  FILETIME last_write{};
  std::uint64_t size = 0;
};

// What the search for a name found: the entry, or why none could be told.
struct SearchResult {
  std::optional<FoundEntry> entry;
  // Set when no entry was found and the system could not tell whether
  // there is one (see MeansMissing): the error code.
  DWORD failure = 0;
};

// The first entry the name stands for; every kind of entry counts. The file
// system matches the letter case and the wildcards '*' and '?' in the last
// component; '.' and '..' never match a wildcard. A symbolic link counts as
// what it leads to; one that leads nowhere is missing.
SearchResult SearchName(const std::string& name);

// A location as a lookup: the last-write time as packed local date and
// time and to 100 nanoseconds.
FileLookup LookupOf(const SearchResult& location);

}  // namespace velm
