#pragma once

namespace velm {

// How a run ends, as the process exit status.
enum class ExitStatus : int {
  kSuccess = 0,  // the make completed, or the usage screen was shown
  kFailure = 1,  // every other end
  // Ended by a Ctrl-C that reached velm: the process ends as Ctrl-C ends
  // one (POSIX: by SIGINT, which a shell reports as 130; Windows: with
  // STATUS_CONTROL_C_EXIT).
  kInterrupted = 130,
};

}  // namespace velm
