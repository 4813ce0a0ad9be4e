#include "platform/posix/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/posix/find_entry.h"

namespace velm {

namespace {

// Large enough that a depfile of a few kilobytes takes one read, small
// enough that memory stays bounded however large the file is.
constexpr std::size_t kPieceSize = 64 * 1024;

// Hands on the first `size` bytes of fd, or fewer where it ends sooner (a
// file that shrinks); a file that grows meanwhile is read no further.
bool ReadPieces(int fd, off_t size, const FilePieces& take) {
  const std::size_t buffer_size =
      std::min<std::size_t>(kPieceSize, static_cast<std::size_t>(size) + 1);
  const auto buffer = std::make_unique_for_overwrite<char[]>(buffer_size);
  auto left = static_cast<std::size_t>(size);
  while (left > 0) {
    const ssize_t got = read(fd, buffer.get(), std::min(buffer_size, left));
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) break;
    left -= static_cast<std::size_t>(got);
    if (!take(std::string_view(buffer.get(), static_cast<std::size_t>(got)))) break;
  }
  return true;
}

}  // namespace

FileRead ReadFileInPieces(const std::string& name, DirectoryListings& listings,
                          const FilePieces& take) {
  FileRead file;
  const Location location = LocateEntry(name, listings);
  file.error = location.failure != 0 ? location.failure : ENOENT;
  if (!location.entry) {
    if (location.failure != 0) {
      file.status = FileRead::Status::kLookupFailed;
      file.failure = std::strerror(location.failure);
    }
    return file;
  }
  const LocatedEntry& entry = *location.entry;
  file.status = FileRead::Status::kNotRegular;
  file.error = S_ISDIR(entry.status.st_mode) ? EISDIR : EINVAL;
  if (!S_ISREG(entry.status.st_mode)) return file;
  // O_NONBLOCK: should the entry have become a FIFO since, the open must not
  // wait for a writer; the fstat below then refuses it.
  const int fd = open(entry.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  file.status = FileRead::Status::kUnreadable;
  file.error = errno;
  if (fd < 0) return file;
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    file.error = errno;
  } else if (!S_ISREG(status.st_mode)) {
    file.status = FileRead::Status::kNotRegular;
    file.error = EINVAL;
  } else if (ReadPieces(fd, status.st_size, take)) {
    file.status = FileRead::Status::kRead;
    file.error = 0;
  } else {
    file.error = errno;
  }
  if (close(fd) != 0 && file.status == FileRead::Status::kRead) {
    file.status = FileRead::Status::kUnreadable;
    file.error = errno;
  }
  return file;
}

}  // namespace velm
