#pragma once

#include "child_process.h"

namespace velm::terminal_tests {

inline constexpr int kTerminalRows = 25;
inline constexpr int kTerminalColumns = 80;

// Runs the velm binary with a pseudo-terminal of 80 x 25 as its controlling
// terminal and standard input, output and error, in the terminal's usual
// modes but without echo (so typed-ahead keys do not show up in the output).
// Returns everything velm wrote, until it exited.
RunResult RunInTerminal(const RunOptions& options);

}  // namespace velm::terminal_tests
