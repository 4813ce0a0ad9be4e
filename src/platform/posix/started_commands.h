#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace velm {

// The commands started to run beside each other, each through the
// interpreter in a process group of its own, with standard output and
// standard error captured through one pipe and standard input /dev/null.
// A command counts as finished once its pipe is closed (it and everything
// it started that kept the pipe have ended) and its process has ended.
// Signals that reach velm meanwhile are relayed to their groups
// (RelayToCommandGroup).
class StartedCommands {
 public:
  StartedCommands() = default;
  ~StartedCommands();
  StartedCommands(const StartedCommands&) = delete;
  StartedCommands& operator=(const StartedCommands&) = delete;

  CommandId Start(const std::string& command);
  std::optional<FinishedCommand> WaitForNext(int timeout_ms);
  // Sends SIGINT to the process group of every command still running.
  void InterruptAll();
  // Whether SIGINT reached velm while a command ran.
  bool InterruptReceived() const;

 private:
  struct Running {
    CommandId id;
    pid_t pid;
    int fd;  // the read end of its pipe; -1 once closed
    std::string output;
  };

  std::optional<FinishedCommand> TakeRefused();
  // Reads what the pipe holds; at its end the pipe is closed.
  void ReadOutput(Running& command);
  FinishedCommand Reap(std::size_t index);

  CommandId nextId_ = 1;
  std::vector<Running> running_;
  // Commands that were never started, delivered first.
  std::vector<FinishedCommand> refused_;
};

}  // namespace velm
