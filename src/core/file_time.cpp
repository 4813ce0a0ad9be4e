/*
 * Orders file times by stamp, then finer time, and builds them from lookups.
 */
#include "core/file_time.h"

namespace velm {

bool IsNewer(const FileTime& file, const FileTime& other) {
  if (file.stamp != other.stamp) return file.stamp > other.stamp;
  // Equal finer times make neither file newer.
  return file.fine_time && other.fine_time && *file.fine_time > *other.fine_time;
}

FileTime TimeOfLookup(const FileLookup& lookup) {
  if (lookup.result != FileLookup::Result::kFound) return FileTime{};
  return FileTime{lookup.stamp, lookup.fine_time};
}

}  // namespace velm
