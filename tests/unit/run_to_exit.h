#pragma once

// Runs one step of velm on the fake platform, which ends a run by throwing.

#include <optional>

#include "fake/fake_platform.h"

namespace velm {

// The exit status when the step ended the run, nothing when it returned.
template <typename Step>
std::optional<int> RunToExit(Step step) {
  try {
    step();
  } catch (const ExitCalled& exit) {
    return exit.status;
  }
  return std::nullopt;
}

}  // namespace velm
