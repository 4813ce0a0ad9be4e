#include "depend/file_time.h"

#include <cstdint>

namespace velm {

bool IsNewer(const FileTime& file, const FileTime& other) {
  if (file.stamp != other.stamp) return file.stamp > other.stamp;
  return file.fine_time && other.fine_time && *file.fine_time > *other.fine_time;
}

FileTime TimeOfEntry(const FoundEntry& entry) {
  if (!entry.found) return FileTime{};
  const std::uint32_t packed = static_cast<std::uint32_t>(entry.date) << 16 | entry.time;
  return FileTime{static_cast<FileStamp>(packed), entry.fine_time};
}

}  // namespace velm
