#include "platform/system.h"

#include "platform/parts/standard_output.h"
#include "platform/parts/system_process.h"
#include "platform/system_parts.h"

namespace velm {

struct System::Run {
  explicit Run(std::string tail) : command_tail(std::move(tail)) {}

  std::string command_tail;
  SystemParts parts;
};

System::System(int argc, const char* const* argv)
    : run_(std::make_unique<Run>(CommandTailOf(argc, argv))) {}

System::~System() = default;

Console& System::console() { return run_->parts.console; }
Files& System::files() { return run_->parts.files; }
Commands& System::commands() { return run_->parts.commands; }
Clock& System::clock() { return run_->parts.clock; }

const std::string& System::CommandTail() const { return run_->command_tail; }

std::optional<std::string> System::Variable(const char* name) const {
  return EnvironmentVariable(name);
}

void System::Exit(ExitStatus status) {
  // No way out of a run leaves the response file behind.
  run_->parts.files.DiscardOutput();
  run_->parts.commands.Finish();
  run_->parts.console.Flush();
  run_->parts.console.LeaveKeyboard();
  // What velm meant to show went nowhere (a full disk, a closed file): say
  // so where it can still be read. The status stays the make's.
  if (const std::optional<std::string>& failure = run_->parts.console.OutputFailure()) {
    WriteStandardError("velm: cannot write to standard output: " + *failure + "\n");
  }
  if (status == ExitStatus::kInterrupted) EndProcessAsInterrupted();
  EndProcess(static_cast<int>(status));
}

void System::EndUnexpectedly(const std::function<void()>& tell) {
  run_->parts.commands.EndAll();
  // Out of memory, the message itself may not be had: the rest of the end
  // must come all the same.
  try {
    if (tell) tell();
  } catch (...) {
  }
  Exit(ExitStatus::kFailure);
}

}  // namespace velm
