#pragma once

#include "platform/console.h"

namespace velm {

// Clears the screen, draws the banner line and the rule; later output
// begins at row 6, column 1.
void BannerScreen(Console& console);

}  // namespace velm
