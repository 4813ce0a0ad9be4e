#include "platform/parts/system_programs.h"

#include <windows.h>

#include <csignal>
#include <utility>

#include "platform/windows/argument_quoting.h"
#include "platform/windows/error_text.h"
#include "platform/windows/process_start.h"
#include "platform/windows/system_calls.h"
#include "platform/windows/wide_text.h"

namespace velm {

namespace {

// Ctrl-C and Ctrl-Break reach the program through the console; it acts on
// them, and this process waits for its outcome.
BOOL WINAPI LeaveInterruptToProgram(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

ProgramOutcome NotRun(DWORD error) {
  return {ProgramOutcome::Kind::kNotRun, static_cast<int>(error), SystemErrorText(error)};
}

}  // namespace

SystemPrograms::SystemPrograms(std::function<void()> files_changed)
    : files_changed_(std::move(files_changed)) {}

ProgramOutcome SystemPrograms::RunProgram(const std::vector<std::string>& argv) {
  std::vector<std::wstring> arguments;
  for (const std::string& argument : argv) {
    if (argument.find('\0') != std::string::npos) return NotRun(ERROR_INVALID_PARAMETER);
    arguments.push_back(WideFromUtf8(argument));
  }
  ProcessStart start;
  start.commandLine = CommandLineOf(arguments);
  SetConsoleCtrlHandler(LeaveInterruptToProgram, TRUE);
  PROCESS_INFORMATION started{};
  ProgramOutcome outcome;
  if (const DWORD error = StartProcess(start, started); error != 0) {
    outcome = NotRun(error);
  } else {
    const DWORD code = WaitForExitCode(started.hProcess);
    systemCalls.CloseHandle(started.hProcess);
    outcome = code == static_cast<DWORD>(STATUS_CONTROL_C_EXIT)
                  ? ProgramOutcome{ProgramOutcome::Kind::kInterrupted, SIGINT}
                  : ProgramOutcome{ProgramOutcome::Kind::kExited, static_cast<int>(code)};
  }
  SetConsoleCtrlHandler(LeaveInterruptToProgram, FALSE);
  if (files_changed_) files_changed_();
  return outcome;
}

// Windows ends a process by Ctrl-C with STATUS_CONTROL_C_EXIT; no program
// run here ends by another signal.
void SystemPrograms::EndAs(const ProgramOutcome& outcome) {
  switch (outcome.kind) {
    case ProgramOutcome::Kind::kExited:
      ExitProcess(static_cast<UINT>(outcome.code));
    case ProgramOutcome::Kind::kInterrupted:
      ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
    case ProgramOutcome::Kind::kSignaled:
      ExitProcess(static_cast<UINT>(128 + outcome.code));
    case ProgramOutcome::Kind::kNotRun:
      break;
  }
  ExitProcess(1);
}

std::string SystemPrograms::DefaultCompilerDriver() { return "gcc"; }

}  // namespace velm
