/*
 * Entry to the compile step, which first ends the run if a file was missing.
 */
#pragma once

#include "driver/make_state.h"

namespace velm {

void CompileStage(MakeState& state);

}  // namespace velm
