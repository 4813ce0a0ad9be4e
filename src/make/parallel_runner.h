#pragma once

#include <optional>
#include <string>
#include <utility>

#include "core/options.h"
#include "make/compile_blocks.h"
#include "make/compile_runner.h"
#include "make/run_trace.h"
#include "platform/clock.h"
#include "platform/commands.h"
#include "platform/console.h"

namespace velm {

// Up to Jobs compiles at once. Each compile starts as soon as a slot is
// free, while deciding goes on; the blocks are printed whole in script
// order, and while velm waits for the next one a progress line stands where
// it will begin. A failed compile (unless /K), Escape or Ctrl-C starts
// nothing further: the running compiles finish and are shown, then the run
// stops. With /K the run stops, once the last compile has finished, with
// the message of the first module in script order that failed.
class ParallelRunner final : public CompileRunner {
 public:
  // module_count: how many modules the script has, the progress line's
  // total.
  ParallelRunner(Console& console, Commands& commands, Clock& clock, RunTrace& trace,
                 const Options& options, int module_count, CompileSucceeded succeeded = {})
      : console_(console), commands_(commands), clock_(clock), trace_(trace), options_(options),
        module_count_(module_count), succeeded_(std::move(succeeded)),
        blocks_(trace, options.keep_going) {}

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
  RunTrace& trace_;
  const Options& options_;
  int module_count_;
  CompileSucceeded succeeded_;
  CompileBlocks blocks_;
  // The modules found up to date so far; whether the one in hand was
  // handed over to compile.
  int up_to_date_ = 0;
  bool compiling_module_ = false;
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
