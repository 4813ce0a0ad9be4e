#include "build/compile_stage.h"

#include "build/build_command.h"
#include "console/console.h"
#include "depend/rebuild.h"

namespace velm {

namespace {

void BuildCompileCommand(MakeState& state) {
  if (state.ShortCompileForm != 0) {
    state.CompileCommand =
        state.CompilerLine + " " + state.SourceFile + " " + state.CompileOptions;
  } else {
    state.CompileCommand = state.CompilerLine + " " + state.SourceFile + ", " +
                           state.ObjectFile + " " + state.CompileOptions + ";";
  }
}

void CompileModule(MakeState& state) {
  state.LinkNeeded = true;
  state.MessageText = "Compiling:  ";
  StatusText(state);
  PrintLine(state, "Press ESC to abort.");
  EmptyLine(state);
  BuildCompileCommand(state);
  PrintLine(state, state.CompileCommand);
  const std::string stop_message = RunBuildCommand(
      state, state.CompileCommand, "Compile error in " + state.SourceFile);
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
    EndRun(state, kExitFailure);
  }
  state.ReportMissing = false;
  if (state.CompilerLine.empty() || state.LinkOnly != 0) return;

  const int module_count = state.SourceCount;
  for (state.LoopIndex = 1; state.LoopIndex <= module_count; ++state.LoopIndex) {
    PrepareModule(state);
    CompileTest(state);
    if (state.CompileNeeded) CompileModule(state);
    EscapeCheck(state);
  }
  state.ObjectsChecked = true;
}

}  // namespace velm
