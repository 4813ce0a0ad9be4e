/*
 * Stands in for a console, a clock, a file system and a command runner, all held in memory. Plain
 * output is collected in strings and also drawn on the screen, while positioned writes reach only
 * the screen. Commands never execute: RunCommand answers from one queue, whereas StartCommand
 * takes a script from another and parks it in running_ until WaitForCommand picks it and Deliver
 * removes it. Effects of a command on files come from on_command, which both paths call after
 * recording the run. Exit leaves by throwing, so code after it is not reached.
 */
#include "fake/fake_platform.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace velm {

FileStamp FakePlatform::MakeStamp(int year, int month, int day, int hour, int minute,
                                  int second) {
  const auto field = [](int value, unsigned mask, int shift) {
    return (static_cast<std::uint32_t>(value) & mask) << shift;
  };
  const std::uint32_t packed = field(year - 1980, 0x7F, 25) | field(month, 0x0F, 21) |
                               field(day, 0x1F, 16) | field(hour, 0x1F, 11) |
                               field(minute, 0x3F, 5) | field(second / 2, 0x1F, 0);
  return static_cast<FileStamp>(packed);
}

void FakePlatform::AddFile(const std::string& name, std::string contents, FileStamp stamp) {
  FakeFile file;
  file.contents = std::move(contents);
  file.stamp = stamp;
  files[name] = std::move(file);
}

void FakePlatform::AddDirectory(const std::string& name, FileStamp stamp) {
  FakeFile directory;
  directory.stamp = stamp;
  directory.is_directory = true;
  directory.attribute = kAttrDirectory;
  files[name] = std::move(directory);
}

std::vector<std::string> FakePlatform::Commands() const {
  std::vector<std::string> commands;
  for (const CommandRun& run : runs) commands.push_back(run.command);
  return commands;
}

Ticks FakePlatform::TickCount() {
  // A sequence of 5 and 9 makes the calls return 5, 9, 9 and so on. The value taken is stored in
  // ticks, replacing whatever a test had set there.
  if (!tick_sequence.empty()) {
    ticks = tick_sequence.front();
    tick_sequence.pop_front();
  }
  return ticks;
}

// The screen is written in plain mode too; plain_mode holds back only the positioned operations
// and the clear.
void FakePlatform::WritePlain(std::string_view bytes) {
  plain_output += bytes;
  console_output += bytes;
  screen.WritePlain(bytes);
}

void FakePlatform::ClearScreen() {
  if (!plain_mode) screen.Clear();
}

void FakePlatform::ScreenWrite(int row, int column, int attribute, std::string_view text) {
  if (!plain_mode) screen.Store(row, column, attribute, text);
}

void FakePlatform::SetCursor(int row, int column) {
  if (!plain_mode) screen.SetCursor(row, column);
}

void FakePlatform::WriteAtCursor(std::string_view text, int attribute) {
  // WritePlain appends to console_output itself, so returning here keeps the text from being
  // recorded twice. On the screen path plain_output stays unchanged.
  if (plain_mode) {
    WritePlain(text);
    return;
  }
  console_output += text;
  screen.WriteAtCursor(text, attribute);
}

int FakePlatform::KeyPoll() {
  // 0 means that no key is waiting, so a 0 queued in keys looks the same to the caller but uses up
  // an entry.
  if (keys.empty()) return 0;
  const int key = keys.front();
  keys.pop_front();
  return key;
}

