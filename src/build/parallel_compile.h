#pragma once

#include "driver/make_state.h"

namespace velm {

// The module loop with up to Jobs compiles at once. The decisions are the
// sequential ones, in script order; each out-of-date module starts as soon
// as a compile slot is free, and the blocks are printed whole in script
// order. A failed compile, Escape or Ctrl-C starts nothing further: the
// running compiles finish and are shown, then the run stops.
void CompileInParallel(MakeState& state);

}  // namespace velm
