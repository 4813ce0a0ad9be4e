#include "platform/posix/input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace velm {

bool InputFile::Open(const std::string& path) {
  Close();
  // O_NONBLOCK: a FIFO must not hang the run waiting for a writer; reading
  // it then fails, as it cannot be positioned.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  fd_ = fd;
  position_ = 0;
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
