#pragma once

#include "platform/console.h"

namespace velm {

// How velm is called and a script template, below the banner screen; the
// cursor ends at row 24, column 1.
void UsageScreen(Console& console);

}  // namespace velm
