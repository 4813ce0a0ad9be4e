#include "platform/posix/shell_call.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/parts/command_refusal.h"
#include "platform/parts/interpreter.h"

namespace velm {

namespace {

// How a shell reports a child that SIGINT ended.
constexpr int kShellInterruptedStatus = 128 + SIGINT;

}  // namespace

// Linux takes one argument of up to 32 pages, its terminating NUL included.
std::size_t LongestArgument() {
  const long page = sysconf(_SC_PAGESIZE);
  return static_cast<std::size_t>(page > 0 ? page : 4096) * 32 - 1;
}

ShellCall CallShell(const std::string& command) {
  ShellCall call;
  call.refused = RefusedCommand(command, command.size(), LongestArgument(), {E2BIG, EINVAL});
  if (!call.refused) call.argv = {InterpreterPath(), "-c", command};
  return call;
}

CommandOutcome OutcomeFromWaitStatus(int status) {
  if (WIFSIGNALED(status)) {
    if (WTERMSIG(status) == SIGINT) return {CommandOutcome::Kind::kInterrupted, SIGINT};
    return {CommandOutcome::Kind::kSignaled, WTERMSIG(status)};
  }
  const int code = WEXITSTATUS(status);
  if (code == kShellInterruptedStatus) return {CommandOutcome::Kind::kInterrupted, code};
  return {CommandOutcome::Kind::kExited, code};
}

}  // namespace velm
