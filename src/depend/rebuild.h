#pragma once

#include <string>

#include "driver/make_state.h"

namespace velm {

// ExeBase, ExeFile and ReferenceStamp, once the source section has ended.
void ReferenceStampStep(MakeState& state);
// LinkNeeded when the file StampLookup found last, named in WorkText, is
// newer than the reference.
void LinkIfNewer(MakeState& state);
// Sets LinkNeeded; the first cause the run meets is the link's reason.
void NeedLink(MakeState& state, std::string reason);
// SourceFile, CompileOptions and ObjectFile of module LoopIndex; looks the
// object up while ObjectsChecked is clear.
void PrepareModule(MakeState& state);
// CompileNeeded and CompileReason for the module PrepareModule has just
// prepared: /F, the source against its object, then the module's depfile.
// A module to be compiled needs a link.
void CompileTest(MakeState& state);
// Whether the link command runs.
bool LinkTest(const MakeState& state);
// Why it runs: the first cause the run met, else /F.
std::string LinkTestReason(const MakeState& state);

}  // namespace velm
