/*
 * Wraps a command in a call of the interpreter and turns the exit code into an outcome.
 * CallInterpreter fills in both strings even for a refused command, so refused must be checked
 * before a start.
 */
#include "platform/windows/interpreter_call.h"

#include "platform/parts/command_refusal.h"
#include "platform/windows/environment.h"
#include "platform/windows/process_start.h"
#include "platform/windows/wide_text.h"

namespace velm {

std::wstring SystemInterpreter() {
  std::wstring directory(MAX_PATH, L'\0');
  const UINT length = GetSystemDirectoryW(directory.data(), MAX_PATH);
  directory.resize(length < MAX_PATH ? length : 0);
  return directory + L"\\cmd.exe";
}

std::wstring InterpreterFile() {
  const std::optional<std::wstring> comspec = WideEnvironmentValue(L"COMSPEC");
  return comspec && !comspec->empty() ? *comspec : SystemInterpreter();
}

InterpreterCall CallInterpreter(const std::string& command) {
  InterpreterCall call;
  call.application = InterpreterFile();
  // The quotes keep an interpreter path with spaces in one piece; the command follows unquoted, as
  // in /C dir.
  call.command_line = L"\"" + call.application + L"\" /C " + WideFromUtf8(command);
  // The size is the whole line's in UTF-16 units, so a longer interpreter path leaves less room
  // for the command.
  call.refused = RefusedCommand(command, call.command_line.size(), kLongestCommandLine,
                                {ERROR_FILENAME_EXCED_RANGE, ERROR_INVALID_PARAMETER});
  return call;
}

CommandOutcome OutcomeFromExitCode(DWORD code) {
  if (code == static_cast<DWORD>(STATUS_CONTROL_C_EXIT)) {
    return {CommandOutcome::Kind::kInterrupted, static_cast<int>(code)};
  }
  return {CommandOutcome::Kind::kExited, static_cast<int>(code)};
}

}  // namespace velm
