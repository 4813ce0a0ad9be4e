#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "driver/options.h"
#include "make/compile_job.h"
#include "platform/commands.h"
#include "platform/console.h"

namespace velm {

// The compiles that run beside each other, in script order. Each one's block
// is printed whole, and only once its compile and every earlier one have
// finished, so the blocks show in the order and with the bytes of a run that
// compiles one module after another.
class CompileBlocks {
 public:
  // A compile just started as the command id.
  void Add(CompileJob job, CommandId id);
  // Keeps the outcome and the output of a finished compile for its block.
  // A compile that ended once Ctrl-C had been passed to it (after_interrupt)
  // and did not succeed failed by the Ctrl-C, whatever it reports. Gives
  // the compile's job when it succeeded.
  const CompileJob* Finish(FinishedCommand finished, bool after_interrupt);

  int Running() const { return running_; }
  bool AnyFailed() const { return failed_; }

  // Prints, in script order, every block not printed yet whose compile and
  // all earlier ones have finished.
  void PrintFinished(Console& console, Commands& commands, const Options& options);

  // What the run stops with for the first failed compile in script order;
  // empty when none failed.
  std::string FirstStopMessage() const;

 private:
  struct Block {
    CompileJob job;
    CommandId id;
    std::optional<FinishedCommand> finished;
  };

  std::vector<Block> blocks_;
  std::size_t printed_ = 0;
  int running_ = 0;
  bool failed_ = false;
};

}  // namespace velm
