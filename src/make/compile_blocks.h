#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/options.h"
#include "make/compile_job.h"
#include "make/run_trace.h"
#include "platform/commands.h"
#include "platform/console.h"

namespace velm {

// The compiles that run beside each other, in script order. Each one's block
// is printed whole, and only once its compile and every earlier one have
// finished, so the blocks show in the order and with the bytes of a run that
// compiles one module after another. The block of the first failed compile
// is held back and printed last, right above the stop, so that its errors
// stay on the screen however many blocks finished after it. With /K every
// compile that failed of its own is held back: those print after the rest,
// in script order, the first failed module's last.
class CompileBlocks {
 public:
  // Every compile run is traced.
  CompileBlocks(RunTrace& trace, bool keep_going) : trace_(trace), keep_going_(keep_going) {}

  // A compile just started as the command id, begun in the trace as traced.
  void Add(CompileJob job, CommandId id, TraceStart traced);
  // Keeps the outcome and the output of a finished compile for its block.
  // A compile that ended once Ctrl-C had been passed to it (after_interrupt)
  // and did not succeed failed by the Ctrl-C, whatever it reports. Gives
  // the compile's job when it succeeded.
  const CompileJob* Finish(FinishedCommand finished, bool after_interrupt);

  // A compile the system refused to start for want of a resource: its job
  // waits to be started again.
  void Refused(CommandId id);
  bool AnyRefused() const { return !refused_.empty(); }
  // The first refused compile in script order, and its new start.
  const CompileJob& FirstRefused() const;
  void Restarted(CommandId id, TraceStart traced);
  // Gives up the refused compiles: they never ran, and show no block.
  void DropRefused();

  int Running() const { return static_cast<int>(running_.size()); }
  int Finished() const { return finished_; }
  bool AnyFailed() const { return failed_; }
  // Whether a running compile writes this object.
  bool Writes(const std::string& object_file) const;
  // Whether a refused compile, still to be started again, writes it.
  bool WillWrite(const std::string& object_file) const;
  // The sources of the running compiles, in script order.
  std::vector<std::string> RunningSources() const;

  // Whether PrintFinished would print a block now.
  bool BlockReady();
  // Prints, in script order, every block not printed yet whose compile and
  // all earlier ones have finished, but the first failed one.
  void PrintFinished(Console& console, Commands& commands, const Options& options);
  // Prints the blocks held back, once every other is printed: the first
  // failed module's last.
  void PrintHeldBack(Console& console, Commands& commands, const Options& options);

  // What the run stops with for the first failed compile in script order;
  // empty when none failed.
  std::string FirstStopMessage() const;

 private:
  enum class State { kRunning, kRefused, kFinished, kDropped };
  struct Block {
    CompileJob job;
    CommandId id;
    State state;
    TraceStart traced;
    std::optional<FinishedCommand> finished;
  };

  // The block the cursor may print next, passing over dropped ones and the
  // one held back; nullptr when it must wait.
  Block* NextToPrint();
  // The block's compile starts as the command id.
  void Starts(std::size_t index, CommandId id, TraceStart traced);
  // The first block in script order whose compile did not succeed.
  const Block* FirstFailed() const;
  // A running compile has ended, or was refused: its block, now in state.
  Block* Stops(CommandId id, State state);
  void Print(Block& block, Console& console, Commands& commands, const Options& options);
  // The block of the compile at that place in script order.
  Block& At(std::size_t index) { return blocks_[index - first_kept_]; }
  const Block& At(std::size_t index) const { return blocks_[index - first_kept_]; }
  // Lets go of the blocks printed whose compiles succeeded, from the first
  // on: nothing asks for them again, and a build of many modules would
  // otherwise keep every one.
  void Shed();

  RunTrace& trace_;
  bool keep_going_;
  // The blocks from the first not shed on, whose place in script order is
  // first_kept_.
  std::deque<Block> blocks_;
  std::size_t first_kept_ = 0;
  std::size_t printed_ = 0;  // every block before it is printed, held back or dropped
  // The running compiles, by command id, and their blocks in script order;
  // the objects they write, with how many write each; the refused blocks.
  std::unordered_map<CommandId, std::size_t> running_;
  std::set<std::size_t> running_blocks_;
  std::unordered_map<std::string, int> running_objects_;
  std::set<std::size_t> refused_;
  bool failure_reached_ = false;        // the cursor has come to a failed block
  std::vector<std::size_t> held_back_;  // in script order
  int finished_ = 0;
  bool failed_ = false;
};

}  // namespace velm