FoundEntry FakePlatform::FindEntry(const std::string& name, int /*attributeMask*/) {
  // Every kind of entry counts, whatever the mask, as on POSIX.
  lookups.push_back(name);
  FoundEntry entry;
  const auto it = files.find(name);
  if (it == files.end()) return entry;
  const FakeFile& file = it->second;
  // Going through unsigned makes the shift fill with zeros for the negative stamps of late years.
  // The stamp 0x00210000, midnight on 1 January 1980, splits into date 0x0021 and time 0.
  const auto stamp = static_cast<std::uint32_t>(file.stamp);
  entry.found = true;
  entry.attribute = static_cast<std::uint8_t>(file.attribute);
  entry.time = static_cast<std::uint16_t>(stamp & 0xFFFF);
  entry.date = static_cast<std::uint16_t>(stamp >> 16);
  entry.fine_time = file.fine_time;
  if (!file.is_directory) {
    // Contents too large for 32 bits report the largest value instead of a wrapped, small one.
    entry.size = static_cast<std::uint32_t>(
        std::min<std::size_t>(file.contents.size(), std::numeric_limits<std::uint32_t>::max()));
  }
  return entry;
}

bool FakePlatform::OpenInputFile(const std::string& name) {
  // The previous input is dropped before the checks, so after a failed open ReadInput returns -1
  // rather than going on with the old file.
  input_name_.reset();
  input_position_ = 0;
  const auto it = files.find(name);
  if (it == files.end() || it->second.is_directory || it->second.unreadable) return false;
  input_name_ = name;
  return true;
}

int FakePlatform::ReadInput(char* buffer, int count) {
  ++read_calls;
  if (!input_name_) return -1;
  const auto it = files.find(*input_name_);
  if (it == files.end()) return -1;
  const FakeFile& file = it->second;
  std::int64_t limit = static_cast<std::int64_t>(file.contents.size());
  if (file.read_error_at) {
    if (input_position_ >= *file.read_error_at) return -1;
    limit = std::min<std::int64_t>(limit, *file.read_error_at);
  }
  if (count <= 0 || input_position_ >= limit) return 0;
  const auto length = static_cast<int>(std::min<std::int64_t>(count, limit - input_position_));
  file.contents.copy(buffer, static_cast<std::size_t>(length),
                     static_cast<std::size_t>(input_position_));
  input_position_ += length;
  return length;
}

WholeFile FakePlatform::ReadWholeFile(const std::string& name) {
  lookups.push_back(name);
  WholeFile whole;
  const auto it = files.find(name);
  if (it == files.end()) return whole;
  const FakeFile& file = it->second;
  // An entry with the system attribute counts as not regular, like a directory. This test comes
  // first, so such an entry gives kNotRegular even when it is also unreadable.
  if (file.is_directory || (file.attribute & kAttrSystem) != 0) {
    whole.status = WholeFile::Status::kNotRegular;
  } else if (file.unreadable || file.read_error_at) {
    whole.status = WholeFile::Status::kUnreadable;
  } else {
    whole.status = WholeFile::Status::kRead;
    whole.bytes = file.contents;
  }
  return whole;
}

bool FakePlatform::CreateOutputFile(const std::string& name) {
  output_name_.reset();
  if (refuse_create.count(name) != 0) return false;
  // A refusal leaves created_output_ alone, so an output created earlier can still be removed
  // after this call fails.
  const auto it = files.find(name);
  if (it != files.end() && it->second.is_directory) return false;
  FakeFile file;
  file.stamp = new_file_stamp;
  files[name] = std::move(file);
  output_name_ = name;
  created_output_ = name;
  return true;
}

bool FakePlatform::WriteOutput(std::string_view bytes) {
  if (!output_name_) return false;
  const auto it = files.find(*output_name_);
  if (it == files.end()) return false;
  std::string& contents = it->second.contents;
  const auto capacity = write_capacity.find(*output_name_);
  if (capacity != write_capacity.end()) {
    const std::size_t room =
        capacity->second > contents.size() ? capacity->second - contents.size() : 0;
    if (bytes.size() > room) {
      contents += bytes.substr(0, room);
      return false;
    }
  }
  contents += bytes;
  return true;
}

