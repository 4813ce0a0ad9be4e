#include "make/parallel_runner.h"

#include <string>
#include <utility>

#include "console/print.h"
#include "make/build_command.h"

namespace velm {

namespace {

// The longest velm waits for a compile before it looks at the keyboard
// again, so Escape is noticed while long compiles run.
constexpr int kKeyPollMilliseconds = 100;

}  // namespace

bool ParallelRunner::Stopping() const { return blocks_.AnyFailed() || escape_ || interrupted_; }

MaybeStop ParallelRunner::Compile(CompileJob job) {
  while (blocks_.Running() >= options_.jobs && !Stopping()) WaitForOne();
  // A compile that could not be started, or failed at once, stops the run
  // before the next one starts, though a slot is free.
  CollectEnded();
  if (Stopping()) return std::nullopt;
  const CommandId id = commands_.StartCommand(job.command);
  blocks_.Add(std::move(job), id);
  return std::nullopt;
}

MaybeStop ParallelRunner::AfterModule() {
  LookForStop();
  return std::nullopt;
}

MaybeStop ParallelRunner::Finish() {
  while (blocks_.Running() > 0) WaitForOne();
  std::string message = blocks_.FirstStopMessage();
  if (message.empty() && interrupted_) message = kInterruptedMessage;
  if (!message.empty()) return Stop::Fatal(message);
  if (escape_) return Stop::Fatal("ESC pressed");
  return std::nullopt;
}

void ParallelRunner::WaitForOne() {
  Collect(commands_.WaitForCommand(kKeyPollMilliseconds));
  LookForStop();
}

void ParallelRunner::CollectEnded() {
  while (blocks_.Running() > 0) {
    std::optional<FinishedCommand> finished = commands_.WaitForCommand(0);
    if (!finished) return;
    Collect(std::move(finished));
  }
}

void ParallelRunner::Collect(std::optional<FinishedCommand> finished) {
  // Asked first: a compile collected once the Ctrl-C has reached velm
  // ended after it was passed on.
  if (commands_.InterruptReceived()) interrupted_ = true;
  if (!finished) return;
  // Ctrl-C that ended one compile is meant for all of them.
  if (finished->outcome.kind == CommandOutcome::Kind::kInterrupted && !interrupted_) {
    interrupted_ = true;
    commands_.InterruptCommands();
  }
  if (const CompileJob* succeeded = blocks_.Finish(std::move(*finished), interrupted_)) {
    if (succeeded_) succeeded_(*succeeded);
  }
  blocks_.PrintFinished(console_, commands_, options_);
}

// The platform has passed a Ctrl-C that reached velm on to the compiles
// already. Once the run is stopping, keys are left alone: a failure's stop
// wins over Escape.
void ParallelRunner::LookForStop() {
  if (commands_.InterruptReceived()) interrupted_ = true;
  if (!Stopping() && EscapePressed(console_)) escape_ = true;
}

}  // namespace velm
