#include "piped_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace velm::terminal_tests {

namespace {

void Check(bool ok, const char* what) {
  if (!ok)
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

RunResult RunWithPipedOutput(const RunOptions& options) {
  const ExecImage image(options);
  int ends[2];
  Check(pipe2(ends, O_CLOEXEC) == 0, "pipe2");
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  Check(input >= 0, "open /dev/null");

  const Deadline deadline = RunDeadline();
  pid_t pid = fork();
  Check(pid >= 0, "fork");
  if (pid == 0) {
    if (dup2(input, STDIN_FILENO) < 0 || dup2(ends[1], STDOUT_FILENO) < 0) {
      _exit(127);
    }
    image.ExecInChild();
  }
  close(input);
  close(ends[1]);

  RunResult result;
  if (!ReadUntilClosed(ends[0], deadline, result.output))
    result.timed_out = true;
  close(ends[0]);
  WaitForChild(pid, deadline, result);
  return result;
}

}  // namespace velm::terminal_tests
