#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/commands.h"

namespace velm {

// INTERPRETER -c COMMAND, or the outcome that keeps the command from being
// started at all (RefusedCommand): longer than the system passes as one
// argument, or holding a NUL byte.
struct ShellCall {
  std::vector<std::string> argv;
  std::optional<CommandOutcome> refused;
};
ShellCall CallShell(const std::string& command);

// The longest argument, in bytes without its NUL, that the system passes to
// a program.
std::size_t LongestArgument();

// The outcome of a command from its wait status. A command ended by SIGINT,
// or a shell reporting 130 (its child ended by SIGINT), was interrupted.
CommandOutcome OutcomeFromWaitStatus(int status);

}  // namespace velm
