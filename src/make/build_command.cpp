/*
 * Runs a build command and turns command outcomes into the lines shown and the text a run stops
 * with. An empty string means there is nothing to show or no reason to stop, and callers test for
 * that instead of the outcome's kind.
 */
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
    case CommandOutcome::Kind::kWantsTerminal:
      break;
  }
  // Reached by the kinds that need no start-failure line. The switch has no default, so a compiler
  // that checks switches can point out a new kind left unhandled.
  return std::string();
}

std::string CompileEndLine(Commands& commands, const CommandOutcome& outcome,
                           const std::string& source_file) {
  if (outcome.kind == CommandOutcome::Kind::kWantsTerminal) {
    return "Error:  " + source_file + " wants the terminal: run it without /J";
  }
  return CommandStartFailure(commands, outcome);
}

std::string StopMessage(const CommandOutcome& outcome, std::string_view failure_message) {
  if (outcome.Succeeded()) return std::string();
  // FailureStatus compares the stop's message with this text to choose the interrupted exit
  // status, so it must be passed on unaltered.
  if (outcome.kind == CommandOutcome::Kind::kInterrupted) return std::string(kInterruptedMessage);
  return std::string(failure_message);
}

CommandOutcome RunBuildCommand(Console& console, Commands& commands, RunTrace& trace,
                               const std::string& command, const CommandOutputs& outputs,
                               const std::string& name, TraceCategory category) {
  const TraceStart traced = trace.Begin();
  CommandOutcome outcome = commands.RunCommand(command, outputs);
  // Closed before the failure line is printed, so the traced span leaves the printing out.
  trace.End(traced, name, category, command, outcome);
  const std::string start_failure = CommandStartFailure(commands, outcome);
  if (!start_failure.empty()) PrintLine(console, start_failure);
  return outcome;
}

}  // namespace velm
