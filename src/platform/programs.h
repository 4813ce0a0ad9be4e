#pragma once

#include <string>
#include <utility>
#include <vector>

namespace velm {

struct ProgramOutcome {
  enum class Kind {
    kExited,       // code is the exit status
    kInterrupted,  // ended by Ctrl-C
    kSignaled,     // code is the signal that ended it
    kNotRun,       // code is the system's error number
  };
  ProgramOutcome(Kind kind = Kind::kExited, int code = 0, std::string reason = {})
      : kind(kind), code(code), reason(std::move(reason)) {}

  Kind kind;
  int code;
  std::string reason;  // kSignaled, kNotRun: what happened, as the system says it
};

// Programs run as they are, beside the commands velm runs through the
// interpreter: what velm-link needs to run the C compiler driver.
class Programs {
 public:
  virtual ~Programs() = default;

  // Runs argv[0], searched on PATH, with the environment and the standard
  // streams inherited, and waits for it. Ctrl-C and the quit key are the
  // program's to act on meanwhile.
  virtual ProgramOutcome RunProgram(const std::vector<std::string>& argv) = 0;
};

}  // namespace velm
