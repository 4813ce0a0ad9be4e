/*
 * Runs one command and turns its outcome into the text the run stops with: empty on exit code 0,
 * the CTRL-C text on an interrupt, otherwise the caller's failure message.
 */
#include "build/build_command.h"

#include <csignal>

#include "console/console.h"

namespace velm {

namespace {

// How a shell reports a child that SIGINT ended.
constexpr int kShellInterruptedStatus = 128 + SIGINT;

}  // namespace

std::string RunBuildCommand(MakeState& state, const std::string& command,
                            std::string_view failure_message) {
  const CommandOutcome outcome = state.platform.RunCommand(command);
  switch (outcome.kind) {
    case CommandOutcome::Kind::kExited:
      if (outcome.code == 0) return std::string();
      // The interpreter can outlive a child that SIGINT ended and exit normally with 128 + 2 =
      // 130.
      if (outcome.code == kShellInterruptedStatus) return "CTRL-C pressed";
      break;
    case CommandOutcome::Kind::kSignaled:
      if (outcome.code == SIGINT) return "CTRL-C pressed";
      break;
    case CommandOutcome::Kind::kCouldNotStart:
      PrintLine(state, "Error:  Cannot run " + state.platform.InterpreterName());
      break;
  }
  return std::string(failure_message);
}

}  // namespace velm
