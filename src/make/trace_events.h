#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "make/run_trace.h"

namespace velm {

// The whole run, as the trace's first event shows it.
struct TracedRun {
  std::string command;  // "velm" and the command tail
  // "completed", or the message the run stopped with ("Compile error in
  // main.c", "CTRL-C pressed").
  std::string status;
  std::int64_t duration = 0;  // microseconds from the run's start to its end
};

/* The bytes of velm_trace.json, in the Trace Event Format that Perfetto and
   chrome://tracing open: one complete event ("ph": "X") for the run, then
   one per command in the order given, one event a line, LF line ends:

     {"traceEvents": [
       {"name": "velm", "cat": "run", "ph": "X", "ts": 0, "dur": 906512, "pid": 1,
        "tid": 0, "args": {"command": "velm main.c /2/J2/T", "status": "completed"}},
       {"name": "main.c", "cat": "compile", "ph": "X", "ts": 1204, "dur": 80113,
        "pid": 1, "tid": 0, "args": {"command": "cc -c main.c", "status": 0}},
       ...
     ], "displayTimeUnit": "ms"}

   (each event on one line in the file). Keys stand in that order. "ts" and
   "dur" are whole microseconds from the run's start; "tid" is the slot the
   command ran in, and the run's own event stands on slot 0, around the
   commands there, as a viewer nests it. A command's "cat" is "compile" or
   "link", its "name" the source or the executable. Its "status" is the
   exit status as a number, or a word: "interrupted" (ended by Ctrl-C, or a
   shell's 130 for it), "signal N" (ended by signal N), "not started" (the
   interpreter could not be started) or "too long" (longer than the system
   passes on). Strings are escaped as AppendJsonString escapes them. */
std::string TraceEventsText(const TracedRun& run, std::span<const TracedCommand> commands);

}  // namespace velm
