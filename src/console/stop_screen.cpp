/*
 * Writes the closing output that a Stop's kind calls for, then returns, so ending the run is left
 * to the caller.
 */
#include "console/stop_screen.h"

#include "console/print.h"

namespace velm {

void ShowStop(Console& console, const Stop& stop) {
  switch (stop.kind) {
    case Stop::Kind::kFatal:
      StatusText(console, stop.message + ".  Make terminated.");
      // StatusText leaves its line open.
      EmptyLine(console);
      return;
    case Stop::Kind::kLineError:
      EmptyLine(console);
      PrintText(console, "Make error in line ");
      PrintNumberLine(console, stop.line_number);
      return;
    case Stop::Kind::kMissingFiles:
      Beep(console);
      return;
    case Stop::Kind::kSilent:
      return;
  }
}

}  // namespace velm
