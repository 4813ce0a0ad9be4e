#include "platform/parts/system_process.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "platform/posix/output_cleanup.h"

namespace velm {

std::string CommandTailOf(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

std::optional<std::string> EnvironmentVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void EndProcess(int status) { _exit(status); }

void EndProcessAsInterrupted() { RemoveOutputAndEndBy(SIGINT); }

}  // namespace velm
