#pragma once

#include <string>

#include "platform/commands.h"
#include "platform/parts/running_commands_file.h"

namespace velm {

// The command interpreter commands run through, as messages name it: the
// value of COMSPEC when set and not empty (a complete file name, not
// searched on PATH), else /bin/sh on POSIX and cmd.exe in the system
// directory on Windows.
std::string InterpreterPath();

// Runs the command through the interpreter with velm's environment and
// standard streams, and waits for it. Meanwhile the keyboard and Ctrl-C are
// the command's (POSIX: it has the terminal's foreground when velm had it,
// and a signal that reaches velm is passed to the command's group); velm
// survives Ctrl-C. A partial one of the outputs is deleted when the command
// does not succeed (CommandOutputs). The interpreter's process is in the
// file of running commands while it runs.
CommandOutcome RunInterpreter(const std::string& command, const CommandOutputs& outputs,
                              RunningCommandsFile& running);

// How many commands the machine can run at once: its online processors.
int OnlineProcessorCount();
// The processors velm may run on (under taskset, or in a container, fewer
// than those online), which its own threads share. Read once a run.
int UsableProcessorCount();

}  // namespace velm
