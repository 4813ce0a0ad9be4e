/*
 * Repeats write until nothing is left of the view.
 */
#include "platform/posix/write_all.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/posix/system_calls.h"

namespace velm {

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = system_calls.write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return EIO;
    // A write may take only part: with 3 of 10 bytes taken, the next call offers the other 7.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace velm
