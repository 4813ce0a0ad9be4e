#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "fake/fake_files.h"
#include "platform/clock.h"
#include "platform/commands.h"

namespace velm {

// What a command found when it started.
struct CommandRun {
  std::string command;
  // The files it was handed as the ones it writes.
  CommandOutputs outputs;
  // Every file as it stood, so a test sees the response file the linker got.
  std::map<std::string, FakeFile> files;
  // Whether the output file was still open.
  bool output_open = false;
  // Started beside others (StartCommand) rather than run and waited for.
  bool started = false;
  // How many started commands were running when this one started, itself
  // included.
  int running_at_start = 0;
};

// How a started command behaves: what it writes, how it ends, and how many
// waits come up empty before it finishes.
struct ScriptedCommand {
  std::string output;
  CommandOutcome outcome;
  int empty_waits = 0;
  // Has ended by the next look, one without waiting too, as a compile that
  // fails at once. One that could not be started or is too long always has.
  bool ends_at_once = false;
};

// The commands of the unit tests, scripted: the outcome of each command run,
// and for each started one its output, its outcome and when it finishes.
class FakeCommands final : public Commands {
 public:
  // The files each command finds, for the record of its run; none without.
  // Like the real platforms, a command that does not succeed deletes a
  // partial one of the files it writes (CommandOutputs) from them.
  explicit FakeCommands(FakeFiles* files = nullptr) : files_(files) {}

  std::vector<std::string> Commands() const;

  CommandOutcome RunCommand(const std::string& command, const CommandOutputs& outputs) override;
  CommandId StartCommand(const std::string& command, const CommandOutputs& outputs) override;
  std::optional<FinishedCommand> WaitForCommand(int timeout_ms) override;
  void InterruptCommands() override { ++interrupts_passed; }
  bool InterruptReceived() override { return interrupt_received; }
  int ProcessorCount() override { return processors; }
  std::string InterpreterName() override { return interpreter_name; }

  // Every command run or started, in order.
  std::vector<CommandRun> runs;
  // The outcome of each command RunCommand runs, in turn; exited with 0
  // once empty.
  std::deque<CommandOutcome> outcomes;
  // How each started command behaves, in the order they are started;
  // exited with 0 and no output once empty.
  std::deque<ScriptedCommand> started_scripts;
  // The order in which started commands finish, as indices into the order
  // they were started (from 0). WaitForCommand delivers the first of them
  // that is running; running commands the list does not name finish after
  // those, in the order they started. Commands that end at once come before
  // all of them, in the order they started, and are the only ones a wait of
  // 0 ms finds.
  std::vector<int> finish_order;
  // Every WaitForCommand's time limit, in order.
  std::vector<int> wait_timeouts;
  int interrupts_passed = 0;
  bool interrupt_received = false;
  int processors = 4;
  // Runs when a command is run or started, after it is recorded: its effect
  // on files or output, as a compiler's.
  std::function<void(const std::string& command)> on_command;
  // Runs when WaitForCommand delivers a started command, given its index
  // in the order they were started: the moment it is seen to end.
  std::function<void(int start_index)> on_finish;
  // Every file deleted as a partial output, in order.
  std::vector<std::string> partial_deletions;
  std::string interpreter_name = "/bin/sh";

 private:
  // How the first of a command's outputs stood when it started: whether it
  // was there, and its stamp, time and size.
  struct NotedOutputs {
    CommandOutputs names;
    std::optional<std::tuple<FileStamp, ModificationTime, std::size_t>> first;
  };
  struct StartedCommand {
    int start_index;
    ScriptedCommand script;
    NotedOutputs outputs;
  };

  CommandRun Record(const std::string& command, const CommandOutputs& outputs) const;
  NotedOutputs Note(const CommandOutputs& outputs) const;
  void RemoveIfChanged(const NotedOutputs& noted, const CommandOutcome& outcome);
  FinishedCommand Deliver(std::vector<StartedCommand>::iterator command);

  FakeFiles* files_;
  std::vector<StartedCommand> running_;
  int started_count_ = 0;
};

// A clock the test sets: TickCount takes the next value of tick_sequence
// while there is one and returns ticks, so the last value stays.
// Microseconds gives microseconds as the test last set it.
class FakeClock final : public Clock {
 public:
  Ticks TickCount() override;
  std::int64_t Microseconds() override { return microseconds; }

  Ticks ticks = 0;
  std::deque<Ticks> tick_sequence;
  std::int64_t microseconds = 0;
};

}  // namespace velm
