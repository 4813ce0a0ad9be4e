#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/commands.h"

namespace velm {

enum class TraceCategory { kCompile, kLink };

// One command of the run as the trace shows it.
struct TracedCommand {
  std::string name;  // the source compiled, or the executable linked
  TraceCategory category = TraceCategory::kCompile;
  std::string command;
  std::int64_t start = 0;     // microseconds from the run's start
  std::int64_t duration = 0;  // microseconds
  int slot = 0;
  CommandOutcome outcome;
};

// When a command began, and the slot it holds.
struct TraceStart {
  std::int64_t time = 0;
  int slot = 0;
};

// The commands a run ran, for /T: when each began and ended on the run's
// monotonic clock, and the slot it ran in, the lowest one free when it
// began. So a run of one command at a time uses slot 0 alone, and /J4
// slots 0 to 3, each taken again once its compile has ended. Off, it
// records nothing and reads no clock.
class RunTrace {
 public:
  // start: the clock's reading when the run began.
  RunTrace(Clock& clock, std::int64_t start, bool on);

  bool on() const { return on_; }
  // Microseconds since the run began; 0 when off.
  std::int64_t Now();

  // A command begins now, in the lowest slot free; the slot stays taken
  // until End or Abandon.
  TraceStart Begin();
  // The command has ended: it is recorded, and its slot is free again.
  void End(const TraceStart& start, std::string name, TraceCategory category, std::string command,
           CommandOutcome outcome);
  // The command was never run after all (the system refused to start it
  // for want of a resource): nothing is recorded, its slot is free again.
  void Abandon(const TraceStart& start);

  // The commands recorded, in the order they began (at the same moment, by
  // slot).
  std::vector<TracedCommand> Commands() const;

 private:
  Clock& clock_;
  std::int64_t start_;
  bool on_;
  std::set<int> taken_slots_;
  std::vector<TracedCommand> commands_;
};

}  // namespace velm
