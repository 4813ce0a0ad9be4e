#pragma once

#include <string>
#include <string_view>

#include "core/stop.h"
#include "make/run_trace.h"
#include "platform/commands.h"
#include "platform/console.h"

namespace velm {

// What the run stops with when Ctrl-C ended a command.
inline constexpr std::string_view kInterruptedMessage = "CTRL-C pressed";

// The line shown where the output of a command that was never started
// would be ("Error:  Cannot run ..." or "Error:  Command too long"); empty
// for a command that ran.
std::string CommandStartFailure(Commands& commands, const CommandOutcome& outcome);

// The line a compile's block ends with after its output: the start failure,
// or for a compile the terminal stopped, that it wants the terminal; empty
// for a compile that ran.
std::string CompileEndLine(Commands& commands, const CommandOutcome& outcome,
                           const std::string& source_file);

// The text the run is to stop with after a command with this outcome, or an
// empty text when it succeeded.
std::string StopMessage(const CommandOutcome& outcome, std::string_view failure_message);

// Runs a compile or link command with velm's own standard streams, and
// traces it under the name (the source, or the executable linked); outputs
// are the files it writes (CommandOutputs). A command that was never
// started is reported right where its own output would be.
CommandOutcome RunBuildCommand(Console& console, Commands& commands, RunTrace& trace,
                               const std::string& command, const CommandOutputs& outputs,
                               const std::string& name, TraceCategory category);

}  // namespace velm
