#pragma once

#include "child_process.h"

namespace velm::terminal_tests {

// Runs the velm binary with standard output to a pipe and standard input
// from /dev/null, with the same environment as a terminal run (TERM names a
// real terminal), so only the pipe makes it plain. Returns what reached the
// pipe.
RunResult RunWithPipedOutput(const RunOptions& options);

}  // namespace velm::terminal_tests
