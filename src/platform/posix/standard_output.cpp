#include "platform/standard_output.h"

#include <unistd.h>

#include <cerrno>

#include "platform/posix/system_calls.h"

namespace velm {

void WriteStandardOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = systemCalls.write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace velm
