#pragma once

#include "core/options.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace velm {

// The whole seconds from start_ticks to end_ticks, rounded to the nearest
// (a half counts upward), at the report's 18 ticks a second.
Ticks ReportedSeconds(Ticks start_ticks, Ticks end_ticks);

// "Make completed:  " (or "Dry run completed:  ") as a status line, then
// the seconds the make took.
void CompletionReport(Console& console, const Options& options, Ticks start_ticks, Ticks end_ticks);

}  // namespace velm
