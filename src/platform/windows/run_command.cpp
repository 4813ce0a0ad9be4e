/*
 * Runs one command through the Windows command interpreter and waits for it to end.
 * CallInterpreter builds the line or refuses the command, StartProcess starts it, and
 * OutcomeFromExitCode sorts its exit code. A refusal or a failed start comes back as an outcome
 * too, with the Windows error code in place of an exit code.
 */
#include "platform/windows/run_command.h"

#include "platform/windows/console_events.h"
#include "platform/windows/environment.h"
#include "platform/windows/process_start.h"
#include "platform/windows/wide_text.h"

namespace velm {

namespace {

// CreateProcessW takes 32,767 characters, the terminating NUL included.
constexpr std::size_t kLongestCommandLine = 32766;

std::wstring SystemInterpreter() {
  std::wstring directory(MAX_PATH, L'\0');
  const UINT length = GetSystemDirectoryW(directory.data(), MAX_PATH);
  directory.resize(length < MAX_PATH ? length : 0);
  return directory + L"\\cmd.exe";
}

std::wstring InterpreterFile() {
  const std::optional<std::wstring> comspec = EnvironmentValue(L"COMSPEC");
  return comspec && !comspec->empty() ? *comspec : SystemInterpreter();
}

}  // namespace

std::string InterpreterPath() { return Utf8FromWide(InterpreterFile()); }

InterpreterCall CallInterpreter(const std::string& command) {
  InterpreterCall call;
  // Looked for before anything is built, so application and commandLine stay empty in this
  // refusal; a line that is too long is still filled in.
  if (command.find('\0') != std::string::npos) {
    call.refused = CommandOutcome{CommandOutcome::Kind::kCouldNotStart, ERROR_INVALID_PARAMETER};
    return call;
  }
  call.application = InterpreterFile();
  call.commandLine = L"\"" + call.application + L"\" /C " + WideFromUtf8(command);
  if (call.commandLine.size() > kLongestCommandLine) {
    call.refused = CommandOutcome{CommandOutcome::Kind::kTooLong, ERROR_FILENAME_EXCED_RANGE};
  }
  return call;
}

CommandOutcome OutcomeFromExitCode(DWORD code) {
  if (code == static_cast<DWORD>(STATUS_CONTROL_C_EXIT)) {
    // The code is above the range of int and comes out negative: 0xC000013A becomes -1073741510.
    return {CommandOutcome::Kind::kInterrupted, static_cast<int>(code)};
  }
  return {CommandOutcome::Kind::kExited, static_cast<int>(code)};
}

CommandOutcome RunInterpreter(const std::string& command) {
  const InterpreterCall call = CallInterpreter(command);
  if (call.refused) return *call.refused;
  ProcessStart start;
  // Only a pointer into call, which therefore has to outlive StartProcess.
  start.application = call.application.c_str();
  start.commandLine = call.commandLine;
  PROCESS_INFORMATION started{};
  // Made before the start and held until the return, so it spans the command's whole run.
  const ForegroundCommand owner;
  if (const DWORD error = StartProcess(start, started); error != 0) {
    return {CommandOutcome::Kind::kCouldNotStart, static_cast<int>(error)};
  }
  const DWORD code = WaitForExitCode(started.hProcess);
  // StartProcess has already closed the thread handle, so this is the one left to close.
  CloseHandle(started.hProcess);
  return OutcomeFromExitCode(code);
}

}  // namespace velm
