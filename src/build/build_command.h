#pragma once

#include <string>
#include <string_view>

#include "driver/make_state.h"

namespace velm {

// Runs a compile or link command. An interpreter that could not be started
// is reported right where the command's own output would be. Gives the text
// the run is to stop with, or an empty text when the command succeeded.
std::string RunBuildCommand(MakeState& state, const std::string& command,
                            std::string_view failure_message);

}  // namespace velm
