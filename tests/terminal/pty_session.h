#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "child_process.h"

namespace velm::terminal_tests {

inline constexpr int kTerminalRows = 25;
inline constexpr int kTerminalColumns = 80;

// Runs the velm binary with a pseudo-terminal of 80 x 25 (or as wide as the
// options say) as its controlling
// terminal and standard input, output and error, in the terminal's usual
// modes but without echo unless the options ask for it (so typed-ahead keys
// do not show up in the output).
// Returns everything velm wrote, until it exited.
RunResult RunInTerminal(const RunOptions& options);

// The keyboard and the screen of a terminal velm runs under, for a test that
// acts while velm runs. Each wait gives up at the run's deadline.
class TerminalControl {
 public:
  TerminalControl(int master, Deadline deadline, std::string& output, pid_t program)
      : master_(master), deadline_(deadline), output_(output), program_(program) {}

  // Reads what velm and its commands write until the output so far holds
  // the text; false when it never came.
  bool WaitForOutput(std::string_view text);
  // Types the bytes on the keyboard.
  void Type(std::string_view keys);
  // Waits until everything typed has been read from the terminal.
  bool WaitUntilTypedIsRead();
  // Waits until the condition holds.
  bool WaitUntil(const std::function<bool()>& condition);
  // Sends the signal to the program that runs (velm).
  void Signal(int signal) const;
  // What velm and its commands have written so far, as the waits read it.
  const std::string& Output() const { return output_; }

 private:
  int master_;
  Deadline deadline_;
  std::string& output_;
  pid_t program_;
};

// Runs velm as RunInTerminal does, and runs `act` while it runs. The
// terminal's input is not line by line (so typed bytes count as waiting
// until read), and TOSTOP is set: a process that writes to the terminal
// while another group has its foreground is stopped, or, in velm's own
// orphaned group, has the write fail.
RunResult RunInTerminal(const RunOptions& options,
                        const std::function<void(TerminalControl&)>& act);

}  // namespace velm::terminal_tests
