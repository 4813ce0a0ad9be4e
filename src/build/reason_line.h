#pragma once

#include <string_view>

#include "driver/make_state.h"

namespace velm {

// "Reason:  " and the cause, as a line of its own, with /W or with /N,
// which implies it.
void PrintReasonLine(MakeState& state, std::string_view reason);

}  // namespace velm
