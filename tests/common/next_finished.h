#pragma once

// The platform tests' way to wait for a started command, on every system.

#include <optional>
#include <utility>

#include "platform/commands.h"

namespace velm::test_support {

// The next started command to finish, however long it takes: the test's
// own timeout bounds the wait.
inline FinishedCommand NextFinished(Commands& commands) {
  std::optional<FinishedCommand> finished;
  while (!finished) finished = commands.WaitForCommand(100);
  return std::move(*finished);
}

}  // namespace velm::test_support
