#include "platform/parts/interpreter.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/parts/keyboard_modes.h"
#include "platform/parts/written_files.h"
#include "platform/posix/command_wait.h"
#include "platform/posix/scoped_signal_action.h"
#include "platform/posix/shell_call.h"
#include "platform/posix/signal_block.h"
#include "platform/posix/signal_relay.h"
#include "platform/posix/spawn.h"
#include "platform/posix/terminal_foreground.h"

namespace velm {

std::string InterpreterPath() {
  const char* comspec = std::getenv("COMSPEC");
  return comspec != nullptr && *comspec != '\0' ? comspec : "/bin/sh";
}

CommandOutcome RunInterpreter(const std::string& command, const CommandOutputs& outputs,
                              RunningCommandsFile& running) {
  const ShellCall call = CallShell(command);
  if (call.refused) return *call.refused;
  // As they stand before the command can touch them.
  const WrittenFiles written(outputs);

  // With SIGCHLD ignored the child would be reaped unseen and its outcome
  // lost.
  ScopedSignalAction reap_child(SIGCHLD, SIG_DFL);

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
    // The command gets the terminal as the user left it.
    RestoreUserModes();
    int error = Spawn(call.argv, options, child);
    // A terminal velm lost meanwhile cannot be handed on: the command runs
    // without it.
    if (error != 0 && terminal >= 0) {
      terminal = -1;
      options.foreground_terminal = -1;
      error = Spawn(call.argv, options, child);
    }
    if (error != 0) {
      ResumeRunModes();
      const auto kind =
          error == E2BIG ? CommandOutcome::Kind::kTooLong : CommandOutcome::Kind::kCouldNotStart;
      return {kind, error};
    }
    RelayToCommandGroup(child, -1, &written);
    NoteTerminalHandedOn(terminal);
  }
  const int slot = running.Add(static_cast<std::uint64_t>(child));

  const bool ended = AwaitEnd(child, terminal);
  const int wait_error = errno;
  int status = 0;
  {
    SignalBlock block(kRelayedSignals);
    // Back before velm writes anything more.
    if (terminal >= 0) TakeTerminalForeground(terminal);
    ResumeRunModes();
    NoteTerminalHandedOn(-1);
    ForgetCommandGroup(child);
    if (ended) WaitForExit(child, status);
  }
  running.Remove(slot);
  if (!ended) return {CommandOutcome::Kind::kCouldNotStart, wait_error};
  if (terminal >= 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) NoteInterruptTyped();
  CommandOutcome outcome = OutcomeFromWaitStatus(status);
  if (!outcome.Succeeded()) written.RemoveIfChanged();
  return outcome;
}

int OnlineProcessorCount() {
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

// Read once a run: the count is asked for wherever work is shared out.
int UsableProcessorCount() {
  static const int kCount = [] {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
      return CPU_COUNT(&allowed);
    }
    // More processors than the set holds: those online.
    return OnlineProcessorCount();
  }();
  return kCount;
}

}  // namespace velm
