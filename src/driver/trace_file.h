#pragma once

#include <string>

#include "core/stop.h"
#include "make/run_trace.h"
#include "platform/console.h"
#include "platform/files.h"

namespace velm {

// Puts velm_trace.json in the current directory, atomically, for a run
// that ran a command: the run from its start until now, ended as the stop
// says (none: completed), and every command traced. A run that ran none
// leaves the file as it was. A failure to write it is told as a plain line;
// the run's outcome stands.
void WriteTraceFile(Console& console, Files& files, RunTrace& trace,
                    const std::string& command_tail, const MaybeStop& stop);

// "Error:  Cannot write velm_trace.json: " and the reason.
std::string TraceUnwritableLine(const std::string& reason);

}  // namespace velm
