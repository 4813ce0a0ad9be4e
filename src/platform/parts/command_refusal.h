#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/commands.h"

namespace velm {

// The outcome of a command that is not started at all, the same on every
// system: one longer than the system passes to a program (`length` as the
// system counts it, beyond `longest`) is kTooLong, and one holding a NUL
// byte is kCouldNotStart, since cut short there another command would run
// in its place. The codes are the system's own error numbers for either.
// Nothing when the command may be started.
struct RefusalCodes {
  int too_long;
  int holds_nul;
};
std::optional<CommandOutcome> RefusedCommand(std::string_view command, std::size_t length,
                                             std::size_t longest, RefusalCodes codes);

}  // namespace velm
