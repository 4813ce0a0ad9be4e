#include "piped_run.h"

namespace velm::terminal_tests {

RunResult RunWithPipedOutput(const RunOptions& options) {
  test_support::Launch launch = VelmLaunch(options);
  // Standard error apart, so what is compared is standard output alone.
  launch.error_apart = true;
  return ResultOf(test_support::RunProcess(launch));
}

}  // namespace velm::terminal_tests
