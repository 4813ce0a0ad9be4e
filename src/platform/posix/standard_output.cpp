/*
 * Passes bytes to WriteAll; standard output keeps the text of its first failure other than EPIPE,
 * standard error drops the result.
 */
#include "platform/parts/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/write_all.h"

namespace velm {

void StandardOutput::Write(std::string_view bytes) {
  const int failure = WriteAll(STDOUT_FILENO, bytes);
  if (failure != 0 && failure != EPIPE && !failure_) failure_ = std::strerror(failure);
}

void WriteStandardError(std::string_view bytes) { WriteAll(STDERR_FILENO, bytes); }

}  // namespace velm
