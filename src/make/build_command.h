#pragma once

#include <string>
#include <string_view>

#include "core/stop.h"
#include "platform/commands.h"
#include "platform/console.h"

namespace velm {

// What the run stops with when Ctrl-C ended a command.
inline constexpr std::string_view kInterruptedMessage = "CTRL-C pressed";

// The line shown where the output of a command that was never started
// would be ("Error:  Cannot run ..." or "Error:  Command too long"); empty
// for a command that ran.
std::string CommandStartFailure(Commands& commands, const CommandOutcome& outcome);

// The text the run is to stop with after a command with this outcome, or an
// empty text when it succeeded.
std::string StopMessage(const CommandOutcome& outcome, std::string_view failure_message);

// Runs a compile or link command with velm's own standard streams. A command
// that was never started is reported right where its own output would be.
// Gives the stop of a command that failed (failure_message, or Ctrl-C's).
MaybeStop RunBuildCommand(Console& console, Commands& commands, const std::string& command,
                          std::string_view failure_message);

}  // namespace velm
