#include "make/compile_stage.h"

#include <utility>

#include "depend/depfile_check.h"
#include "make/parallel_runner.h"
#include "make/sequential_runner.h"

namespace velm {

MaybeStop CompileModules(const Script& script, RebuildDecisions& decisions, CompileRunner& runner) {
  for (const SourceModule& module : script.modules) {
    if (runner.Stopping()) break;
    runner.AwaitObject(ObjectFileOf(script, module));
    OrStop<ModulePlan> plan = decisions.DecideCompile(module);
    if (plan.stopped()) {
      // What runs already finishes and is shown first.
      runner.Finish();
      return plan.stop();
    }
    if (plan->compile_reason) {
      if (MaybeStop stop = runner.Compile(MakeCompileJob(module, *plan))) {
        return stop;
      }
    }
    if (MaybeStop stop = runner.AfterModule()) return stop;
  }
  return runner.Finish();
}

MaybeStop RunCompiles(const Script& script, const Options& options, RebuildDecisions& decisions,
                      CommandLog& log, Console& console, Commands& commands, Clock& clock,
                      RunTrace& trace) {
  const CompileSucceeded remember = [&log](const CompileJob& job) {
    log.RecordCompile(job.object_file, job.command);
    log.ForgetDepfile(DepfileName(job.object_file));
  };
  SequentialRunner sequential(console, commands, trace, options, remember);
  DryRunner dry(console, options);
  ParallelRunner parallel(console, commands, clock, trace, options,
                          static_cast<int>(script.modules.size()), remember);
  CompileRunner& runner = options.dry_run            ? static_cast<CompileRunner&>(dry)
                          : options.RunsInParallel() ? static_cast<CompileRunner&>(parallel)
                                                     : static_cast<CompileRunner&>(sequential);
  return CompileModules(script, decisions, runner);
}

}  // namespace velm
