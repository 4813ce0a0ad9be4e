#include "build/compile_stage.h"

#include "build/build_command.h"
#include "build/compile_job.h"
#include "build/parallel_compile.h"
#include "console/console.h"
#include "depend/rebuild.h"

namespace velm {

namespace {

void CompileModule(MakeState& state) {
  const CompileJob job = MakeCompileJob(state);
  state.CompileCommand = job.command;
  PrintCompileBlockHead(state, job);
  // A dry run shows the block as a real run would, without running it.
  const std::string stop_message =
      state.DryRun != 0 ? std::string()
                        : RunBuildCommand(state, job.command, CompileFailureMessage(job));
  EmptyLine(state);
  if (!stop_message.empty()) {
    state.MessageText = stop_message;
    FatalStop(state);
  }
}

}  // namespace

void CompileStage(MakeState& state) {
  state.platform.CloseAllFiles();
  if (state.FileMissing) {
    // Every missing file has been named already; the bell closes the list.
    Beep(state);
    EndRun(state, ExitStatus::kFailure);
  }
  state.ReportMissing = false;
  if (state.CompilerLine.empty() || state.LinkOnly != 0) return;

  // A dry run runs nothing, so it has nothing to run beside each other.
  if (state.Jobs > 1 && state.DryRun == 0) {
    CompileInParallel(state);
    state.ObjectsChecked = true;
    return;
  }
  const int module_count = state.SourceCount;
  for (state.LoopIndex = 1; state.LoopIndex <= module_count; ++state.LoopIndex) {
    PrepareModule(state);
    CompileTest(state);
    if (state.CompileNeeded) CompileModule(state);
    // A dry run runs nothing that a key would have to stop.
    if (state.DryRun == 0) EscapeCheck(state);
  }
  state.ObjectsChecked = true;
}

}  // namespace velm
