#include "depend/rebuild.h"

#include "depend/stamps.h"
#include "script/text_routines.h"

namespace velm {

void ReferenceStampStep(MakeState& state) {
  state.LoopIndex = 1;
  ParseEntry(state);
  state.WordText = state.SourceFile;
  CutAtDot(state);
  state.ExeBase = state.WordText;

  // The executable and the main object are the build's own products: a
  // missing one is not an error.
  state.ReportMissing = false;
  state.ExeFile = state.ExeBase + ".EXE";
  state.WorkText = state.ExeFile;
  StampLookup(state);
  if (state.LastStamp == 0) {
    state.LinkNeeded = true;
    state.WorkText = state.ExeBase + state.ObjectExt;
    StampLookup(state);
  }
  state.ReferenceStamp = state.LastStamp;
  state.ReportMissing = true;
}

void LinkIfNewer(MakeState& state) {
  if (state.LastStamp > state.ReferenceStamp) state.LinkNeeded = true;
}

void PrepareModule(MakeState& state) {
  ParseEntry(state);
  state.WordText = state.SourceFile;
  CutAtDot(state);
  state.ObjectFile = state.WordText + state.ObjectExt;
  if (!state.ObjectsChecked) {
    state.WorkText = state.ObjectFile;
    StampLookup(state);
    LinkIfNewer(state);
  }
}

void CompileTest(MakeState& state) {
  state.CompileNeeded =
      state.EntryStamps[state.LoopIndex] > state.LastStamp || state.ForceAll != 0;
}

bool LinkTest(const MakeState& state) {
  return state.LinkNeeded || state.ForceAll != 0;
}

}  // namespace velm
