#include "platform/parts/system_process.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "platform/posix/output_cleanup.h"
#include "platform/posix/signal_relay.h"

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

void EndProcessAsInterrupted() {
  // A Ctrl-C typed while a command had the terminal reached that command's
  // group alone. Kept in velm's group, it would have reached every process
  // there, a shell script that runs velm included: sent there now, it stops
  // that script as it would have stopped it for the compiler.
  if (InterruptTyped()) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGINT, &fallback, nullptr);
    kill(0, SIGINT);
  }
  RemoveOutputAndEndBy(SIGINT);
}

}  // namespace velm
