#include "platform/posix/run_command.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/posix/command_wait.h"
#include "platform/posix/signal_block.h"
#include "platform/posix/signal_relay.h"
#include "platform/posix/spawn.h"
#include "platform/posix/terminal_foreground.h"

namespace velm {

namespace {

// How a shell reports a child that SIGINT ended.
constexpr int kShellInterruptedStatus = 128 + SIGINT;

// Sets an action for the lifetime of the object and puts the former back.
class ScopedSignalAction {
 public:
  ScopedSignalAction(int signal, void (*handler)(int)) : signal_(signal) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal_, &action, &previous_);
  }
  ~ScopedSignalAction() { sigaction(signal_, &previous_, nullptr); }
  ScopedSignalAction(const ScopedSignalAction&) = delete;
  ScopedSignalAction& operator=(const ScopedSignalAction&) = delete;

 private:
  int signal_;
  struct sigaction previous_ {};
};

// Linux takes one argument of up to 32 pages, its terminating NUL included.
std::size_t LongestArgument() {
  const long page = sysconf(_SC_PAGESIZE);
  return static_cast<std::size_t>(page > 0 ? page : 4096) * 32 - 1;
}

}  // namespace

std::string InterpreterPath() {
  const char* comspec = std::getenv("COMSPEC");
  return comspec != nullptr && *comspec != '\0' ? comspec : "/bin/sh";
}

InterpreterCall CallInterpreter(const std::string& command) {
  InterpreterCall call;
  if (command.size() > LongestArgument()) {
    call.refused = CommandOutcome{CommandOutcome::Kind::kTooLong, E2BIG};
  } else if (command.find('\0') != std::string::npos) {
    call.refused = CommandOutcome{CommandOutcome::Kind::kCouldNotStart, EINVAL};
  } else {
    call.argv = {InterpreterPath(), "-c", command};
  }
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

CommandOutcome RunInterpreter(const std::string& command) {
  const InterpreterCall call = CallInterpreter(command);
  if (call.refused) return *call.refused;

  // With SIGCHLD ignored the child would be reaped unseen and its outcome
  // lost.
  ScopedSignalAction reapChild(SIGCHLD, SIG_DFL);

  // The command leads a process group of its own; with velm in the
  // terminal's foreground, the terminal is the command's while it runs.
  SpawnOptions options;
  options.own_process_group = true;
  int terminal = HoldsTerminalForeground(STDIN_FILENO) ? STDIN_FILENO : -1;
  pid_t child = 0;
  {
    SignalBlock block(kRelayedSignals);
    options.signal_mask = &block.Previous();
    options.foreground_terminal = terminal;
    int error = Spawn(call.argv, options, child);
    // A terminal velm lost meanwhile cannot be handed on: the command runs
    // without it.
    if (error != 0 && terminal >= 0) {
      terminal = -1;
      options.foreground_terminal = -1;
      error = Spawn(call.argv, options, child);
    }
    if (error != 0) {
      const auto kind =
          error == E2BIG ? CommandOutcome::Kind::kTooLong : CommandOutcome::Kind::kCouldNotStart;
      return {kind, error};
    }
    RelayToCommandGroup(child, -1);
    NoteTerminalHandedOn(terminal);
  }

  const bool ended = AwaitEnd(child, terminal);
  const int waitError = errno;
  int status = 0;
  {
    SignalBlock block(kRelayedSignals);
    // Back before velm writes anything more.
    if (terminal >= 0) TakeTerminalForeground(terminal);
    NoteTerminalHandedOn(-1);
    ForgetCommandGroup(child);
    if (ended) WaitForExit(child, status);
  }
  if (!ended) return {CommandOutcome::Kind::kCouldNotStart, waitError};
  return OutcomeFromWaitStatus(status);
}

}  // namespace velm
