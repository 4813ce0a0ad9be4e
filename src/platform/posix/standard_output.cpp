#include "platform/parts/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/write_all.h"

namespace velm {

namespace {

// Standard output is the process's: so is what became of writing it.
int firstOutputFailure = 0;

}  // namespace

void WriteStandardOutput(std::string_view bytes) {
  const int failure = WriteAll(STDOUT_FILENO, bytes);
  if (failure != 0 && failure != EPIPE && firstOutputFailure == 0) firstOutputFailure = failure;
}

std::optional<std::string> StandardOutputFailure() {
  if (firstOutputFailure == 0) return std::nullopt;
  return std::strerror(firstOutputFailure);
}

void WriteStandardError(std::string_view bytes) { WriteAll(STDERR_FILENO, bytes); }

}  // namespace velm