bool FakePlatform::CloseAllFiles() {
  bool closed = true;
  // Both names are tested before either is reset, so one failing close does not leave the other
  // file open. created_output_ is kept, because RemoveOutputFile must still work after the close.
  if (output_name_ && failing_close.count(*output_name_) != 0) closed = false;
  if (input_name_ && failing_close.count(*input_name_) != 0) closed = false;
  output_name_.reset();
  input_name_.reset();
  return closed;
}

void FakePlatform::RemoveOutputFile(const std::string& name) {
  // An empty created_output_ equals no name, so nothing is removed before a create, and a second
  // call for the same name does nothing.
  if (created_output_ != name) return;
  if (output_name_ == name) output_name_.reset();
  created_output_.reset();
  deletions.push_back(name);
  files.erase(name);
}

CommandOutcome FakePlatform::RunCommand(const std::string& command) {
  // The snapshot of files is copied before on_command runs, so it shows what the command found,
  // not what it produced. The outcome is taken afterwards, so on_command can still queue the one
  // for its own command.
  runs.push_back(CommandRun{command, files, output_name_.has_value()});
  if (on_command) on_command(command);
  if (outcomes.empty()) return CommandOutcome{};
  const CommandOutcome outcome = outcomes.front();
  outcomes.pop_front();
  return outcome;
}

CommandId FakePlatform::StartCommand(const std::string& command) {
  ScriptedCommand script;
  if (!started_scripts.empty()) {
    script = std::move(started_scripts.front());
    started_scripts.pop_front();
  }
  // Scripts are bound in start order, whatever the finish order. Indices count from 0 and are
  // never reused, and the id is the index plus 1: a third start after one delivery has index 2, id
  // 3 and running_at_start 2.
  running_.push_back(StartedCommand{started_count_++, std::move(script)});
  CommandRun run{command, files, output_name_.has_value()};
  run.started = true;
  run.running_at_start = static_cast<int>(running_.size());
  runs.push_back(std::move(run));
  if (on_command) on_command(command);
  return running_.back().start_index + 1;
}

std::optional<FinishedCommand> FakePlatform::WaitForCommand(int timeout_ms) {
  wait_timeouts.push_back(timeout_ms);
  if (running_.empty()) return std::nullopt;
  // running_ stays in start order, so the first match is the oldest command that has already
  // ended. Its empty_waits is ignored.
  auto next = std::find_if(running_.begin(), running_.end(), [](const StartedCommand& c) {
    const CommandOutcome::Kind kind = c.script.outcome.kind;
    return c.script.ends_at_once || kind == CommandOutcome::Kind::kCouldNotStart ||
           kind == CommandOutcome::Kind::kTooLong;
  });
  if (next != running_.end()) return Deliver(next);
  if (timeout_ms == 0) return std::nullopt;
  // The oldest running command is the fallback when finish_order names none that is running. With
  // three started and finish_order {2, 0}, the ids come back as 3, 1, 2; entries already delivered
  // or not yet started are skipped.
  next = running_.begin();
  for (const int index : finish_order) {
    const auto named = std::find_if(running_.begin(), running_.end(),
                                    [index](const StartedCommand& c) { return c.start_index == index; });
    if (named != running_.end()) {
      next = named;
      break;
    }
  }
  // Only the command chosen to finish next uses up its empty waits: with 2, two waits return
  // nothing and the third delivers it. A wait of 0 ms has returned earlier and does not count.
  if (next->script.empty_waits > 0) {
    --next->script.empty_waits;
    return std::nullopt;
  }
  return Deliver(next);
}

FinishedCommand FakePlatform::Deliver(std::vector<StartedCommand>::iterator command) {
  // The result is built before the erase, which destroys the script and invalidates the iterator.
  FinishedCommand finished{command->start_index + 1, command->script.outcome,
                           std::move(command->script.output)};
  running_.erase(command);
  return finished;
}

void FakePlatform::Exit(ExitStatus status) { throw ExitCalled{static_cast<int>(status)}; }

}  // namespace velm
