#include "platform/posix/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace velm {

bool InputFile::Open(const std::string& path) {
  Close();
  identity_.reset();
  // O_NONBLOCK: should a FIFO stand under the name, the open must not wait
  // for a writer; the fstat below then refuses it.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return false;
  }
  fd_ = fd;
  position_ = 0;
  identity_ = FileIdentity::Of(status);
  return true;
}

int InputFile::Read(char* buffer, int count) {
  if (fd_ < 0) return -1;
  int copied = 0;
  // A read may deliver fewer bytes than asked for before the end.
  while (copied < count) {
    ssize_t got = pread(fd_, buffer + copied, static_cast<std::size_t>(count - copied),
                        position_);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return copied > 0 ? copied : -1;
    if (got == 0) break;
    copied += static_cast<int>(got);
    position_ += got;
  }
  return copied;
}

bool InputFile::Close() {
  if (fd_ < 0) return true;
  int result = close(fd_);
  fd_ = -1;
  return result == 0;
}

}  // namespace velm
