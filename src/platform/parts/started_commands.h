#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/commands.h"
#include "platform/parts/running_commands_file.h"

namespace velm {

// The commands started to run beside each other, each through the
// interpreter in a process group of its own, with standard output and
// standard error captured through one pipe and standard input empty. A
// command has finished once its process (the interpreter) has ended: its
// output is what the pipe holds then, whatever a process it left behind
// writes later. Ctrl-C that reaches velm meanwhile is passed to their
// groups. A partial one of a command's outputs is deleted when it does not
// succeed (CommandOutputs), before it is delivered.
class StartedCommands {
 public:
  // Each command's interpreter process is in `running` while it runs.
  explicit StartedCommands(RunningCommandsFile& running);
  ~StartedCommands();
  StartedCommands(const StartedCommands&) = delete;
  StartedCommands& operator=(const StartedCommands&) = delete;

  CommandId Start(const std::string& command, const CommandOutputs& outputs);
  std::optional<FinishedCommand> WaitForNext(int timeout_ms);
  // Passes Ctrl-C to the process group of every command still running
  // (POSIX: SIGINT, and SIGCONT so that a stopped one sees it; Windows:
  // Ctrl-Break, as Ctrl-C cannot be aimed at a group).
  void InterruptAll();
  // Ends every command still running and waits for it, and for what it
  // started (POSIX: SIGTERM to its group; Windows: Ctrl-Break to its group,
  // then the process ended should it not end by that); their partial
  // outputs go.
  void EndAll();
  // Whether Ctrl-C reached velm while a command ran (started, or run with
  // velm's own streams).
  bool InterruptReceived() const;

 private:
  // The system's own: the processes running and how their output comes.
  struct Running;

  // Starts the command; the outcome when it could not be started.
  std::optional<CommandOutcome> Launch(CommandId id, const std::string& command,
                                       const CommandOutputs& outputs);
  std::optional<FinishedCommand> WaitForRunning(int timeout_ms);

  RunningCommandsFile& running_file_;
  CommandId next_id_ = 1;
  // Commands that were never started, delivered first.
  std::deque<FinishedCommand> refused_;
  std::unique_ptr<Running> running_;
};

}  // namespace velm
