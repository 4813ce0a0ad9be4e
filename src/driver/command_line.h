#pragma once

#include "driver/make_state.h"

namespace velm {

// ScriptFile, CommentMark and the options; the usage screen for an empty
// argument text; ends the run when the script file has no stamp.
void CommandLineStep(MakeState& state);
// The six option fields from the options word in WordText.
void ParseOptions(MakeState& state);

}  // namespace velm
