/*
 * Gathers output in pending_ and passes it on in large writes, repeating a write that was cut
 * short.
 */
#include "platform/posix/stdout_buffer.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace velm {

namespace {

constexpr std::size_t kFlushThreshold = 64 * 1024;

}  // namespace

void StdoutBuffer::Append(std::string_view bytes) {
  // With 65000 bytes pending, a piece of 1000 would pass 65536, so the 65000 go out first and the
  // piece starts the next batch.
  if (!pending_.empty() && pending_.size() + bytes.size() > kFlushThreshold) {
    Flush();
  }
  pending_.append(bytes);
  if (pending_.size() >= kFlushThreshold) Flush();
}

void StdoutBuffer::Flush() {
  std::size_t done = 0;
  while (done < pending_.size()) {
    ssize_t written =
        write(fd_, pending_.data() + done, pending_.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      break;
    }
    done += static_cast<std::size_t>(written);
  }
  pending_.clear();
}

}  // namespace velm
