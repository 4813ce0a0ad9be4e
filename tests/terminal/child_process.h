#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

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
};

inline constexpr int kNoExitStatus = -1;

struct RunResult {
  std::string output;
  // The run did not end in time and was killed: the test fails instead of
  // hanging.
  bool timed_out = false;
  // The exit status, or kNoExitStatus when a signal ended the process.
  int exit_status = kNoExitStatus;
};

using Deadline = std::chrono::steady_clock::time_point;

// Long enough for a loaded CI machine and a sanitizer build; a run takes a
// fraction of a second.
Deadline RunDeadline();

// argv and envp for execve, built before fork so that the child calls only
// async-signal-safe functions.
class ExecImage {
 public:
  explicit ExecImage(const RunOptions& options);

  // chdir and execve; the child ends with 127 when either fails.
  [[noreturn]] void ExecInChild() const;

 private:
  std::string directory_;
  std::vector<std::string> argumentTexts_;
  std::vector<std::string> environmentTexts_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

// Appends what fd delivers until its writers are gone: end of file, or EIO,
// which a pseudo-terminal master reports once the terminal side is closed.
// False when the deadline passed first.
bool ReadUntilClosed(int fd, Deadline deadline, std::string& output);

// Waits for the child; past the deadline it is killed and timed_out set.
void WaitForChild(pid_t pid, Deadline deadline, RunResult& result);

}  // namespace velm::terminal_tests
