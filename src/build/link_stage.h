#pragma once

#include "driver/make_state.h"

namespace velm {

void LinkStage(MakeState& state);
// Writes EntryCount slots from ListOffset + 1 on, "+" behind all but the last.
void WriteEntryList(MakeState& state);

}  // namespace velm
