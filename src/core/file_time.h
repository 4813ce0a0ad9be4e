#pragma once

#include <optional>

#include "platform/files.h"

namespace velm {

// A file's stamp with the full modification time the file system keeps
// beside it. Two seconds are a long time for an editor or a compiler, so
// the finer time decides between equal stamps; a missing file has the
// stamp 0 and no finer time.
struct FileTime {
  FileStamp stamp = 0;
  std::optional<FineTime> fine_time;

  bool Exists() const { return fine_time.has_value(); }
  friend bool operator==(const FileTime&, const FileTime&) = default;
};

// Strictly greater stamps; on equal stamps, a strictly later finer time,
// which only two found files have.
bool IsNewer(const FileTime& file, const FileTime& other);

// The stamp and the finer time of a found entry; none for any other.
FileTime TimeOfLookup(const FileLookup& lookup);

}  // namespace velm
