#pragma once

#include <string_view>

#include "driver/make_state.h"

namespace velm {

// Opens the file named in WorkText; a file that cannot be opened stops the run.
void OpenScript(MakeState& state);
// The next line of the file, whole, into LineText; counts it in LineNumber.
void ReadPhysicalLine(MakeState& state);
// Reads the next line as ReadPhysicalLine does (LineNumber, AtEndOfFile)
// and tells whether it holds key, with the letter case of a to z ignored.
// The line is searched, not kept: LineText holds no more of it than a key
// spanning two pieces needs, so a line of any length costs no memory.
bool SearchPhysicalLine(MakeState& state, std::string_view key);
// The content of the next script line into LineText; a line without the
// comment mark, or the end of the file, ends the run.
void ReadScriptLine(MakeState& state);

}  // namespace velm
