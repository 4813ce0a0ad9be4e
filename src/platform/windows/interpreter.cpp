#include "platform/parts/interpreter.h"

#include <windows.h>

#include <bit>
#include <cstdint>

#include "platform/parts/keyboard_modes.h"
#include "platform/parts/written_files.h"
#include "platform/windows/console_events.h"
#include "platform/windows/interpreter_call.h"
#include "platform/windows/process_start.h"
#include "platform/windows/system_calls.h"
#include "platform/windows/wide_text.h"

namespace velm {

std::string InterpreterPath() { return Utf8FromWide(InterpreterFile()); }

CommandOutcome RunInterpreter(const std::string& command, const CommandOutputs& outputs,
                              RunningCommandsFile& running) {
  const InterpreterCall call = CallInterpreter(command);
  if (call.refused) return *call.refused;
  // As they stand before the command can touch them.
  const WrittenFiles written(outputs);
  ProcessStart start;
  start.application = call.application.c_str();
  start.command_line = call.command_line;
  PROCESS_INFORMATION started{};
  const ForegroundCommand owner;
  // The command gets the console as the user left it.
  RestoreUserModes();
  const DWORD error = StartProcess(start, started);
  if (error != 0) {
    ResumeRunModes();
    return {CommandOutcome::Kind::kCouldNotStart, static_cast<int>(error)};
  }
  const int slot = running.Add(started.dwProcessId);
  const DWORD code = WaitForExitCode(started.hProcess);
  running.Remove(slot);
  ResumeRunModes();
  system_calls.CloseHandle(started.hProcess);
  CommandOutcome outcome = OutcomeFromExitCode(code);
  if (!outcome.Succeeded()) written.RemoveIfChanged();
  return outcome;
}

int OnlineProcessorCount() {
  const DWORD active = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  return active > 0 ? static_cast<int>(active) : 1;
}

// The processors of the process's affinity mask. A process whose threads
// span processor groups has no one mask: then every active one.
int UsableProcessorCount() {
  static const int kCount = [] {
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) &&
        process_mask != 0) {
      return std::popcount(static_cast<std::uint64_t>(process_mask));
    }
    return OnlineProcessorCount();
  }();
  return kCount;
}

}  // namespace velm
