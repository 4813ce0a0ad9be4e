#include "platform/system.h"

#include "platform/parts/standard_output.h"
#include "platform/parts/system_process.h"
#include "platform/system_parts.h"

namespace velm {

struct System::State {
  explicit State(std::string tail) : command_tail(std::move(tail)) {}

  std::string command_tail;
  SystemParts parts;
};

System::System(int argc, const char* const* argv)
    : state_(std::make_unique<State>(CommandTailOf(argc, argv))) {}

System::~System() = default;

Console& System::console() { return state_->parts.console; }
Files& System::files() { return state_->parts.files; }
Commands& System::commands() { return state_->parts.commands; }
Clock& System::clock() { return state_->parts.clock; }
SideThreads& System::side_threads() { return state_->parts.side_threads; }

const std::string& System::CommandTail() const { return state_->command_tail; }

std::optional<std::string> System::Variable(const char* name) const {
  return EnvironmentVariable(name);
}

void System::Exit(ExitStatus status) {
  // No way out of a run leaves the response file behind.
  state_->parts.files.DiscardOutput();
  state_->parts.commands.Finish();
  state_->parts.console.Flush();
  state_->parts.console.LeaveKeyboard();
  // What velm meant to show went nowhere (a full disk, a closed file): say
  // so where it can still be read. The status stays the make's.
  if (const std::optional<std::string>& failure = state_->parts.console.OutputFailure()) {
    WriteStandardError("velm: cannot write to standard output: " + *failure + "\n");
  }
  if (status == ExitStatus::kInterrupted) EndProcessAsInterrupted();
  EndProcess(static_cast<int>(status));
}

void System::EndUnexpectedly(const std::function<void()>& tell) {
  state_->parts.commands.EndAll();
  // Out of memory, the message itself may not be had: the rest of the end
  // must come all the same.
  try {
    if (tell) tell();
  } catch (...) {
  }
  Exit(ExitStatus::kFailure);
}

}  // namespace velm
