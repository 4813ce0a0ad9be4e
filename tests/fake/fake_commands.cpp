/*
 * Stands in for running commands in tests: it records what was asked, hands out scripted outcomes
 * and imitates the deletion of outputs by failed commands. RunCommand finishes at once, while
 * StartCommand puts a command in a running list from which WaitForCommand later picks one to
 * deliver. Both note the state of the outputs before on_command, where a test can change files.
 * FakeClock serves scripted tick values in the same manner.
 */
#include "fake/fake_commands.h"

#include <algorithm>
#include <utility>

namespace velm {

std::vector<std::string> FakeCommands::Commands() const {
  std::vector<std::string> commands;
  for (const CommandRun& run : runs) commands.push_back(run.command);
  return commands;
}

// Copies the files as they are before the command takes effect, if a file system was given.
CommandRun FakeCommands::Record(const std::string& command, const CommandOutputs& outputs) const {
  CommandRun run{command, outputs, {}, false};
  if (files_ != nullptr) {
    run.files = files_->files;
    run.output_open = files_->OutputOpen();
  }
  return run;
}

// Looks at the first output alone; no value means that it does not exist or that there is nothing
// to look at.
FakeCommands::NotedOutputs FakeCommands::Note(const CommandOutputs& outputs) const {
  NotedOutputs noted{outputs, std::nullopt};
  if (files_ == nullptr || outputs.empty()) return noted;
  if (const auto it = files_->files.find(outputs.front()); it != files_->files.end()) {
    noted.first = {it->second.stamp, it->second.fine_time, it->second.contents.size()};
  }
  return noted;
}

void FakeCommands::RemoveIfChanged(const NotedOutputs& noted, const CommandOutcome& outcome) {
  if (outcome.Succeeded() || files_ == nullptr || noted.names.empty()) return;
  const NotedOutputs now = Note(noted.names);
  // A failed command that left its first output untouched deletes nothing; otherwise all its
  // outputs go, and those that existed are listed.
  if (now.first == noted.first) return;
  for (const std::string& name : noted.names) {
    if (files_->files.erase(name) != 0) partial_deletions.push_back(name);
  }
}

CommandOutcome FakeCommands::RunCommand(const std::string& command, const CommandOutputs& outputs) {
  const NotedOutputs noted = Note(outputs);
  runs.push_back(Record(command, outputs));
  if (on_command) on_command(command);
  // With no scripted outcome left, the default one counts.
  CommandOutcome outcome;
  if (!outcomes.empty()) {
    outcome = outcomes.front();
    outcomes.pop_front();
  }
  RemoveIfChanged(noted, outcome);
  return outcome;
}

CommandId FakeCommands::StartCommand(const std::string& command, const CommandOutputs& outputs) {
  ScriptedCommand script;
  if (!started_scripts.empty()) {
    script = std::move(started_scripts.front());
    started_scripts.pop_front();
  }
  running_.push_back(StartedCommand{started_count_++, std::move(script), Note(outputs)});
  CommandRun run = Record(command, outputs);
  run.started = true;
  // Includes this command itself, which is already in the list: the first one started records 1.
  run.running_at_start = static_cast<int>(running_.size());
  runs.push_back(std::move(run));
  if (on_command) on_command(command);
  return running_.back().start_index + 1;
}

std::optional<FinishedCommand> FakeCommands::WaitForCommand(int timeout_ms) {
  wait_timeouts.push_back(timeout_ms);
  if (running_.empty()) return std::nullopt;
  // Commands that end at once or could not start come before finish_order and are delivered even
  // with a timeout of 0.
  auto next = std::find_if(running_.begin(), running_.end(), [](const StartedCommand& c) {
    const CommandOutcome::Kind kind = c.script.outcome.kind;
    return c.script.ends_at_once || kind == CommandOutcome::Kind::kCouldNotStart ||
           kind == CommandOutcome::Kind::kTooLong;
  });
  if (next != running_.end()) return Deliver(next);
  if (timeout_ms == 0) return std::nullopt;
  // The oldest command is the fallback. With finish_order {2, 0} and commands 0 and 1 running, 2
  // is skipped and 0 is taken.
  next = running_.begin();
  for (const int index : finish_order) {
    const auto named =
        std::find_if(running_.begin(), running_.end(),
                     [index](const StartedCommand& c) { return c.start_index == index; });
    if (named != running_.end()) {
      next = named;
      break;
    }
  }
  // Each scripted empty wait uses up one call before the command is delivered.
  if (next->script.empty_waits > 0) {
    --next->script.empty_waits;
    return std::nullopt;
  }
  return Deliver(next);
}

FinishedCommand FakeCommands::Deliver(std::vector<StartedCommand>::iterator command) {
  RemoveIfChanged(command->outputs, command->script.outcome);
  FinishedCommand finished{command->start_index + 1, command->script.outcome,
                           std::move(command->script.output)};
  // Copied because erase makes the iterator invalid; on_finish then runs with the command already
  // off the list.
  const int start_index = command->start_index;
  running_.erase(command);
  if (on_finish) on_finish(start_index);
  return finished;
}

// Once the sequence is used up, the last value stays.
Ticks FakeClock::TickCount() {
  if (!tick_sequence.empty()) {
    ticks = tick_sequence.front();
    tick_sequence.pop_front();
  }
  return ticks;
}

}  // namespace velm
