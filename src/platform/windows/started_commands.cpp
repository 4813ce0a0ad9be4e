#include "platform/windows/started_commands.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "platform/windows/console_events.h"
#include "platform/windows/error_text.h"
#include "platform/windows/process_start.h"
#include "platform/windows/run_command.h"

namespace velm {

namespace {

// The groups of the commands running, shared with the console event
// handler's thread.
struct InterruptTargets {
  std::mutex lock;
  bool anyStarted = false;
  std::vector<DWORD> groups;
};

InterruptTargets& Targets() {
  static InterruptTargets targets;
  return targets;
}

std::atomic<bool> interruptSeen{false};

// How often the pipe is looked at while the command runs and writes
// nothing. A read is never left waiting on the pipe: a process the command
// left behind may hold it open for good.
constexpr DWORD kPipeCheckMilliseconds = 10;
// Room in the pipe for what a command writes between two looks.
constexpr DWORD kPipeBytes = 65536;

// Reads what the pipe holds; false when there was nothing, or the pipe has
// no writer left.
bool TakeHeldOutput(HANDLE pipe, std::string& output) {
  DWORD held = 0;
  if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &held, nullptr) || held == 0) return false;
  char buffer[16384];
  while (held > 0) {
    DWORD got = 0;
    if (!ReadFile(pipe, buffer, std::min<DWORD>(held, sizeof buffer), &got, nullptr) || got == 0) {
      break;
    }
    output.append(buffer, got);
    held -= got;
  }
  return true;
}

void Remember(DWORD group) {
  InterruptTargets& targets = Targets();
  std::lock_guard<std::mutex> held(targets.lock);
  targets.anyStarted = true;
  targets.groups.push_back(group);
}

void Forget(DWORD group) {
  InterruptTargets& targets = Targets();
  std::lock_guard<std::mutex> held(targets.lock);
  std::erase(targets.groups, group);
}

HANDLE OpenNulForReading() {
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
  return CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                     OPEN_EXISTING, 0, nullptr);
}

}  // namespace

bool PassInterruptToStartedCommands() {
  InterruptTargets& targets = Targets();
  std::lock_guard<std::mutex> held(targets.lock);
  if (!targets.anyStarted) return false;
  interruptSeen = true;
  for (DWORD group : targets.groups) GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, group);
  return true;
}

StartedCommands::~StartedCommands() {
  for (const std::unique_ptr<Running>& command : running_) {
    command->reader.join();
    CloseHandle(command->process);
    Forget(command->group);
  }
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
      return {CommandOutcome::Kind::kNoResources, static_cast<int>(error), SystemErrorText(error)};
    default:
      return {CommandOutcome::Kind::kCouldNotStart, static_cast<int>(error), {}};
  }
}

}  // namespace

CommandId StartedCommands::Start(const std::string& command) {
  const CommandId id = nextId_++;
  const InterpreterCall call = CallInterpreter(command);
  if (call.refused) {
    refused_.push_back(FinishedCommand{id, *call.refused, {}});
    return id;
  }
  InstallConsoleEventHandler();
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  HANDLE input = OpenNulForReading();
  if (input == INVALID_HANDLE_VALUE || !CreatePipe(&readEnd, &writeEnd, nullptr, kPipeBytes)) {
    const DWORD error = GetLastError();
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    refused_.push_back(FinishedCommand{id, RefusedStart(error), {}});
    return id;
  }
  ProcessStart start;
  start.application = call.application.c_str();
  start.commandLine = call.commandLine;
  start.input = input;
  start.output = writeEnd;
  // Ctrl-C from the keyboard reaches velm alone, which passes it on.
  start.creationFlags = CREATE_NEW_PROCESS_GROUP;
  PROCESS_INFORMATION started{};
  const DWORD error = StartProcess(start, started);
  CloseHandle(writeEnd);
  CloseHandle(input);
  if (error != 0) {
    CloseHandle(readEnd);
    refused_.push_back(FinishedCommand{id, RefusedStart(error), {}});
    return id;
  }
  Remember(started.dwProcessId);
  auto running = std::make_unique<Running>(Running{id, started.hProcess, started.dwProcessId, {}});
  running->reader = std::thread(&StartedCommands::Collect, this, id, started.hProcess, readEnd);
  running_.push_back(std::move(running));
  return id;
}

void StartedCommands::Collect(CommandId id, HANDLE process, HANDLE pipe) {
  std::string output;
  for (;;) {
    // Looked at before the pipe: once the process has ended, everything it
    // wrote is in the pipe.
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    const bool took = TakeHeldOutput(pipe, output);
    if (ended) break;
    if (!took) WaitForSingleObject(process, kPipeCheckMilliseconds);
  }
  CloseHandle(pipe);
  const CommandOutcome outcome = OutcomeFromExitCode(WaitForExitCode(process));
  std::lock_guard<std::mutex> held(lock_);
  finished_.push_back(FinishedCommand{id, outcome, std::move(output)});
  finishedChanged_.notify_all();
}

std::optional<FinishedCommand> StartedCommands::WaitForNext(int timeout_ms) {
  if (!refused_.empty()) {
    FinishedCommand refused = std::move(refused_.front());
    refused_.pop_front();
    return refused;
  }
  if (running_.empty()) return std::nullopt;
  std::unique_lock<std::mutex> held(lock_);
  if (!finishedChanged_.wait_for(held, std::chrono::milliseconds(timeout_ms),
                                 [this] { return !finished_.empty(); })) {
    return std::nullopt;
  }
  FinishedCommand finished = std::move(finished_.front());
  finished_.pop_front();
  held.unlock();

  const auto ended = std::find_if(running_.begin(), running_.end(),
                                  [&](const auto& command) { return command->id == finished.id; });
  (*ended)->reader.join();
  CloseHandle((*ended)->process);
  Forget((*ended)->group);
  running_.erase(ended);
  return finished;
}

void StartedCommands::InterruptAll() {
  for (const std::unique_ptr<Running>& command : running_) {
    GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, command->group);
  }
}

bool StartedCommands::InterruptReceived() const { return interruptSeen; }

}  // namespace velm
