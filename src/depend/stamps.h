#pragma once

#include "driver/make_state.h"

namespace velm {

// Looks up the file named in WorkText: LastStamp, LastFound, FindInfo, and
// the missing-file report.
void StampLookup(MakeState& state);

}  // namespace velm
