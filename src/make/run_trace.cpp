/*
 * Pairs each command's start with its end to make a timed record. The caller hands what Begin
 * returned to End or Abandon once; a second time could free a slot another command has since
 * taken.
 */
#include "make/run_trace.h"

#include <algorithm>
#include <utility>

namespace velm {

RunTrace::RunTrace(Clock& clock, std::int64_t start, bool on)
    : clock_(clock), start_(start), on_(on) {}

std::int64_t RunTrace::Now() { return on_ ? clock_.Microseconds() - start_ : 0; }

TraceStart RunTrace::Begin() {
  if (!on_) return {};
  // With slots 0 and 2 taken this stops at 1, so the numbers stay below the most commands ever
  // running together.
  int slot = 0;
  while (taken_slots_.count(slot) != 0) ++slot;
  taken_slots_.insert(slot);
  return {Now(), slot};
}

void RunTrace::End(const TraceStart& start, std::string name, TraceCategory category,
                   std::string command, CommandOutcome outcome) {
  if (!on_) return;
  taken_slots_.erase(start.slot);
  commands_.push_back({std::move(name), category, std::move(command), start.time,
                       Now() - start.time, start.slot, std::move(outcome)});
}

void RunTrace::Abandon(const TraceStart& start) {
  if (on_) taken_slots_.erase(start.slot);
}

std::vector<TracedCommand> RunTrace::Commands() const {
  std::vector<TracedCommand> commands = commands_;
  // Recorded as they ended: under /J a long compile ends after later ones.
  std::stable_sort(commands.begin(), commands.end(),
                   [](const TracedCommand& a, const TracedCommand& b) {
                     // Starts within the same microsecond fall back to the slot.
                     return a.start != b.start ? a.start < b.start : a.slot < b.slot;
                   });
  return commands;
}

}  // namespace velm
