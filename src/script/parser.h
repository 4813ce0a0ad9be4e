#pragma once

#include "driver/make_state.h"

namespace velm {

void ParseScript(MakeState& state);
void CheckEndMake(MakeState& state);

}  // namespace velm
