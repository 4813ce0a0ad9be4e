#pragma once

#include "driver/make_state.h"

namespace velm {

// Opens the file named in WorkText; a file that cannot be opened stops the run.
void OpenScript(MakeState& state);
// The next line of the file, whole, into LineText; counts it in LineNumber.
void ReadPhysicalLine(MakeState& state);
// The content of the next script line into LineText; a line without the
// comment mark, or the end of the file, ends the run.
void ReadScriptLine(MakeState& state);

}  // namespace velm
