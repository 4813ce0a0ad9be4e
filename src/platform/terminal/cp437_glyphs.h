#pragma once

#include <string>
#include <string_view>

namespace velm {

// The Unicode character a code page 437 byte shows as on the PC, the control
// codes included (1 is a smiling face); byte 0 is a blank.
char16_t Cp437Character(unsigned char byte);

// Appends how a code page 437 byte is shown on a terminal. In a UTF-8
// locale every byte becomes its Unicode character, the control codes
// included (as the PC shows them: 1 is a smiling face), so no byte turns
// into a terminal control. Otherwise the horizontal line (196) becomes '-'
// and every byte outside printable ASCII becomes '?'.
void AppendCp437Glyph(std::string& out, unsigned char byte, bool utf8);

// A text of velm's own as the terminal is to get it: each control byte (0
// to 31 and 127) as its code page 437 glyph, so that no name moves the
// cursor or sends a sequence; every other byte as it is.
std::string ShownText(std::string_view text, bool utf8);

}  // namespace velm
