/*
 * Takes the script's modules in order through decision, record keeping and, where one is due, a
 * compile, then returns the causes to link. The loop knows only the runner interface; the options
 * choose the runner behind it.
 */
#include "make/compile_stage.h"

#include <utility>

#include "depend/compile_record.h"
#include "make/parallel_runner.h"
#include "make/sequential_runner.h"

namespace velm {

OrStop<LinkDue> CompileModules(const Script& script, RebuildDecisions& decisions,
                               CompileRunner& runner, LogKeeper& keeper) {
  for (const SourceModule& module : script.modules) {
    // Leaves the loop rather than the function, so that Finish below still waits for running
    // compiles and gives the stop.
    if (runner.Stopping()) break;
    // Comes before the decision, which would otherwise be made while an earlier compile of the
    // same object may still be writing it.
    runner.AwaitObject(module.object_file);
    OrStop<ModulePlan> plan = decisions.DecideCompile(module);
    if (plan.stopped()) {
      // What runs already finishes and is shown first.
      runner.Finish();
      // The decision's stop is the one returned; whatever Finish gave is dropped.
      return plan.stop();
    }
    if (plan->record) keeper.Keep(*plan->record);
    if (plan->compile_reason) {
      if (MaybeStop stop = runner.Compile(MakeCompileJob(module, *plan))) return *stop;
    }
    if (MaybeStop stop = runner.AfterModule()) return *stop;
  }
  if (MaybeStop stop = runner.Finish()) return *stop;
  return decisions.Due();
}

OrStop<LinkDue> RunCompiles(const Script& script, const Options& options,
                            RebuildDecisions& decisions, LogKeeper& keeper, Files& files,
                            Console& console, Commands& commands, Clock& clock, RunTrace& trace) {
  const CompileSucceeded remember = [&keeper, &files](const CompileJob& job) {
    if (std::optional<NewCompileRecord> record = RecordOfCompile(files, *job.module)) {
      keeper.Keep(*record);
    }
  };
  SequentialRunner sequential(console, commands, trace, options, remember);
  DryRunner dry(console, options);
  ParallelRunner parallel(console, commands, clock, trace, options,
                          static_cast<int>(script.modules.size()), remember);
  // The dry run is tested first and so wins over a parallel one. The casts give the branches the
  // common type the conditional operator needs.
  CompileRunner& runner = options.dry_run            ? static_cast<CompileRunner&>(dry)
                          : options.RunsInParallel() ? static_cast<CompileRunner&>(parallel)
                                                     : static_cast<CompileRunner&>(sequential);
  return CompileModules(script, decisions, runner, keeper);
}

}  // namespace velm
