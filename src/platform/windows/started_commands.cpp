#include "platform/parts/started_commands.h"

#include <windows.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "platform/parts/output_collector.h"
#include "platform/parts/written_files.h"
#include "platform/windows/console_events.h"
#include "platform/windows/error_text.h"
#include "platform/windows/interpreter_call.h"
#include "platform/windows/process_start.h"
#include "platform/windows/system_calls.h"

namespace velm {

namespace {

// The groups of the commands running, and whether Ctrl-C has reached velm:
// process-wide, not the started commands' own, since the console event
// handler passes Ctrl-C on to the groups, on a thread of its own.
struct InterruptTargets {
  std::mutex lock;
  bool any_started = false;
  std::vector<DWORD> groups;
};

InterruptTargets& Targets() {
  static InterruptTargets targets;
  return targets;
}

// Set by the console event handler as well as by the commands.
std::atomic<bool> interrupt_seen{false};

// How often the pipe is looked at while the command runs and writes
// nothing. A read is never left waiting on the pipe: a process the command
// left behind may hold it open for good.
constexpr DWORD kPipeCheckMilliseconds = 10;
// How long a command is given to end by Ctrl-Break when velm must end.
constexpr DWORD kEndWaitMilliseconds = 5000;
// Room in the pipe for what a command writes between two looks.
constexpr DWORD kPipeBytes = 65536;

// Reads what the pipe holds; false when there was nothing, or the pipe has
// no writer left.
bool TakeHeldOutput(HANDLE pipe, OutputCollector& output) {
  DWORD held = 0;
  if (!system_calls.PeekNamedPipe(pipe, nullptr, 0, nullptr, &held, nullptr) || held == 0)
    return false;
  char buffer[16384];
  while (held > 0) {
    DWORD got = 0;
    if (!system_calls.ReadFile(pipe, buffer, std::min<DWORD>(held, sizeof buffer), &got, nullptr) ||
        got == 0) {
      break;
    }
    output.Append(std::string_view(buffer, got));
    held -= got;
  }
  return true;
}

void Remember(DWORD group) {
  InterruptTargets& targets = Targets();
  std::lock_guard<std::mutex> held(targets.lock);
  targets.any_started = true;
  targets.groups.push_back(group);
}

void Forget(DWORD group) {
  InterruptTargets& targets = Targets();
  std::lock_guard<std::mutex> held(targets.lock);
  std::erase(targets.groups, group);
}

HANDLE OpenNulForReading() {
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
  return system_calls.CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &attributes, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

bool PassInterruptToStartedCommands() {
  InterruptTargets& targets = Targets();
  std::lock_guard<std::mutex> held(targets.lock);
  if (!targets.any_started) return false;
  interrupt_seen = true;
  for (DWORD group : targets.groups) system_calls.GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, group);
  return true;
}

void NoteInterruptReceived() { interrupt_seen = true; }

namespace {

struct Command {
  CommandId id;
  HANDLE process;
  DWORD group;
  std::thread reader;
  // What it writes, as it stood before it started.
  std::unique_ptr<WrittenFiles> written;
  int running_slot;  // in the file of running commands
};

}  // namespace

// A thread per command collects its output, and hands the command over
// once its process has ended.
struct StartedCommands::Running {
  std::vector<std::unique_ptr<Command>> commands;
  // Every started command and what it starts, so that all of it can be
  // ended at once; created with the first command.
  HANDLE job = nullptr;
  std::mutex lock;
  std::condition_variable finished_changed;
  std::deque<FinishedCommand> finished;  // under lock

