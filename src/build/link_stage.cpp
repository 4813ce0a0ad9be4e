#include "build/link_stage.h"

#include "build/build_command.h"
#include "build/reason_line.h"
#include "console/console.h"
#include "depend/rebuild.h"

namespace velm {

namespace {

// The linker must never be handed a partial response file.
[[noreturn]] void StopUnwritable(MakeState& state, bool file_created) {
  state.platform.CloseAllFiles();
  if (file_created) state.platform.RemoveOutputFile(state.ResponseFileName);
  state.MessageText = "Cannot write " + state.ResponseFileName;
  FatalStop(state);
}

void WriteResponseLine(MakeState& state, const std::string& text) {
  if (state.DryRun != 0) {
    state.DryRunResponse += text + state.LineEnd;
    return;
  }
  if (!state.platform.WriteOutput(text + state.LineEnd)) StopUnwritable(state, true);
}

// The link block's first lines: the status line and, with /W or /N, the
// reason.
void PrintLinkBlockHead(MakeState& state) {
  state.MessageText = "Linking:  ";
  StatusText(state);
  PrintLine(state, "Press CTRL-C to abort.");
  PrintReasonLine(state, LinkTestReason(state));
}

void WriteSourceObjects(MakeState& state) {
  state.MessageText = "+";
  const int module_count = state.SourceCount;
  for (state.LoopIndex = 1; state.LoopIndex <= module_count; ++state.LoopIndex) {
    PrepareModule(state);
    if (state.LoopIndex >= state.SourceCount && state.ObjectCount <= 0) {
      state.MessageText = state.EmptyText;
    }
    WriteResponseLine(state, state.ObjectFile + state.MessageText);
  }
}

void WriteRunFileAndMapLines(MakeState& state) {
  state.MessageText = state.MapFile != 0 ? state.ExeBase + ".MAP" : state.EmptyText;
  // Without libraries the semicolon ends the linker's input.
  if (state.LibraryCount == 0) state.MessageText += state.SemicolonText;
  WriteResponseLine(state, state.ExeFile + state.BlankText + state.EntryTable[0] +
                               state.LineEnd + state.MessageText);
}

}  // namespace

void WriteEntryList(MakeState& state) {
  state.MessageText = "+";
  const int list_length = state.EntryCount;
  for (state.LoopIndex = 1; state.LoopIndex <= list_length; ++state.LoopIndex) {
    if (state.LoopIndex >= list_length) state.MessageText = state.EmptyText;
    WriteResponseLine(state,
                      state.EntryTable[state.LoopIndex + state.ListOffset] + state.MessageText);
  }
}

namespace {

// Every line of the response file, in order.
void WriteResponseLists(MakeState& state) {
  WriteSourceObjects(state);
  state.EntryCount = state.ObjectCount;
  state.ListOffset = state.SourceCount;
  WriteEntryList(state);
  WriteRunFileAndMapLines(state);
  state.EntryCount = state.LibraryCount;
  state.ListOffset = state.ObjectCount + state.SourceCount;
  WriteEntryList(state);
}

// A dry run decides as a real one but never touches VELM.RSP: the link
// block shows the command and the lines the file would hold.
void DryRunLinkStage(MakeState& state) {
  state.DryRunResponse.clear();
  WriteResponseLists(state);
  state.LinkCommand = state.LinkerName + " @" + state.ResponseFileName;
  if (!LinkTest(state)) return;
  PrintLinkBlockHead(state);
  PrintLine(state, state.LinkCommand);
  PrintText(state, state.DryRunResponse);
}

}  // namespace

void LinkStage(MakeState& state) {
  if (state.LinkerName.empty() || state.CompileOnly != 0) return;
  if (state.DryRun != 0) {
    DryRunLinkStage(state);
    return;
  }

  if (!state.platform.CreateOutputFile(state.ResponseFileName)) {
    StopUnwritable(state, false);
  }
  WriteResponseLists(state);
  if (!state.platform.CloseAllFiles()) StopUnwritable(state, true);
  state.LinkCommand = state.LinkerName + " @" + state.ResponseFileName;

  std::string stop_message;
  if (LinkTest(state)) {
    PrintLinkBlockHead(state);
    stop_message = RunBuildCommand(state, state.LinkCommand, "Link error");
  }
  state.platform.RemoveOutputFile(state.ResponseFileName);
  if (!stop_message.empty()) {
    state.MessageText = stop_message;
    FatalStop(state);
  }
}

}  // namespace velm
