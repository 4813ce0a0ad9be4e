#pragma once

#include <utility>

#include "driver/options.h"
#include "make/compile_blocks.h"
#include "make/compile_runner.h"
#include "platform/commands.h"
#include "platform/console.h"

namespace velm {

// Up to Jobs compiles at once. Each compile starts as soon as a slot is
// free, while deciding goes on; the blocks are printed whole in script
// order. A failed compile, Escape or Ctrl-C starts nothing further: the
// running compiles finish and are shown, then the run stops.
class ParallelRunner final : public CompileRunner {
 public:
  ParallelRunner(Console& console, Commands& commands, const Options& options,
                 CompileSucceeded succeeded = {})
      : console_(console), commands_(commands), options_(options),
        succeeded_(std::move(succeeded)) {}

  MaybeStop Compile(CompileJob job) override;
  MaybeStop AfterModule() override;
  bool Stopping() const override;
  MaybeStop Finish() override;

 private:
  void WaitForOne();
  // Every compile that has ended by now, without waiting.
  void CollectEnded();
  void Collect(std::optional<FinishedCommand> finished);
  void LookForStop();

  Console& console_;
  Commands& commands_;
  const Options& options_;
  CompileSucceeded succeeded_;
  CompileBlocks blocks_;
  bool escape_ = false;
  bool interrupted_ = false;
};

}  // namespace velm
