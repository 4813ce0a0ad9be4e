#pragma once

#include "driver/make_state.h"

namespace velm {

// How velm is called and a script template, below the banner screen.
void UsageScreen(MakeState& state);

}  // namespace velm
