#pragma once

#include <string>
#include <vector>

namespace velm::link {

struct DriverOutcome {
  enum class Kind { kExited, kSignaled, kNotRun };
  Kind kind = Kind::kExited;
  int code = 0;  // the exit status, the signal number, or the errno value
};

// Runs argv[0], searched on PATH, with the environment and the standard
// streams inherited, and waits for it. Like system(), velm-link ignores
// SIGINT and SIGQUIT meanwhile: they are the driver's to act on.
DriverOutcome RunDriver(const std::vector<std::string>& argv);

// Ends velm-link as the signal ended the driver, so that a caller sees the
// same outcome (a shell loop stops on SIGINT only when its child died of it).
// velm-link itself leaves no core file behind.
[[noreturn]] void EndBySignal(int signal);

}  // namespace velm::link
