#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "common/process_runner.h"

namespace velm::terminal_tests {

// How one run of the velm binary is started.
struct RunOptions {
  std::vector<std::string> arguments;  // after the program name
  std::string directory;               // the working directory
  // Set after the defaults (TERM, the UTF-8 locale, no NO_COLOR), replacing
  // them; an empty value is set as empty, not removed.
  std::vector<std::pair<std::string, std::string>> environment;
  // Bytes waiting on the terminal before velm starts (pty runs only).
  std::string typed_ahead;
  // The program to run in velm's place; empty: the velm binary.
  std::string program = {};
  // The terminal echoes what is typed, as a user's does (pty runs only);
  // otherwise it does not, so typed-ahead keys do not show in the output.
  bool echo = false;
  // The terminal's width (pty runs only); its height stays 25 rows.
  int columns = 80;
};

inline constexpr int kNoExitStatus = -1;

struct RunResult {
  std::string output;
  // The run did not end in time and was killed: the test fails instead of
  // hanging.
  bool timed_out = false;
  // The exit status, or kNoExitStatus when a signal ended the process.
  int exit_status = kNoExitStatus;
  // The signal that ended the process; 0 when it exited.
  int signal = 0;
  // velm's process id, which is also its process group's.
  pid_t process_id = 0;
  // The terminal's modes after the run are those it had before (pty runs
  // only).
  bool modes_kept = true;
};

using Deadline = std::chrono::steady_clock::time_point;

// Long enough for a loaded CI machine and a sanitizer build; a run takes a
// fraction of a second.
Deadline RunDeadline();

// The velm binary started as the options say, with the environment of a
// terminal run; the streams are for the caller to set.
test_support::Launch VelmLaunch(const RunOptions& options);

// How the run ended, as these tests look at it.
RunResult ResultOf(const test_support::ProcessResult& ended);

}  // namespace velm::terminal_tests
