#include "driver/completion_report.h"

#include <cstdint>

#include "console/console.h"

namespace velm {

namespace {

// end - start + 9 in signed 32-bit arithmetic that wraps instead of
// overflowing; adding half the divisor rounds to the nearest second.
Ticks RoundedElapsed(Ticks start, Ticks end) {
  return static_cast<Ticks>(static_cast<std::uint32_t>(end) -
                            static_cast<std::uint32_t>(start) + 9U);
}

}  // namespace

void CompletionReport(MakeState& state) {
  state.MessageText = state.DryRun != 0 ? "Dry run completed:  " : "Make completed:  ";
  state.EndTicks = state.platform.TickCount();
  state.StartTicks = RoundedElapsed(state.StartTicks, state.EndTicks);
  EmptyLine(state);
  StatusText(state);
  PrintNumber(state, state.StartTicks / 18);
  PrintLine(state, "seconds.");
  EmptyLine(state);
  EndRun(state, ExitStatus::kSuccess);
}

}  // namespace velm
