#pragma once

#include "driver/make_state.h"

namespace velm {

// "Make completed:  " and the whole seconds since start-up, then the end.
[[noreturn]] void CompletionReport(MakeState& state);

}  // namespace velm
