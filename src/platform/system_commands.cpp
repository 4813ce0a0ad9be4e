/*
 * Passes a run's commands to the interpreter or to the started commands and calls the hooks around
 * them. RunCommand and WaitForCommand call before_wait before they block, and files_changed once a
 * command has ended. Both ways of running a command share running_, which Finish closes.
 */
#include "platform/system_commands.h"

#include <utility>

#include "platform/parts/interpreter.h"

namespace velm {

SystemCommands::SystemCommands(CommandHooks hooks) : hooks_(std::move(hooks)), started_(running_) {}

CommandOutcome SystemCommands::RunCommand(const std::string& command,
                                          const CommandOutputs& outputs) {
  BeforeWait();
  CommandOutcome outcome = RunInterpreter(command, outputs, running_);
  FilesChanged();
  return outcome;
}

// The hook comes before the start, and WaitForCommand calls it again once the command has ended.
CommandId SystemCommands::StartCommand(const std::string& command, const CommandOutputs& outputs) {
  FilesChanged();
  return started_.Start(command, outputs);
}

std::optional<FinishedCommand> SystemCommands::WaitForCommand(int timeout_ms) {
  BeforeWait();
  std::optional<FinishedCommand> finished = started_.WaitForNext(timeout_ms);
  // A wait that yields no finished command leaves the hook uncalled.
  if (finished) FilesChanged();
  return finished;
}

void SystemCommands::InterruptCommands() { started_.InterruptAll(); }

bool SystemCommands::InterruptReceived() { return started_.InterruptReceived(); }

void SystemCommands::EndAll() { started_.EndAll(); }

void SystemCommands::Finish() { running_.Close(); }

int SystemCommands::ProcessorCount() { return OnlineProcessorCount(); }

std::string SystemCommands::InterpreterName() { return InterpreterPath(); }

// An unset hook is skipped, since calling an empty std::function throws.
void SystemCommands::BeforeWait() const {
  if (hooks_.before_wait) hooks_.before_wait();
}

void SystemCommands::FilesChanged() const {
  if (hooks_.files_changed) hooks_.files_changed();
}

}  // namespace velm
