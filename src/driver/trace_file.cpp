/*
 * Turns the commands a run traced into a JSON timeline on disk, called once the run's stop is
 * known so that the file can say how it ended.
 */
#include "driver/trace_file.h"

#include <vector>

#include "console/print.h"
#include "make/trace_events.h"

namespace velm {

namespace {

constexpr const char* kTraceFileName = "velm_trace.json";

std::string RunStatus(const MaybeStop& stop) {
  if (!stop) return "completed";
  // Only a fatal stop hands on its own message; the other kinds share one word.
  return stop->kind == Stop::Kind::kFatal ? stop->message : "stopped";
}

}  // namespace

std::string TraceUnwritableLine(const std::string& reason) {
  return std::string("Error:  Cannot write ") + kTraceFileName + ": " + reason;
}

void WriteTraceFile(Console& console, Files& files, RunTrace& trace,
                    const std::string& command_tail, const MaybeStop& stop) {
  const std::vector<TracedCommand> commands = trace.Commands();
  if (commands.empty()) return;
  // The end time is read before the file is written, so the writing is not counted in the run.
  const TracedRun run{"velm " + command_tail, RunStatus(stop), trace.Now()};
  // A link of that name is not followed: the trace is velm's own file.
  const FileWrite written = files.WriteFileAtomically(
      kTraceFileName, TraceEventsText(run, commands), Files::LinkAtName::kRefused);
  if (!written.ok()) PrintLine(console, TraceUnwritableLine(*written.failure));
}

}  // namespace velm
