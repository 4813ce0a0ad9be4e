#pragma once

#include <optional>
#include <string>
#include <utility>

#include "core/options.h"
#include "make/compile_blocks.h"
#include "make/compile_runner.h"
#include "platform/clock.h"
#include "platform/commands.h"
#include "platform/console.h"

namespace velm {

// Up to Jobs compiles at once. Each compile starts as soon as a slot is
// free, while deciding goes on; the blocks are printed whole in script
// order, and while velm waits for the next one a progress line stands where
// it will begin. A failed compile, Escape or Ctrl-C starts nothing further:
// the running compiles finish and are shown, then the run stops.
class ParallelRunner final : public CompileRunner {
 public:
  ParallelRunner(Console& console, Commands& commands, Clock& clock, const Options& options,
                 CompileSucceeded succeeded = {})
      : console_(console), commands_(commands), clock_(clock), options_(options),
        succeeded_(std::move(succeeded)) {}

  void AwaitObject(const std::string& object_file) override;
  MaybeStop Compile(CompileJob job) override;
  MaybeStop AfterModule() override;
  bool Stopping() const override;
  MaybeStop Finish() override;

 private:
  void WaitForOne();
  // Every compile that has ended by now, without waiting.
  void CollectEnded();
  void Collect(std::optional<FinishedCommand> finished);
  // A start the system refused for want of a resource is tried again once
  // a running compile has ended; with none running, the run stops.
  void Refused(const FinishedCommand& finished);
  void RestartRefused();
  void LookForStop();
  void ShowProgress();

  Console& console_;
  Commands& commands_;
  Clock& clock_;
  const Options& options_;
  CompileSucceeded succeeded_;
  CompileBlocks blocks_;
  int decided_ = 0;
  bool escape_ = false;
  bool interrupted_ = false;
  std::optional<Stop> refused_stop_;
  // How many compiles had finished when a start was last refused.
  int finished_at_refusal_ = 0;
  // The progress line as last drawn, and when; none while none is shown.
  std::optional<std::string> progress_;
  Ticks progress_drawn_ = 0;
};

}  // namespace velm
