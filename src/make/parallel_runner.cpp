#include "make/parallel_runner.h"

#include <string>
#include <utility>
#include <vector>

#include "console/print.h"
#include "make/build_command.h"

namespace velm {

namespace {

// The longest velm waits for a compile before it looks at the keyboard
// again, so Escape is noticed while long compiles run.
constexpr int kKeyPollMilliseconds = 100;
// The progress line is drawn again at most every 100 ms: two ticks.
constexpr Ticks kProgressTicks = 2;

// The line shown while the run waits: "[5/32] 4 running: parser.c lexer.c
// eval.c main.c", the modules done (found up to date, or compiled) of those
// the script has, then the running compiles' sources; once Escape or a
// failure has stopped new starts, "stopping: waiting for 3 running
// compiles: eval.c ...".
std::string ProgressLine(int done, int modules, const std::vector<std::string>& running,
                         bool stopping) {
  const std::string count = std::to_string(running.size());
  std::string line =
      stopping
          ? "stopping: waiting for " + count +
                (running.size() == 1 ? " running compile:" : " running compiles:")
          : "[" + std::to_string(done) + "/" + std::to_string(modules) + "] " + count + " running:";
  for (const std::string& source : running) line += " " + source;
  return line;
}

}  // namespace

bool ParallelRunner::Stopping() const {
  return (blocks_.AnyFailed() && !options_.keep_going) || escape_ || interrupted_ ||
         refused_stop_.has_value();
}

void ParallelRunner::AwaitObject(const std::string& object_file) {
  // Two compiles of one object would write it at once; the later waits, as
  // it would in a run of one compile after another, also for one refused
  // that is still to run (a run that stops runs it no more).
  while (blocks_.Writes(object_file) || (blocks_.WillWrite(object_file) && !Stopping())) {
    WaitForOne();
  }
}

MaybeStop ParallelRunner::Compile(CompileJob job) {
  compiling_module_ = true;
  while ((blocks_.Running() >= options_.jobs || blocks_.AnyRefused()) && !Stopping()) {
    WaitForOne();
  }
  // A compile that could not be started, or failed at once, stops the run
  // before the next one starts, though a slot is free.
  CollectEnded();
  if (Stopping()) return std::nullopt;
  const TraceStart traced = trace_.Begin();
  const CommandId id = commands_.StartCommand(job.command, CompileOutputs(job));
  blocks_.Add(std::move(job), id, traced);
  return std::nullopt;
}

MaybeStop ParallelRunner::AfterModule() {
  if (!compiling_module_) ++up_to_date_;
  compiling_module_ = false;
  LookForStop();
  return std::nullopt;
}

MaybeStop ParallelRunner::Finish() {
  while (blocks_.Running() > 0 || (blocks_.AnyRefused() && !Stopping())) WaitForOne();
  blocks_.DropRefused();
  console_.EraseProgress();
  progress_.reset();
  blocks_.PrintHeldBack(console_, commands_, options_);
  std::string message = blocks_.FirstStopMessage();
  if (message.empty() && interrupted_) message = kInterruptedMessage;
  if (!message.empty()) return Stop::Fatal(message);
  if (refused_stop_) return refused_stop_;
  if (escape_) return Stop::Fatal("ESC pressed");
  return std::nullopt;
}

void ParallelRunner::WaitForOne() {
  RestartRefused();
  ShowProgress();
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
  if (finished->outcome.kind == CommandOutcome::Kind::kNoResources) {
    Refused(*finished);
    return;
  }
  // Ctrl-C that ended one compile is meant for all of them.
  if (finished->outcome.kind == CommandOutcome::Kind::kInterrupted && !interrupted_) {
    interrupted_ = true;
    commands_.InterruptCommands();
  }
  if (const CompileJob* succeeded = blocks_.Finish(std::move(*finished), interrupted_)) {
    if (succeeded_) succeeded_(*succeeded);
  }
  if (blocks_.BlockReady()) {
    console_.EraseProgress();
    progress_.reset();
    blocks_.PrintFinished(console_, commands_, options_);
  }
}

void ParallelRunner::Refused(const FinishedCommand& finished) {
  blocks_.Refused(finished.id);
  finished_at_refusal_ = blocks_.Finished();
  // Nothing running would free what is missing.
  if (blocks_.Running() == 0 && !refused_stop_) {
    refused_stop_ =
        Stop::Fatal("Cannot run " + commands_.InterpreterName() + ": " + finished.outcome.reason);
  }
}

void ParallelRunner::RestartRefused() {
  // Once a compile has ended since the refusal, what it held is free.
  if (!blocks_.AnyRefused() || Stopping() || blocks_.Finished() == finished_at_refusal_) return;
  const TraceStart traced = trace_.Begin();
  const CompileJob& refused = blocks_.FirstRefused();
  blocks_.Restarted(commands_.StartCommand(refused.command, CompileOutputs(refused)), traced);
}

// The platform has passed a Ctrl-C that reached velm on to the compiles
// already. Once the run is stopping, keys are left alone: a failure's stop
// wins over Escape.
void ParallelRunner::LookForStop() {
  if (commands_.InterruptReceived()) interrupted_ = true;
  if (!Stopping() && EscapePressed(console_)) escape_ = true;
}

void ParallelRunner::ShowProgress() {
  if (blocks_.Running() == 0) return;
  std::string line = ProgressLine(up_to_date_ + blocks_.Finished(), module_count_,
                                  blocks_.RunningSources(), Stopping());
  if (progress_ == line) return;
  const Ticks now = clock_.TickCount();
  if (progress_ && now - progress_drawn_ < kProgressTicks) return;
  console_.ShowProgress(line);
  progress_ = std::move(line);
  progress_drawn_ = now;
}

}  // namespace velm
