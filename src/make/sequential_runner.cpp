#include "make/sequential_runner.h"

#include "console/print.h"
#include "make/build_command.h"

namespace velm {

MaybeStop SequentialRunner::Compile(CompileJob job) {
  PrintCompileBlockHead(console_, options_, job);
  MaybeStop stop = RunBuildCommand(console_, commands_, job.command, CompileFailureMessage(job));
  EmptyLine(console_);
  if (stop) return stop;
  if (succeeded_) succeeded_(job);
  return std::nullopt;
}

MaybeStop SequentialRunner::AfterModule() {
  if (EscapePressed(console_)) return Stop::Fatal("ESC pressed");
  return std::nullopt;
}

MaybeStop DryRunner::Compile(CompileJob job) {
  PrintCompileBlockHead(console_, options_, job);
  EmptyLine(console_);
  return std::nullopt;
}

}  // namespace velm
