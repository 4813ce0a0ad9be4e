/*
 * Reads a file by descriptor in pieces of up to 64 KiB, appending to whatever bytes already holds.
 */
#include "velm_link/read_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velm::link {

std::string ReadWholeFile(const std::string& name, std::string& bytes) {
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  char buffer[65536];
  for (;;) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      // close may change errno, so the error of the read is kept first; pieces read before it stay
      // in bytes.
      const int error = errno;
      close(fd);
      return std::strerror(error);
    }
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  close(fd);
  return {};
}

}  // namespace velm::link
