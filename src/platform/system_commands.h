#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/commands.h"
#include "platform/parts/running_commands_file.h"
#include "platform/parts/started_commands.h"

namespace velm {

// What the other parts of a run must do around its commands.
struct CommandHooks {
  // Before a command runs and before velm waits for started ones: what
  // velm wrote must show first.
  std::function<void()> before_wait;
  // When a command starts, and after one has ended: it may have created,
  // renamed or removed files.
  std::function<void()> files_changed;
};

// The commands of a real run, through the system's command interpreter:
// the parts each system implements (the interpreter that runs a command with
// velm's own streams, the started commands, the file that names the running
// ones) put together, with what the other parts must do around them. It has
// no code of a system's own.
class SystemCommands final : public Commands {
 public:
  explicit SystemCommands(CommandHooks hooks = {});

  CommandOutcome RunCommand(const std::string& command, const CommandOutputs& outputs) override;
  CommandId StartCommand(const std::string& command, const CommandOutputs& outputs) override;
  std::optional<FinishedCommand> WaitForCommand(int timeout_ms) override;
  void InterruptCommands() override;
  bool InterruptReceived() override;
  int ProcessorCount() override;
  std::string InterpreterName() override;

  // Ends every started command still running and waits for it: no command
  // outlives a run that ends unexpectedly.
  void EndAll();
  // The run ends, and no command runs: the file that names the running
  // ones goes.
  void Finish();

 private:
  void BeforeWait() const;
  void FilesChanged() const;

  CommandHooks hooks_;
  // Before the started commands, which note theirs in it.
  RunningCommandsFile running_;
  StartedCommands started_;
};

}  // namespace velm
