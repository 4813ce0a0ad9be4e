/*
 * Gives each command an id and delivers those that could not be launched ahead of the running
 * ones, through the same WaitForNext.
 */
#include "platform/parts/started_commands.h"

#include <utility>

namespace velm {

CommandId StartedCommands::Start(const std::string& command, const CommandOutputs& outputs) {
  const CommandId id = next_id_++;
  if (std::optional<CommandOutcome> refused = Launch(id, command, outputs)) {
    refused_.push_back(FinishedCommand{id, std::move(*refused), {}});
  }
  return id;
}

std::optional<FinishedCommand> StartedCommands::WaitForNext(int timeout_ms) {
  // Returns without waiting, whatever timeout_ms is.
  if (!refused_.empty()) {
    FinishedCommand refused = std::move(refused_.front());
    refused_.pop_front();
    return refused;
  }
  return WaitForRunning(timeout_ms);
}

}  // namespace velm
