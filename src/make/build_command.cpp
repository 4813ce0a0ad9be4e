#include "make/build_command.h"

#include "console/print.h"

namespace velm {

std::string CommandStartFailure(Commands& commands, const CommandOutcome& outcome) {
  switch (outcome.kind) {
    case CommandOutcome::Kind::kCouldNotStart:
    case CommandOutcome::Kind::kNoResources:
      return "Error:  Cannot run " + commands.InterpreterName();
    case CommandOutcome::Kind::kTooLong:
      return "Error:  Command too long";
    case CommandOutcome::Kind::kExited:
    case CommandOutcome::Kind::kInterrupted:
    case CommandOutcome::Kind::kSignaled:
      break;
  }
  return std::string();
}

std::string StopMessage(const CommandOutcome& outcome, std::string_view failure_message) {
  if (outcome.Succeeded()) return std::string();
  if (outcome.kind == CommandOutcome::Kind::kInterrupted) return std::string(kInterruptedMessage);
  return std::string(failure_message);
}

MaybeStop RunBuildCommand(Console& console, Commands& commands, const std::string& command,
                          std::string_view failure_message) {
  const CommandOutcome outcome = commands.RunCommand(command);
  const std::string start_failure = CommandStartFailure(commands, outcome);
  if (!start_failure.empty()) PrintLine(console, start_failure);
  if (outcome.Succeeded()) return std::nullopt;
  return Stop::Fatal(StopMessage(outcome, failure_message));
}

}  // namespace velm
