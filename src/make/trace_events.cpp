/*
 * Builds the trace's JSON in one string by plain appending. AppendEventHead stops right after the
 * "status" key, so its caller must append exactly one JSON value and then the two closing braces.
 * The run's own status is free text and is escaped; a command's comes from AppendStatus.
 */
#include "make/trace_events.h"

#include <string_view>

#include "base/json_string.h"

namespace velm {

namespace {

using Kind = CommandOutcome::Kind;

// Appends a bare number for an exit status, so code 2 gives 2, and a quoted string otherwise, such
// as "signal 9". These strings hold nothing that needs escaping.
void AppendStatus(std::string& out, const CommandOutcome& outcome) {
  switch (outcome.kind) {
    case Kind::kExited:
      out += std::to_string(outcome.code);
      return;
    case Kind::kInterrupted:
      out += "\"interrupted\"";
      return;
    case Kind::kSignaled:
      out += "\"signal " + std::to_string(outcome.code) + "\"";
      return;
    case Kind::kCouldNotStart:
    case Kind::kNoResources:
      out += "\"not started\"";
      return;
    case Kind::kTooLong:
      out += "\"too long\"";
      return;
    case Kind::kWantsTerminal:
      out += "\"wants the terminal\"";
      return;
  }
}

// One complete event, up to its "args", which the caller closes.
void AppendEventHead(std::string& out, std::string_view name, std::string_view category,
                     std::int64_t start, std::int64_t duration, int slot,
                     std::string_view command) {
  out += "  {\"name\": ";
  AppendJsonString(out, name);
  out += ", \"cat\": \"";
  // Goes in unescaped, so a category must hold no quote or backslash.
  out += category;
  out += "\", \"ph\": \"X\", \"ts\": " + std::to_string(start) +
         ", \"dur\": " + std::to_string(duration) +
         ", \"pid\": 1, \"tid\": " + std::to_string(slot) + ", \"args\": {\"command\": ";
  AppendJsonString(out, command);
  out += ", \"status\": ";
}

}  // namespace

std::string TraceEventsText(const TracedRun& run, std::span<const TracedCommand> commands) {
  std::string out = "{\"traceEvents\": [\n";
  AppendEventHead(out, "velm", "run", 0, run.duration, 0, run.command);
  AppendJsonString(out, run.status);
  out += "}}";
  for (const TracedCommand& command : commands) {
    // The run's event always comes first, so a comma before each command's event leaves none
    // trailing, which JSON forbids.
    out += ",\n";
    AppendEventHead(out, command.name,
                    command.category == TraceCategory::kLink ? "link" : "compile", command.start,
                    command.duration, command.slot, command.command);
    AppendStatus(out, command.outcome);
    out += "}}";
  }
  out += "\n], \"displayTimeUnit\": \"ms\"}\n";
  return out;
}

}  // namespace velm
