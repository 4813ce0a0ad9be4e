#pragma once

#include "driver/make_state.h"

namespace velm {

// ExeBase, ExeFile and ReferenceStamp, once the source section has ended.
void ReferenceStampStep(MakeState& state);
// LinkNeeded when LastStamp is newer than ReferenceStamp.
void LinkIfNewer(MakeState& state);
// SourceFile, CompileOptions and ObjectFile of module LoopIndex; looks the
// object up while ObjectsChecked is clear.
void PrepareModule(MakeState& state);
// CompileNeeded for the module PrepareModule has just prepared.
void CompileTest(MakeState& state);
// Whether the link command runs.
bool LinkTest(const MakeState& state);

}  // namespace velm
