#pragma once

namespace velm {

// How a run ends, as the process exit status.
enum class ExitStatus : int {
  kSuccess = 0,  // the make completed, or the usage screen was shown
  kFailure = 1,  // every other end
};

}  // namespace velm
