/*
 * Decides, through the shared fields of MakeState, whether a module is compiled and whether the
 * program is linked. ReferenceStampStep sets the time LinkIfNewer compares with, so it comes
 * first. While ObjectsChecked is clear, PrepareModule leaves the object's time in LastStamp and
 * LastFineTime; CompileTest reads it there, so no other lookup may come between the two.
 */
#include "depend/rebuild.h"

#include <utility>

#include "depend/depfile_check.h"
#include "depend/file_time.h"
#include "depend/stamps.h"
#include "script/text_routines.h"

namespace velm {

void ReferenceStampStep(MakeState& state) {
  // The first entry names the program: a source MAIN.C gives ExeBase MAIN and ExeFile MAIN.EXE.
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
    NeedLink(state, state.ExeFile + " does not exist.");
    // Without an executable the main object's time becomes the reference; the link is already
    // settled by then.
    state.WorkText = state.ExeBase + state.ObjectExt;
    StampLookup(state);
  }
  state.ReferenceStamp = state.LastStamp;
  state.ReferenceFineTime = state.LastFineTime;
  state.ReportMissing = true;
}

void LinkIfNewer(MakeState& state) {
  if (IsNewer({state.LastStamp, state.LastFineTime},
              {state.ReferenceStamp, state.ReferenceFineTime})) {
    NeedLink(state, state.WorkText + " is newer than " + state.ExeFile + ".");
  }
}

void NeedLink(MakeState& state, std::string reason) {
  if (!state.LinkNeeded) state.LinkReason = std::move(reason);
  state.LinkNeeded = true;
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
  const FileTime source{state.EntryStamps[state.LoopIndex],
                        state.EntryFineTimes[state.LoopIndex]};
  const FileTime object{state.LastStamp, state.LastFineTime};
  const bool object_exists = object.fine_time.has_value();
  state.CompileReason.clear();
  if (state.ForceAll != 0) {
    state.CompileReason = "/F compiles every module.";
  } else if (IsNewer(source, object)) {
    // A missing object has the stamp 0, so an existing source counts as newer and both cases
    // arrive here.
    state.CompileReason = object_exists
                              ? state.SourceFile + " is newer than " + state.ObjectFile + "."
                              : state.ObjectFile + " does not exist.";
  } else if (object_exists) {
    CheckDepfile(state);
  }
  // The reason, cleared above, doubles as the answer: while it stays empty the object stands.
  state.CompileNeeded = !state.CompileReason.empty();
  if (state.CompileNeeded) NeedLink(state, "a module was compiled.");
}

bool LinkTest(const MakeState& state) {
  return state.LinkNeeded || state.ForceAll != 0;
}

std::string LinkTestReason(const MakeState& state) {
  // Meaningful only once LinkTest has said yes: with no cause met it names /F, given or not.
  return state.LinkNeeded ? state.LinkReason : "/F links the program.";
}

}  // namespace velm
