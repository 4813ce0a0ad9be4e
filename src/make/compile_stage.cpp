#include "make/compile_stage.h"

#include <utility>

namespace velm {

MaybeStop CompileModules(const Script& script, RebuildDecisions& decisions,
                         CompileRunner& runner) {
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

}  // namespace velm
