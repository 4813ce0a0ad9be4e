/*
 * Supplies the host functions on Windows: finding and reading files, running a program to its end,
 * and wording errors and signals. RunProgram and EndBySignal share one convention, the exit code
 * STATUS_CONTROL_C_EXIT, so an interrupt seen in the started program can be passed on as this
 * process's own end.
 */
#include "platform/host.h"

#include <windows.h>

#include <csignal>
#include <cstdlib>

#include "platform/windows/argument_quoting.h"
#include "platform/windows/error_text.h"
#include "platform/windows/find_entry.h"
#include "platform/windows/process_start.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/whole_file.h"

namespace velm::host {

namespace {

// Ctrl-C and Ctrl-Break reach the program through the console; it acts on
// them, and this process waits for its outcome.
BOOL WINAPI LeaveInterruptToProgram(DWORD event) {
  // TRUE stops the chain before the system's handler, which would end this process; other events
  // go on to the next handler.
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

}  // namespace

std::optional<std::string> FindExisting(const std::string& name) {
  const Location location = LocateEntry(name);
  if (!location.entry) return std::nullopt;
  return Utf8FromWide(location.entry->path);
}

WholeFile ReadFile(const std::string& name) {
  WholeFile file;
  const FileRead read = ReadFileInPieces(name, [&file](std::string_view piece) {
    file.bytes.append(piece);
    return true;
  });
  file.status = read.status;
  file.error = read.error;
  // A read may fail after some pieces have been appended; they are dropped, so bytes holds content
  // only with status kRead.
  if (read.status != FileRead::Status::kRead) file.bytes.clear();
  return file;
}

std::string DefaultDriver() { return "gcc"; }

ProgramOutcome RunProgram(const std::vector<std::string>& argv) {
  std::vector<std::wstring> arguments;
  for (const std::string& argument : argv) {
    // A Windows command line ends at its first NUL, so such an argument would cut off itself and
    // all that follow. Nothing has been started or installed yet, so returning here needs no
    // undoing.
    if (argument.find('\0') != std::string::npos) {
      return {ProgramOutcome::Kind::kNotRun, ERROR_INVALID_PARAMETER};
    }
    arguments.push_back(WideFromUtf8(argument));
  }
  ProcessStart start;
  start.commandLine = CommandLineOf(arguments);
  // Installed before the start, so that a Ctrl-C arriving while the program starts does not end
  // this process. Both branches below reach the matching removal.
  SetConsoleCtrlHandler(LeaveInterruptToProgram, TRUE);
  PROCESS_INFORMATION started{};
  ProgramOutcome outcome;
  if (const DWORD error = StartProcess(start, started); error != 0) {
    outcome = {ProgramOutcome::Kind::kNotRun, static_cast<int>(error)};
  } else {
    const DWORD code = WaitForExitCode(started.hProcess);
    CloseHandle(started.hProcess);
    // The exit code alone tells an interrupt from an ordinary end; any other code is handed on as
    // the program's own.
    outcome = code == static_cast<DWORD>(STATUS_CONTROL_C_EXIT)
                  ? ProgramOutcome{ProgramOutcome::Kind::kSignaled, SIGINT}
                  : ProgramOutcome{ProgramOutcome::Kind::kExited, static_cast<int>(code)};
  }
  SetConsoleCtrlHandler(LeaveInterruptToProgram, FALSE);
  return outcome;
}

// Windows ends a process by Ctrl-C with STATUS_CONTROL_C_EXIT; that is the
// only end RunProgram reports as a signal.
void EndBySignal(int signal) {
  // Signals other than SIGINT follow the shell's convention of 128 plus the number: 15 ends with
  // 143.
  ExitProcess(IsInterrupt(signal) ? static_cast<UINT>(STATUS_CONTROL_C_EXIT)
                                  : static_cast<UINT>(128 + signal));
}

bool IsInterrupt(int signal) { return signal == SIGINT; }

std::string SignalText(int signal) {
  return IsInterrupt(signal) ? "Ctrl-C" : "signal " + std::to_string(signal);
}

std::string ErrorText(int error) { return SystemErrorText(static_cast<DWORD>(error)); }

}  // namespace velm::host
