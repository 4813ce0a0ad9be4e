#pragma once

#include <cstdint>

namespace velm {

// The console cell attribute that shows a PC text attribute. The console
// takes the PC's colour bits as they are, except that attribute 7 is the
// console's own colours (`own`, as velm found them), so ordinary text looks
// as the user set the console up; the blink bit, which the console would
// take for a bright background, is dropped. Without colour (NO_COLOR) every
// cell has the console's own colours, a bright foreground is made intense and
// a coloured background is shown in reverse video, so the layout stays.
std::uint16_t ConsoleAttribute(int attribute, std::uint16_t own, bool colour);

}  // namespace velm
