#pragma once

#include <optional>

#include "platform/platform.h"

namespace velm {

// A file's stamp with the full modification time the file system keeps
// beside it. Two seconds are a long time for an editor or a compiler, so
// the finer time decides between equal stamps; a missing file has the
// stamp 0 and no finer time.
struct FileTime {
  FileStamp stamp = 0;
  std::optional<FineTime> fine_time;
};

// Strictly greater stamps; on equal stamps, a strictly later finer time,
// which only two found files have.
bool IsNewer(const FileTime& file, const FileTime& other);

// The stamp and the finer time of a found entry; none for a missing one.
FileTime TimeOfEntry(const FoundEntry& entry);

}  // namespace velm
