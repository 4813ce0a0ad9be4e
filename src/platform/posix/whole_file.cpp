#include "platform/posix/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/posix/find_entry.h"

namespace velm {

namespace {

constexpr int kEveryEntry = kAttrHidden | kAttrSystem | kAttrDirectory;

// Reads what fd holds, in one read when the size is right.
bool ReadAll(int fd, std::size_t expected_size, std::string& bytes) {
  bytes.resize(expected_size + 1);
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t got = read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return true;
}

}  // namespace

WholeFile ReadFileWhole(const std::string& name, DirectoryListings& listings) {
  WholeFile file;
  const std::optional<LocatedEntry> entry = LocateEntry(name, kEveryEntry, listings);
  file.error = ENOENT;
  if (!entry) return file;
  file.status = WholeFile::Status::kNotRegular;
  file.error = S_ISDIR(entry->status.st_mode) ? EISDIR : EINVAL;
  if (!S_ISREG(entry->status.st_mode)) return file;
  // O_NONBLOCK: should the entry have become a FIFO since, the open must not
  // wait for a writer; the fstat below then refuses it.
  const int fd = open(entry->path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  file.status = WholeFile::Status::kUnreadable;
  file.error = errno;
  if (fd < 0) return file;
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    file.error = errno;
  } else if (!S_ISREG(status.st_mode)) {
    file.status = WholeFile::Status::kNotRegular;
    file.error = EINVAL;
  } else if (ReadAll(fd, static_cast<std::size_t>(status.st_size), file.bytes)) {
    file.status = WholeFile::Status::kRead;
    file.error = 0;
  } else {
    file.error = errno;
  }
  if (close(fd) != 0 && file.status == WholeFile::Status::kRead) {
    file.status = WholeFile::Status::kUnreadable;
    file.error = errno;
  }
  if (file.status != WholeFile::Status::kRead) file.bytes.clear();
  return file;
}

}  // namespace velm
