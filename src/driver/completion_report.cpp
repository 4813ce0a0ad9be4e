#include "driver/completion_report.h"

#include <cstdint>

#include "console/print.h"

namespace velm {

Ticks ReportedSeconds(Ticks start_ticks, Ticks end_ticks) {
  // end - start + 9 in signed 32-bit arithmetic that wraps instead of
  // overflowing; adding half the divisor rounds to the nearest second.
  const auto rounded = static_cast<Ticks>(static_cast<std::uint32_t>(end_ticks) -
                                          static_cast<std::uint32_t>(start_ticks) + 9U);
  return rounded / 18;
}

void CompletionReport(Console& console, const Options& options, Ticks start_ticks,
                      Ticks end_ticks) {
  EmptyLine(console);
  StatusText(console, options.dry_run ? "Dry run completed:  " : "Make completed:  ");
  PrintNumber(console, ReportedSeconds(start_ticks, end_ticks));
  PrintLine(console, "seconds.");
  EmptyLine(console);
}

}  // namespace velm
