#include "make/compile_blocks.h"

#include <algorithm>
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

void CompileBlocks::Add(CompileJob job, CommandId id) {
  blocks_.push_back(Block{std::move(job), id, State::kRunning, std::nullopt});
  ++running_;
}

const CompileJob* CompileBlocks::Finish(FinishedCommand finished, bool after_interrupt) {
  for (Block& block : blocks_) {
    if (block.id != finished.id || block.state != State::kRunning) continue;
    CommandOutcome& outcome = finished.outcome;
    if (!outcome.Succeeded()) failed_ = true;
    // A compile that traps Ctrl-C may end by a failure of its own. One that
    // was never started ended before any Ctrl-C.
    if (after_interrupt && !outcome.Succeeded() && outcome.kind != Kind::kCouldNotStart &&
        outcome.kind != Kind::kTooLong) {
      outcome.kind = Kind::kInterrupted;
    }
    const bool succeeded = outcome.Succeeded();
    block.finished = std::move(finished);
    block.state = State::kFinished;
    --running_;
    ++finished_;
    return succeeded ? &block.job : nullptr;
  }
  return nullptr;
}

void CompileBlocks::Refused(CommandId id) {
  for (Block& block : blocks_) {
    if (block.id != id || block.state != State::kRunning) continue;
    block.state = State::kRefused;
    --running_;
    return;
  }
}

bool CompileBlocks::AnyRefused() const {
  return std::any_of(blocks_.begin(), blocks_.end(),
                     [](const Block& b) { return b.state == State::kRefused; });
}

const std::string& CompileBlocks::FirstRefusedCommand() const {
  return std::find_if(blocks_.begin(), blocks_.end(), [](const Block& b) {
           return b.state == State::kRefused;
         })->job.command;
}

void CompileBlocks::Restarted(CommandId id) {
  for (Block& block : blocks_) {
    if (block.state != State::kRefused) continue;
    block.id = id;
    block.state = State::kRunning;
    ++running_;
    return;
  }
}

void CompileBlocks::DropRefused() {
  for (Block& block : blocks_) {
    if (block.state == State::kRefused) block.state = State::kDropped;
  }
}

bool CompileBlocks::Writes(const std::string& object_file) const {
  return std::any_of(blocks_.begin(), blocks_.end(), [&](const Block& b) {
    return b.state == State::kRunning && b.job.object_file == object_file;
  });
}

std::vector<std::string> CompileBlocks::RunningSources() const {
  std::vector<std::string> sources;
  for (const Block& block : blocks_) {
    if (block.state == State::kRunning) sources.push_back(block.job.source_file);
  }
  return sources;
}

CompileBlocks::Block* CompileBlocks::NextToPrint() {
  while (printed_ < blocks_.size()) {
    Block& block = blocks_[printed_];
    if (block.state == State::kDropped) {
      ++printed_;
    } else if (block.state != State::kFinished) {
      return nullptr;
    } else if (!failure_reached_ && !block.finished->outcome.Succeeded()) {
      // Every block before it has finished and succeeded: it is the first
      // failed one. A Ctrl-C's blocks keep their order.
      failure_reached_ = true;
      if (!FailedOfItsOwn(block.finished->outcome)) return &block;
      held_back_ = printed_++;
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
}

void CompileBlocks::PrintHeldBack(Console& console, Commands& commands, const Options& options) {
  if (held_back_) Print(blocks_[*held_back_], console, commands, options);
}

void CompileBlocks::Print(Block& block, Console& console, Commands& commands,
                          const Options& options) {
  PrintCompileBlockHead(console, options, block.job);
  // What the compiler wrote goes out as it wrote it.
  console.WriteBytes(block.finished->output);
  const std::string start_failure = CommandStartFailure(commands, block.finished->outcome);
  if (!start_failure.empty()) PrintLine(console, start_failure);
  EmptyLine(console);
  // Printed once: the output is not needed any more.
  std::string().swap(block.finished->output);
}

std::string CompileBlocks::FirstStopMessage() const {
  for (const Block& block : blocks_) {
    if (block.state == State::kFinished && !block.finished->outcome.Succeeded()) {
      return StopMessage(block.finished->outcome, CompileFailureMessage(block.job));
    }
  }
  return std::string();
}

}  // namespace velm
