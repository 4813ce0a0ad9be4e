#include "platform/posix/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/output_cleanup.h"
#include "platform/posix/signal_block.h"

namespace velm {

bool OutputFile::Create(const std::string& path) {
  Discard();
  if (path.empty() || !FitsOutputCleanup(path)) return false;
  // Held back until the cleanup is armed, so no signal can leave the new
  // file behind.
  SignalBlock block(kOutputCleanupSignals);
  // A device or FIFO under the name is not even opened: some act on open.
  struct stat existing {};
  if (fstatat(AT_FDCWD, path.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
      !S_ISREG(existing.st_mode)) {
    return false;
  }
  // No O_TRUNC: the entry is checked before anything in it changes.
  // O_NONBLOCK keeps a FIFO under the name from hanging the open.
  int fd =
      open(path.c_str(),
           O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
           0666);
  if (fd < 0) return false;
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_nlink != 1) {
    close(fd);
    return false;
  }
  ArmOutputCleanup(path, status.st_dev, status.st_ino);
  fd_ = fd;
  if (ftruncate(fd_, 0) != 0) {
    Discard();
    return false;
  }
  return true;
}

bool OutputFile::Write(std::string_view bytes) {
  if (fd_ < 0) return false;
  while (!bytes.empty()) {
    ssize_t written = write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool OutputFile::Close() {
  if (fd_ < 0) return true;
  int result = close(fd_);
  fd_ = -1;
  return result == 0;
}

void OutputFile::Delete(const std::string& path) {
  if (path != ArmedOutputPath()) return;
  Close();
  RemoveArmedOutput();
}

void OutputFile::Discard() {
  Close();
  RemoveArmedOutput();
}

}  // namespace velm
