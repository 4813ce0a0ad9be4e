#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/captured_output.h"

namespace velm {

struct CommandOutcome {
  enum class Kind {
    kExited,         // code is the exit status
    kInterrupted,    // ended by Ctrl-C, as the platform tells it
    kSignaled,       // code is the signal that ended it
    kCouldNotStart,  // the interpreter could not be started
    kTooLong,        // longer than the system passes to a program: not started
    // Not started for want of a resource that a command ending frees: a
    // descriptor, a process, memory.
    kNoResources,
    // A started command the terminal stopped (it read or wrote the terminal
    // from the background): ended, as it would never go on.
    kWantsTerminal,
  };
  CommandOutcome(Kind kind = Kind::kExited, int code = 0, std::string reason = {})
      : kind(kind), code(code), reason(std::move(reason)) {}

  Kind kind;
  int code;
  std::string reason;  // kNoResources: which, as the system says it

  bool Succeeded() const { return kind == Kind::kExited && code == 0; }
};

// The files a command is run to write, the one it makes first (a compile's
// object, then its depfile). Should the command not succeed (it fails, is
// interrupted, or its group is ended, also by a signal that ends velm) and
// the first of them no longer be as it was when the command started (its
// time, its size, or whether it is there at all), it is a partial one: they
// are all deleted before the outcome is delivered, so that nothing takes it
// for a built one. A file the command did not touch is left alone.
using CommandOutputs = std::vector<std::string>;

// A started command, told apart from the others running.
using CommandId = int;

// A started command that has ended, with everything it wrote.
struct FinishedCommand {
  CommandId id = 0;
  CommandOutcome outcome;
  CapturedOutput output;  // standard output and standard error, in the order written
};

// The commands of a run, each through the command interpreter.
class Commands {
 public:
  virtual ~Commands() = default;

  // Runs the command with velm's standard streams and waits for it.
  virtual CommandOutcome RunCommand(const std::string& command, const CommandOutputs& outputs) = 0;
  // Starts the command with its standard output and standard error captured
  // through one pipe and standard input empty, and returns at once. A
  // command that cannot be started is delivered by WaitForCommand like any
  // other, with its outcome.
  virtual CommandId StartCommand(const std::string& command, const CommandOutputs& outputs) = 0;
  // Waits up to timeout_ms milliseconds for the next started command to
  // finish; nothing when none finished in that time or none is running.
  virtual std::optional<FinishedCommand> WaitForCommand(int timeout_ms) = 0;
  // Passes Ctrl-C to every started command still running.
  virtual void InterruptCommands() = 0;
  // Whether Ctrl-C has reached velm itself while a command ran (for a
  // command that had the terminal, one typed there); the platform has passed
  // it to the started commands already.
  virtual bool InterruptReceived() = 0;
  // How many commands the machine can run at once.
  virtual int ProcessorCount() = 0;
  // The name of the interpreter commands run through, as messages show it.
  virtual std::string InterpreterName() = 0;
};

}  // namespace velm
