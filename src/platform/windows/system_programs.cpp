#include "platform/parts/system_programs.h"

#include <windows.h>

#include <algorithm>
#include <csignal>
#include <utility>

#include "base/ascii.h"
#include "platform/parts/argument_file.h"
#include "platform/windows/argument_quoting.h"
#include "platform/windows/batch_call.h"
#include "platform/windows/environment.h"
#include "platform/windows/error_text.h"
#include "platform/windows/interpreter_call.h"
#include "platform/windows/process_start.h"
#include "platform/windows/system_calls.h"
#include "platform/windows/wide_text.h"

namespace velm {

namespace {

// cmd.exe reads a command of up to 8,191 characters.
constexpr std::size_t kLongestBatchCommand = 8191;

// Ctrl-C and Ctrl-Break reach the program through the console; it acts on
// them, and this process waits for its outcome.
BOOL WINAPI LeaveInterruptToProgram(DWORD event) {
  // TRUE stops the default handler from ending this process; other events, such as closing the
  // console, go on to the next handler.
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

ProgramOutcome NotRun(DWORD error, std::string reason) {
  return {ProgramOutcome::Kind::kNotRun, static_cast<int>(error), std::move(reason)};
}

ProgramOutcome NotRun(DWORD error) { return NotRun(error, SystemErrorText(error)); }

bool IsFile(const std::string& path) {
  const DWORD attributes = system_calls.GetFileAttributesW(WideFromUtf8(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool EndsWithIgnoringCase(const std::string& name, std::string_view end) {
  return name.size() > end.size() &&
         EqualsIgnoringCase(std::string_view(name).substr(name.size() - end.size()), end);
}

// The file a name written without folder or with one stands for: the name
// itself when it ends in a program's extension, else the name with one.
std::optional<std::string> FindWithExtension(const std::string& name) {
  for (const char* extension : {".exe", ".cmd", ".bat"}) {
    if (EndsWithIgnoringCase(name, extension)) {
      return IsFile(name) ? std::optional<std::string>(name) : std::nullopt;
    }
  }
  for (const char* extension : {".exe", ".cmd", ".bat"}) {
    if (IsFile(name + extension)) return name + extension;
  }
  return std::nullopt;
}

// A program's command line: the program as it is found, then the arguments
// after the name it was asked for.
std::wstring ExeCommandLine(const std::string& program, const std::vector<std::string>& argv) {
  std::vector<std::wstring> arguments = {WideFromUtf8(program)};
  for (std::size_t i = 1; i < argv.size(); ++i) arguments.push_back(WideFromUtf8(argv[i]));
  return CommandLineOf(arguments);
}

BatchCall BatchCallOf(const std::string& program, const std::vector<std::string>& argv) {
  return CallBatchFile(SystemInterpreter(), program, {argv.begin() + 1, argv.end()});
}

// Seven eighths of the limit: the rest is the driver's, which hands the
// link on to the linker with arguments of its own.
bool WithRoomToSpare(std::size_t length, std::size_t limit) { return length <= limit / 8 * 7; }

}  // namespace

SystemPrograms::SystemPrograms(std::function<void()> files_changed)
    : files_changed_(std::move(files_changed)) {}

std::optional<std::string> SystemPrograms::EnvironmentValue(const std::string& name) {
  const std::optional<std::wstring> value = WideEnvironmentValue(WideFromUtf8(name).c_str());
  if (!value) return std::nullopt;
  return Utf8FromWide(*value);
}

std::optional<std::string> SystemPrograms::FindProgram(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
  if (name.find_first_of("/\\:") != std::string::npos) return FindWithExtension(name);
  const std::string folders = EnvironmentValue("PATH").value_or("");
  std::size_t begin = 0;
  while (begin <= folders.size()) {
    const std::size_t end = std::min(folders.find(';', begin), folders.size());
    // An entry may stand in quotes; an empty one names no folder.
    std::string folder(Trimmed(std::string_view(folders).substr(begin, end - begin), "\""));
    begin = end + 1;
    if (folder.empty()) continue;
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    if (std::optional<std::string> found = FindWithExtension(folder + name)) return found;
  }
  return std::nullopt;
}

std::optional<std::string> SystemPrograms::RefusedArguments(const std::string& program,
                                                            const std::vector<std::string>& argv) {
  if (!IsBatchFile(program)) return std::nullopt;
  return BatchCallOf(program, argv).refusal;
}

bool SystemPrograms::FitsCommandLine(const std::string& program,
                                     const std::vector<std::string>& argv) {
  if (!IsBatchFile(program)) {
    return WithRoomToSpare(ExeCommandLine(program, argv).size(), kLongestCommandLine);
  }
  const BatchCall call = BatchCallOf(program, argv);
  return WithRoomToSpare(call.command.size(), kLongestBatchCommand) &&
         WithRoomToSpare(call.command_line.size(), kLongestCommandLine);
}

ProgramOutcome SystemPrograms::RunProgram(const std::string& program,
                                          const std::vector<std::string>& argv) {
  for (const std::string& argument : argv) {
    if (argument.find('\0') != std::string::npos) return NotRun(ERROR_INVALID_PARAMETER);
  }
  const std::wstring application =
      IsBatchFile(program) ? SystemInterpreter() : WideFromUtf8(program);
  ProcessStart start;
  start.application = application.c_str();
  if (IsBatchFile(program)) {
    BatchCall call = BatchCallOf(program, argv);
    if (call.refusal) return NotRun(ERROR_INVALID_PARAMETER, *call.refusal);
    start.command_line = std::move(call.command_line);
  } else {
    start.command_line = ExeCommandLine(program, argv);
  }
  SetConsoleCtrlHandler(LeaveInterruptToProgram, TRUE);
  PROCESS_INFORMATION started{};
  ProgramOutcome outcome;
  if (const DWORD error = StartProcess(start, started); error != 0) {
    outcome = NotRun(error);
  } else {
    const DWORD code = WaitForExitCode(started.hProcess);
    system_calls.CloseHandle(started.hProcess);
    outcome = code == static_cast<DWORD>(STATUS_CONTROL_C_EXIT)
                  ? ProgramOutcome{ProgramOutcome::Kind::kInterrupted, SIGINT}
                  : ProgramOutcome{ProgramOutcome::Kind::kExited, static_cast<int>(code)};
  }
  SetConsoleCtrlHandler(LeaveInterruptToProgram, FALSE);
  if (files_changed_) files_changed_();
  return outcome;
}

std::unique_ptr<ArgumentFile> SystemPrograms::CreateArgumentFile(std::string_view bytes,
                                                                 std::string& failure) {
  return SystemArgumentFile::Create(bytes, failure);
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
      // Follows the shell convention, so signal 15 gives 143.
      ExitProcess(static_cast<UINT>(128 + outcome.code));
    case ProgramOutcome::Kind::kNotRun:
      break;
  }
  // Only an outcome that ended no process above gets here, such as kNotRun; ExitProcess does not
  // return, so the other cases need no break.
  ExitProcess(1);
}

SystemFamily SystemPrograms::Family() { return SystemFamily::kWindows; }

}  // namespace velm
