#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "platform/commands.h"

namespace velm {

// cmd.exe in the system directory.
std::wstring SystemInterpreter();

// The interpreter's complete file name: %COMSPEC% when set and not empty
// (not searched on PATH), else SystemInterpreter().
std::wstring InterpreterFile();

// "INTERPRETER" /C COMMAND, or the outcome that keeps the command from being
// started at all (RefusedCommand): longer than a command line can be, or
// holding a NUL byte.
struct InterpreterCall {
  std::wstring application;
  std::wstring command_line;
  std::optional<CommandOutcome> refused;
};
InterpreterCall CallInterpreter(const std::string& command);

// A process that Ctrl-C or Ctrl-Break ended exits with STATUS_CONTROL_C_EXIT:
// it was interrupted.
CommandOutcome OutcomeFromExitCode(DWORD code);

}  // namespace velm
