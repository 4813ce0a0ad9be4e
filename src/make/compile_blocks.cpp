#include "make/compile_blocks.h"

#include <utility>

#include "console/print.h"
#include "make/build_command.h"

namespace velm {

namespace {

using Kind = CommandOutcome::Kind;

// A failure of the compile itself, as opposed to a Ctrl-C that ended it.
bool FailedOfItsOwn(const CommandOutcome& outcome) {
  return !outcome.Succeeded() && outcome.kind != Kind::kInterrupted;
}

}  // namespace

void CompileBlocks::Add(CompileJob job, CommandId id, TraceStart traced) {
  blocks_.push_back(Block{std::move(job), id, State::kRunning, traced, std::nullopt});
  Starts(first_kept_ + blocks_.size() - 1, id, traced);
}

void CompileBlocks::Starts(std::size_t index, CommandId id, TraceStart traced) {
  Block& block = At(index);
  block.id = id;
  block.state = State::kRunning;
  block.traced = traced;
  running_.emplace(id, index);
  running_blocks_.insert(index);
  ++running_objects_[block.job.object_file];
}

CompileBlocks::Block* CompileBlocks::Stops(CommandId id, State state) {
  const auto running = running_.find(id);
  if (running == running_.end()) return nullptr;
  const std::size_t index = running->second;
  running_.erase(running);
  running_blocks_.erase(index);
  Block& block = At(index);
  block.state = state;
  const auto object = running_objects_.find(block.job.object_file);
  if (--object->second == 0) running_objects_.erase(object);
  if (state == State::kRefused) refused_.insert(index);
  return &block;
}

const CompileJob* CompileBlocks::Finish(FinishedCommand finished, bool after_interrupt) {
  Block* block = Stops(finished.id, State::kFinished);
  if (block == nullptr) return nullptr;
  CommandOutcome& outcome = finished.outcome;
  // As the compile itself ended, before velm judges it.
  trace_.End(block->traced, block->job.source_file, TraceCategory::kCompile, block->job.command,
             outcome);
  if (!outcome.Succeeded()) failed_ = true;
  // A compile that traps Ctrl-C may end by a failure of its own. One that
  // was never started ended before any Ctrl-C.
  if (after_interrupt && !outcome.Succeeded() && outcome.kind != Kind::kCouldNotStart &&
      outcome.kind != Kind::kTooLong) {
    outcome.kind = Kind::kInterrupted;
  }
  const bool succeeded = outcome.Succeeded();
  block->finished = std::move(finished);
  ++finished_;
  return succeeded ? &block->job : nullptr;
}

void CompileBlocks::Refused(CommandId id) {
  if (const Block* block = Stops(id, State::kRefused)) trace_.Abandon(block->traced);
}

const CompileJob& CompileBlocks::FirstRefused() const { return At(*refused_.begin()).job; }

void CompileBlocks::Restarted(CommandId id, TraceStart traced) {
  const std::size_t index = *refused_.begin();
  refused_.erase(refused_.begin());
  Starts(index, id, traced);
}

void CompileBlocks::DropRefused() {
  for (const std::size_t index : refused_) At(index).state = State::kDropped;
  refused_.clear();
}

bool CompileBlocks::Writes(const std::string& object_file) const {
  return running_objects_.count(object_file) != 0;
}

bool CompileBlocks::WillWrite(const std::string& object_file) const {
  for (const std::size_t index : refused_) {
    if (At(index).job.object_file == object_file) return true;
  }
  return false;
}

std::vector<std::string> CompileBlocks::RunningSources() const {
  std::vector<std::string> sources;
  for (const std::size_t index : running_blocks_) sources.push_back(At(index).job.source_file);
  return sources;
}

CompileBlocks::Block* CompileBlocks::NextToPrint() {
  while (printed_ < first_kept_ + blocks_.size()) {
    Block& block = At(printed_);
    if (block.state == State::kDropped) {
      ++printed_;
    } else if (block.state != State::kFinished) {
      return nullptr;
    } else if (keep_going_ && FailedOfItsOwn(block.finished->outcome)) {
      held_back_.push_back(printed_++);
    } else if (!failure_reached_ && !block.finished->outcome.Succeeded()) {
      // Every block before it has finished and succeeded: it is the first
      // failed one. A Ctrl-C's blocks keep their order.
      failure_reached_ = true;
      if (!FailedOfItsOwn(block.finished->outcome)) return &block;
      held_back_.push_back(printed_++);
    } else {
      return &block;
    }
  }
  return nullptr;
}

bool CompileBlocks::BlockReady() { return NextToPrint() != nullptr; }

void CompileBlocks::PrintFinished(Console& console, Commands& commands, const Options& options) {
  while (Block* block = NextToPrint()) {
    ++printed_;
    Print(*block, console, commands, options);
  }
  Shed();
}

void CompileBlocks::Shed() {
  // A block that did not succeed stays, and so does every one after it:
  // the stop names the first of them.
  while (first_kept_ < printed_ && blocks_.front().state == State::kFinished &&
         blocks_.front().finished->outcome.Succeeded()) {
    blocks_.pop_front();
    ++first_kept_;
  }
}

void CompileBlocks::PrintHeldBack(Console& console, Commands& commands, const Options& options) {
  const Block* first = FirstFailed();
  Block* first_held = nullptr;
  for (const std::size_t index : held_back_) {
    Block& block = At(index);
    if (&block == first) {
      first_held = &block;
    } else {
      Print(block, console, commands, options);
    }
  }
  if (first_held != nullptr) Print(*first_held, console, commands, options);
  held_back_.clear();
}

void CompileBlocks::Print(Block& block, Console& console, Commands& commands,
                          const Options& options) {
  PrintCompileBlockHead(console, options, block.job);
  // What the compiler wrote goes out as it wrote it, in pieces: it may be
  // larger than velm would hold in memory.
  block.finished->output.CopyOut([&console](std::string_view piece) { console.WriteBytes(piece); });
  const std::string end_line =
      CompileEndLine(commands, block.finished->outcome, block.job.source_file);
  if (!end_line.empty()) PrintLine(console, end_line);
  EmptyLine(console);
  // Printed once: the output is not needed any more.
  block.finished->output.Clear();
}

const CompileBlocks::Block* CompileBlocks::FirstFailed() const {
  for (const Block& block : blocks_) {
    if (block.state == State::kFinished && !block.finished->outcome.Succeeded()) return &block;
  }
  return nullptr;
}

std::string CompileBlocks::FirstStopMessage() const {
  const Block* first = FirstFailed();
  if (first == nullptr) return std::string();
  return StopMessage(first->finished->outcome, CompileFailureMessage(first->job));
}

}  // namespace velm
