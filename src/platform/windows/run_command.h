#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "platform/commands.h"

namespace velm {

// The command interpreter: %COMSPEC% when set and not empty (a complete file
// name, not searched on PATH), else cmd.exe in the system directory.
std::string InterpreterPath();

// "INTERPRETER" /C COMMAND, or the outcome that keeps the command from being
// started at all: longer than a command line can be, or holding a NUL byte
// (a command cut short there must not run in its place).
struct InterpreterCall {
  std::wstring application;
  std::wstring commandLine;
  std::optional<CommandOutcome> refused;
};
InterpreterCall CallInterpreter(const std::string& command);

// A process that Ctrl-C or Ctrl-Break ended exits with STATUS_CONTROL_C_EXIT:
// it was interrupted.
CommandOutcome OutcomeFromExitCode(DWORD code);

// Runs the command through the interpreter with velm's environment, console
// and standard handles, and waits for it. Meanwhile Ctrl-C is the command's:
// velm survives it.
CommandOutcome RunInterpreter(const std::string& command);

}  // namespace velm
