#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/commands.h"

namespace velm {

// The command interpreter: $COMSPEC when set and not empty (a complete file
// name, not searched on PATH), else /bin/sh.
std::string InterpreterPath();

// INTERPRETER -c COMMAND, or the outcome that keeps the command from being
// started at all: longer than the system passes as one argument, or holding
// a NUL byte (a command cut short there must not run in its place).
struct InterpreterCall {
  std::vector<std::string> argv;
  std::optional<CommandOutcome> refused;
};
InterpreterCall CallInterpreter(const std::string& command);

// The outcome of a command from its wait status. A command ended by SIGINT,
// or a shell reporting 130 (its child ended by SIGINT), was interrupted.
CommandOutcome OutcomeFromWaitStatus(int status);

// Runs INTERPRETER -c COMMAND with velm's environment and standard streams
// in a process group of its own, and waits for it. When velm has the
// terminal's foreground, the command has it while it runs, so the keyboard
// and Ctrl-C are the command's; a signal that reaches velm meanwhile is
// relayed to the command's group (RelayToCommandGroup).
CommandOutcome RunInterpreter(const std::string& command);

}  // namespace velm
