#include "make/compile_blocks.h"

#include <utility>

#include "make/build_command.h"
#include "console/print.h"

namespace velm {

void CompileBlocks::Add(CompileJob job, CommandId id) {
  blocks_.push_back(Block{std::move(job), id, std::nullopt});
  ++running_;
}

const CompileJob* CompileBlocks::Finish(FinishedCommand finished, bool after_interrupt) {
  using Kind = CommandOutcome::Kind;
  for (Block& block : blocks_) {
    if (block.id != finished.id || block.finished) continue;
    CommandOutcome& outcome = finished.outcome;
    if (!outcome.Succeeded()) failed_ = true;
    // A compile that traps Ctrl-C may end by a failure of its own. One that
    // was never started ended before any Ctrl-C.
    if (after_interrupt && !outcome.Succeeded() && outcome.kind != Kind::kCouldNotStart &&
        outcome.kind != Kind::kTooLong && outcome.kind != Kind::kNoResources) {
      outcome.kind = Kind::kInterrupted;
    }
    const bool succeeded = outcome.Succeeded();
    block.finished = std::move(finished);
    --running_;
    return succeeded ? &block.job : nullptr;
  }
  return nullptr;
}

void CompileBlocks::PrintFinished(Console& console, Commands& commands, const Options& options) {
  while (printed_ < blocks_.size() && blocks_[printed_].finished) {
    Block& block = blocks_[printed_++];
    PrintCompileBlockHead(console, options, block.job);
    // What the compiler wrote goes out as it wrote it, in pieces: it may
    // be larger than velm would hold in memory.
    block.finished->output.CopyOut([&console](std::string_view piece) { console.WriteBytes(piece); });
    const std::string start_failure = CommandStartFailure(commands, block.finished->outcome);
    if (!start_failure.empty()) PrintLine(console, start_failure);
    EmptyLine(console);
    // Printed once: the output is not needed any more.
    block.finished->output.Clear();
  }
}

std::string CompileBlocks::FirstStopMessage() const {
  for (const Block& block : blocks_) {
    if (block.finished && !block.finished->outcome.Succeeded()) {
      return StopMessage(block.finished->outcome, CompileFailureMessage(block.job));
    }
  }
  return std::string();
}

}  // namespace velm
