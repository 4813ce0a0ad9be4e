#pragma once

#include <string>

namespace velm {

// Appends how a code page 437 byte is shown on a terminal. In a UTF-8
// locale every byte becomes its Unicode character, the control codes
// included (as the PC shows them: 1 is a smiling face), so no byte turns
// into a terminal control. Otherwise the horizontal line (196) becomes '-'
// and every byte outside printable ASCII becomes '?'.
void AppendCp437Glyph(std::string& out, unsigned char byte, bool utf8);

}  // namespace velm
