#pragma once

#include "core/stop.h"
#include "platform/console.h"

namespace velm {

// What the stop shows as the run ends: a fatal stop's message with
// ".  Make terminated." as a status line and a line end, a script line's
// error, or the bell.
void ShowStop(Console& console, const Stop& stop);

}  // namespace velm
