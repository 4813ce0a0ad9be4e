#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "platform/platform.h"

namespace velm {

struct LocatedEntry {
  std::wstring path;  // the directory part as given, the name as on disk
  // What the entry is; for a symbolic link or junction, what it leads to.
  DWORD attributes = 0;
  FILETIME lastWrite{};
  std::uint64_t size = 0;
};

// The first entry the name stands for that the attribute mask allows:
// directories, hidden and system entries only when the mask has their bit.
// The file system matches the letter case and the wildcards '*' and '?' in
// the last component; '.' and '..' never match a wildcard. A symbolic link
// counts as what it leads to; one that leads nowhere is missing.
std::optional<LocatedEntry> LocateEntry(const std::string& name, int attributeMask);

// LocateEntry as a directory search result: the DOS attribute bits, the
// last-write time as packed local date and time and to 100 nanoseconds, and
// the size (0 for a directory).
FoundEntry FindEntryOnDisk(const std::string& name, int attributeMask);

}  // namespace velm
