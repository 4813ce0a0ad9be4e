/*
 * Screens a command before it starts, length first, so one that is both too long and holds a NUL
 * is kTooLong.
 */
#include "platform/parts/command_refusal.h"

namespace velm {

std::optional<CommandOutcome> RefusedCommand(std::string_view command, std::size_t length,
                                             std::size_t longest, RefusalCodes codes) {
  // A length equal to longest passes.
  if (length > longest) return CommandOutcome{CommandOutcome::Kind::kTooLong, codes.too_long};
  if (command.find('\0') != std::string_view::npos) {
    return CommandOutcome{CommandOutcome::Kind::kCouldNotStart, codes.holds_nul};
  }
  return std::nullopt;
}

}  // namespace velm
