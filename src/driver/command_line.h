#pragma once

#include "driver/make_state.h"

namespace velm {

// ScriptFile, CommentMark and the options; the usage screen for an empty
// argument text; ends the run when the script file has no stamp.
void CommandLineStep(MakeState& state);
// The option fields from the options word in WordText.
void ParseOptions(MakeState& state);
// Jobs from the digits right behind "/J" in WordText: that many, at most
// 256; as many as the machine has processors without a number or with 0.
void JobsFromOption(MakeState& state);

}  // namespace velm
