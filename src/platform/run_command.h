#pragma once

#include <string>

#include "platform/platform.h"

namespace velm {

// The command interpreter: $COMSPEC when set and not empty (a complete file
// name, not searched on PATH), else /bin/sh.
std::string InterpreterPath();

// Runs INTERPRETER -c COMMAND with velm's environment and standard streams
// and waits for it. While it waits velm ignores SIGINT and SIGQUIT, which
// go to the command, as with system().
CommandOutcome RunInterpreter(const std::string& command);

}  // namespace velm
