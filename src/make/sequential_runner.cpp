#include "make/sequential_runner.h"

#include "console/print.h"
#include "make/build_command.h"

namespace velm {

MaybeStop SequentialRunner::Compile(CompileJob job) {
  PrintCompileBlockHead(console_, options_, job);
  const CommandOutcome outcome =
      RunBuildCommand(console_, commands_, trace_, job.command, CompileOutputs(job),
                      job.source_file, TraceCategory::kCompile);
  EmptyLine(console_);
  if (outcome.Succeeded()) {
    if (succeeded_) succeeded_(job);
    return std::nullopt;
  }
  const std::string message = StopMessage(outcome, CompileFailureMessage(job));
  // Ctrl-C stops the run whatever /K says, also one that reached velm and
  // that the compile trapped to fail of its own.
  if (options_.keep_going && outcome.kind != CommandOutcome::Kind::kInterrupted &&
      !commands_.InterruptReceived()) {
    if (!first_failure_) first_failure_ = message;
    return std::nullopt;
  }
  return StopWith(message);
}

MaybeStop SequentialRunner::AfterModule() {
  if (EscapePressed(console_)) return StopWith("ESC pressed");
  return std::nullopt;
}

MaybeStop SequentialRunner::Finish() {
  if (first_failure_) return Stop::Fatal(*first_failure_);
  return std::nullopt;
}

// A failure's stop wins, as it does when compiles run beside each other.
Stop SequentialRunner::StopWith(std::string_view message) const {
  return Stop::Fatal(first_failure_.value_or(std::string(message)));
}

MaybeStop DryRunner::Compile(CompileJob job) {
  PrintCompileBlockHead(console_, options_, job);
  EmptyLine(console_);
  return std::nullopt;
}

}  // namespace velm
