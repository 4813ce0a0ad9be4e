#pragma once

#include <string>

namespace velm {

inline constexpr char kSgrReset[] = "\x1b[0m";

// The SGR sequence that shows a PC text attribute (low byte: bits 0-3 the
// foreground, bit 3 bright, bits 4-6 the background, bit 7 blinking).
// Attribute 7 is the terminal's own default colours, so ordinary text stays
// readable on light and dark themes. Without colour a bright foreground
// becomes bold and a coloured background reverse video.
std::string SgrSequence(int attribute, bool colour);

}  // namespace velm
