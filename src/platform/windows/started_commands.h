#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/commands.h"

namespace velm {

// The commands started to run beside each other, each through the
// interpreter in a console process group of its own, with standard output
// and standard error captured through one pipe and standard input NUL. A
// thread per command collects its output; the command has finished once its
// process (the interpreter) has ended, and its output is what the pipe holds
// then, whatever a process it left behind writes later.
class StartedCommands {
 public:
  StartedCommands() = default;
  ~StartedCommands();
  StartedCommands(const StartedCommands&) = delete;
  StartedCommands& operator=(const StartedCommands&) = delete;

  CommandId Start(const std::string& command);
  std::optional<FinishedCommand> WaitForNext(int timeout_ms);
  // Sends Ctrl-Break to the process group of every command still running:
  // Ctrl-C cannot be aimed at a group.
  void InterruptAll();
  // Whether Ctrl-C reached velm since the first command was started.
  bool InterruptReceived() const;

 private:
  struct Running {
    CommandId id;
    HANDLE process;
    DWORD group;
    std::thread reader;
  };

  void Collect(CommandId id, HANDLE process, HANDLE pipe);

  CommandId nextId_ = 1;
  std::vector<std::unique_ptr<Running>> running_;
  // Commands that were never started, delivered first.
  std::deque<FinishedCommand> refused_;
  std::mutex lock_;
  std::condition_variable finishedChanged_;
  std::deque<FinishedCommand> finished_;  // under lock_
};

// For the console event handler: once a command was started, Ctrl-C goes
// on to the groups of those running and velm survives it (true); before
// that, false.
bool PassInterruptToStartedCommands();

}  // namespace velm
