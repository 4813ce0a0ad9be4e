#pragma once

#include <string_view>

#include "driver/make_state.h"

namespace velm {

// Whether the blocks show why they run: /W, or /N, which implies it.
bool ReasonsShown(const MakeState& state);

// "Reason:  " and the cause, as a line of its own, when reasons are shown.
void PrintReasonLine(MakeState& state, std::string_view reason);

}  // namespace velm
