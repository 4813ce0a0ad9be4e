#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/commands.h"

namespace velm {

// The commands started to run beside each other, each through the
// interpreter in a process group of its own, with standard output and
// standard error captured through one pipe and standard input /dev/null.
// A command has finished once its process (the interpreter) has ended: its
// output is what the pipe holds then, whatever a process it left behind
// writes later. Signals that reach velm meanwhile are relayed to their
// groups (RelayToCommandGroup).
class StartedCommands {
 public:
  StartedCommands() = default;
  ~StartedCommands();
  StartedCommands(const StartedCommands&) = delete;
  StartedCommands& operator=(const StartedCommands&) = delete;

  CommandId Start(const std::string& command);
  std::optional<FinishedCommand> WaitForNext(int timeout_ms);
  // Sends SIGINT to the process group of every command still running, and
  // SIGCONT, so that a stopped one sees it.
  void InterruptAll();
  // Whether SIGINT reached velm while a command ran.
  bool InterruptReceived() const;

 private:
  struct Running {
    CommandId id;
    pid_t pid;
    int fd;            // the read end of its pipe, not blocking; open until reaped
    int exitFd;        // OpenExitWatch's, or -1
    bool outputEnded;  // every writer has closed the pipe
    std::string output;
  };

  std::optional<FinishedCommand> TakeRefused();
  // Reads once from the pipe.
  void ReadOutput(Running& command);
  // Takes what the pipe holds, without waiting for more.
  void TakeHeldOutput(Running& command);
  FinishedCommand Reap(std::size_t index);

  CommandId nextId_ = 1;
  std::vector<Running> running_;
  // Commands that were never started, delivered first.
  std::vector<FinishedCommand> refused_;
};

}  // namespace velm