  void Collect(CommandId id, HANDLE process, HANDLE pipe);
};

StartedCommands::StartedCommands(RunningCommandsFile& running)
    : running_file_(running), running_(std::make_unique<Running>()) {}

StartedCommands::~StartedCommands() {
  for (const std::unique_ptr<Command>& command : running_->commands) {
    command->reader.join();
    system_calls.CloseHandle(command->process);
    Forget(command->group);
  }
  if (running_->job != nullptr) system_calls.CloseHandle(running_->job);
}

namespace {

// Why a command could not be started, from the error of the call that
// refused it: some errors pass once a running command has ended.
CommandOutcome RefusedStart(DWORD error) {
  switch (error) {
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_COMMITMENT_LIMIT:
    case ERROR_NO_PROC_SLOTS:
    case ERROR_MAX_THRDS_REACHED:
    case ERROR_NONPAGED_SYSTEM_RESOURCES:
    case ERROR_PAGED_SYSTEM_RESOURCES:
    case ERROR_WORKING_SET_QUOTA:
    case ERROR_PAGEFILE_QUOTA:
      return {CommandOutcome::Kind::kNoResources, static_cast<int>(error), SystemErrorText(error)};
    default:
      return {CommandOutcome::Kind::kCouldNotStart, static_cast<int>(error), {}};
  }
}

}  // namespace

std::optional<CommandOutcome> StartedCommands::Launch(CommandId id, const std::string& command,
                                                      const CommandOutputs& outputs) {
  const InterpreterCall call = CallInterpreter(command);
  if (call.refused) return call.refused;
  auto written = std::make_unique<WrittenFiles>(outputs);
  InstallConsoleEventHandler();
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  HANDLE input = OpenNulForReading();
  if (input == INVALID_HANDLE_VALUE ||
      !system_calls.CreatePipe(&read_end, &write_end, nullptr, kPipeBytes)) {
    const DWORD error = GetLastError();
    if (input != INVALID_HANDLE_VALUE) system_calls.CloseHandle(input);
    return RefusedStart(error);
  }
  ProcessStart start;
  start.application = call.application.c_str();
  start.command_line = call.command_line;
  start.input = input;
  start.output = write_end;
  // Ctrl-C from the keyboard reaches velm alone, which passes it on.
  start.creation_flags = CREATE_NEW_PROCESS_GROUP;
  if (running_->job == nullptr) running_->job = system_calls.CreateJobObjectW(nullptr, nullptr);
  start.job = running_->job;
  PROCESS_INFORMATION started{};
  const DWORD error = StartProcess(start, started);
  system_calls.CloseHandle(write_end);
  system_calls.CloseHandle(input);
  if (error != 0) {
    system_calls.CloseHandle(read_end);
    return RefusedStart(error);
  }
  Remember(started.dwProcessId);
  auto running = std::make_unique<Command>(Command{id,
                                                   started.hProcess,
                                                   started.dwProcessId,
                                                   {},
                                                   std::move(written),
                                                   running_file_.Add(started.dwProcessId)});
  running->reader = std::thread(&Running::Collect, running_.get(), id, started.hProcess, read_end);
  running_->commands.push_back(std::move(running));
  return std::nullopt;
}

void StartedCommands::Running::Collect(CommandId id, HANDLE process, HANDLE pipe) {
  OutputCollector output;
  for (;;) {
    // Looked at before the pipe: once the process has ended, everything it
    // wrote is in the pipe.
    const bool ended = system_calls.WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    const bool took = TakeHeldOutput(pipe, output);
    if (ended) break;
    if (!took) system_calls.WaitForSingleObject(process, kPipeCheckMilliseconds);
  }
  system_calls.CloseHandle(pipe);
  const CommandOutcome outcome = OutcomeFromExitCode(WaitForExitCode(process));
  std::lock_guard<std::mutex> held(lock);
  finished.push_back(FinishedCommand{id, outcome, output.Take()});
  finished_changed.notify_all();
}

std::optional<FinishedCommand> StartedCommands::WaitForRunning(int timeout_ms) {
  Running& running = *running_;
  if (running.commands.empty()) return std::nullopt;
  std::unique_lock<std::mutex> held(running.lock);
  if (!running.finished_changed.wait_for(held, std::chrono::milliseconds(timeout_ms),
                                         [&running] { return !running.finished.empty(); })) {
    return std::nullopt;
  }
  FinishedCommand finished = std::move(running.finished.front());
  running.finished.pop_front();
  held.unlock();

  const auto ended = std::find_if(running.commands.begin(), running.commands.end(),
                                  [&](const auto& command) { return command->id == finished.id; });
  (*ended)->reader.join();
  running_file_.Remove((*ended)->running_slot);
  system_calls.CloseHandle((*ended)->process);
  Forget((*ended)->group);
  if (!finished.outcome.Succeeded()) (*ended)->written->RemoveIfChanged();
  running.commands.erase(ended);
  return finished;
}

void StartedCommands::InterruptAll() {
  for (const std::unique_ptr<Command>& command : running_->commands) {
    system_calls.GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, command->group);
  }
}

void StartedCommands::EndAll() {
  for (const std::unique_ptr<Command>& command : running_->commands) {
    system_calls.GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, command->group);
  }
  // What does not end by Ctrl-Break in a while is ended outright, with
  // everything it started; the threads that collect the output end with
  // the processes.
  for (const std::unique_ptr<Command>& command : running_->commands) {
    system_calls.WaitForSingleObject(command->process, kEndWaitMilliseconds);
  }
  const auto ended = static_cast<UINT>(STATUS_CONTROL_C_EXIT);
  if (running_->job != nullptr) system_calls.TerminateJobObject(running_->job, ended);
  for (const std::unique_ptr<Command>& command : running_->commands) {
    system_calls.TerminateProcess(command->process, ended);
    system_calls.WaitForSingleObject(command->process, INFINITE);
  }
  // What the ended commands left half written goes; one that had just
  // succeeded keeps what it made.
  for (const std::unique_ptr<Command>& command : running_->commands) {
    running_file_.Remove(command->running_slot);
    DWORD code = 0;
    if (!system_calls.GetExitCodeProcess(command->process, &code) || code != 0) {
      command->written->RemoveIfChanged();
    }
  }
}

bool StartedCommands::InterruptReceived() const { return interrupt_seen; }

}  // namespace velm
