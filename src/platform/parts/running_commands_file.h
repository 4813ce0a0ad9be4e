#pragma once

#include <cstdint>
#include <memory>

namespace velm {

// This run's file of running commands (kRunningCommandsFile), made at the
// first command's start and removed once the run ends.
class RunningCommandsFile {
 public:
  RunningCommandsFile();
  ~RunningCommandsFile();
  RunningCommandsFile(const RunningCommandsFile&) = delete;
  RunningCommandsFile& operator=(const RunningCommandsFile&) = delete;

  // Notes the interpreter process of a command that has just started; the
  // slot it takes. A file that cannot be written keeps no command from
  // running.
  int Add(std::uint64_t process);
  // The command's process has ended.
  void Remove(int slot);
  // No command runs any more, and none will: the file goes.
  void Close();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Whether a command that an earlier run left running in the current folder
// still runs (its interpreter process has not ended); once none does, the
// file goes. A process that a command left behind (a compiler server) is no
// command and holds nothing up. Ask with the folder's lock held.
bool CommandsOfAnEndedRunGoOn();

}  // namespace velm
