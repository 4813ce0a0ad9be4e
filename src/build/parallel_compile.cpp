#include "build/parallel_compile.h"

#include <optional>
#include <string>
#include <utility>

#include "build/build_command.h"
#include "build/compile_blocks.h"
#include "build/compile_job.h"
#include "console/console.h"
#include "depend/rebuild.h"

namespace velm {

namespace {

// The longest velm waits for a compile before it looks at the keyboard
// again, so Escape is noticed while long compiles run.
constexpr int kKeyPollMilliseconds = 100;

class ParallelCompile {
 public:
  explicit ParallelCompile(MakeState& state) : state_(state) {}

  void Run() {
    const int module_count = state_.SourceCount;
    for (state_.LoopIndex = 1; state_.LoopIndex <= module_count && !Stopping();
         ++state_.LoopIndex) {
      PrepareModule(state_);
      CompileTest(state_);
      if (state_.CompileNeeded) StartModule();
      LookForStop();
    }
    while (blocks_.Running() > 0) WaitForOne();
    StopIfAsked();
  }

 private:
  bool Stopping() const { return blocks_.AnyFailed() || escape_ || interrupted_; }

  void StartModule() {
    CompileJob job = MakeCompileJob(state_);
    state_.CompileCommand = job.command;
    while (blocks_.Running() >= state_.Jobs && !Stopping()) WaitForOne();
    // A compile that could not be started, or failed at once, stops the run
    // before the next one starts, though a slot is free.
    CollectEnded();
    if (Stopping()) return;
    const CommandId id = state_.platform.StartCommand(job.command);
    blocks_.Add(std::move(job), id);
  }

  void WaitForOne() {
    Collect(state_.platform.WaitForCommand(kKeyPollMilliseconds));
    LookForStop();
  }

  // Every compile that has ended by now, without waiting.
  void CollectEnded() {
    while (blocks_.Running() > 0) {
      std::optional<FinishedCommand> finished = state_.platform.WaitForCommand(0);
      if (!finished) return;
      Collect(std::move(finished));
    }
  }

  void Collect(std::optional<FinishedCommand> finished) {
    // Asked first: a compile collected once the Ctrl-C has reached velm
    // ended after it was passed on.
    if (state_.platform.InterruptReceived()) interrupted_ = true;
    if (!finished) return;
    // Ctrl-C that ended one compile is meant for all of them.
    if (finished->outcome.kind == CommandOutcome::Kind::kInterrupted && !interrupted_) {
      interrupted_ = true;
      state_.platform.InterruptCommands();
    }
    blocks_.Finish(std::move(*finished), interrupted_);
    blocks_.PrintFinished(state_);
  }

  // The platform has passed a Ctrl-C that reached velm on to the compiles
  // already. Once the run is stopping, keys are left alone: a failure's stop
  // wins over Escape.
  void LookForStop() {
    if (state_.platform.InterruptReceived()) interrupted_ = true;
    if (!Stopping() && EscapeWaiting(state_)) escape_ = true;
  }

  void StopIfAsked() {
    std::string message = blocks_.FirstStopMessage();
    if (message.empty() && interrupted_) message = kInterruptedMessage;
    if (!message.empty()) {
      state_.MessageText = message;
      FatalStop(state_);
    }
    if (escape_) EscapeStop(state_);
  }

  MakeState& state_;
  CompileBlocks blocks_;
  bool escape_ = false;
  bool interrupted_ = false;
};

}  // namespace

void CompileInParallel(MakeState& state) { ParallelCompile(state).Run(); }

}  // namespace velm
