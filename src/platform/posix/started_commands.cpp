#include "platform/posix/started_commands.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

#include "platform/posix/run_command.h"
#include "platform/posix/spawn.h"

namespace velm {

namespace {

// The groups SIGINT is passed on to, kept where a signal handler may read
// them: a fixed table, no allocation.
constexpr std::size_t kMostGroups = 512;
volatile sig_atomic_t interruptSeen = 0;
volatile pid_t interruptGroups[kMostGroups];
bool interruptHandlerInstalled = false;

void PassInterruptOn(int) {
  interruptSeen = 1;
  for (std::size_t i = 0; i < kMostGroups; ++i) {
    const pid_t group = interruptGroups[i];
    if (group > 0) kill(-group, SIGINT);
  }
}

void InstallInterruptHandler() {
  if (interruptHandlerInstalled) return;
  interruptHandlerInstalled = true;
  struct sigaction current {};
  sigaction(SIGINT, nullptr, &current);
  // A velm started with SIGINT ignored (in the background) stays deaf to it.
  if (current.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = PassInterruptOn;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

void Remember(pid_t group) {
  for (std::size_t i = 0; i < kMostGroups; ++i) {
    if (interruptGroups[i] == 0) {
      interruptGroups[i] = group;
      return;
    }
  }
}

void Forget(pid_t group) {
  for (std::size_t i = 0; i < kMostGroups; ++i) {
    if (interruptGroups[i] == group) interruptGroups[i] = 0;
  }
}

int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

StartedCommands::~StartedCommands() {
  for (Running& command : running_) {
    if (command.fd >= 0) close(command.fd);
  }
}

CommandId StartedCommands::Start(const std::string& command) {
  const CommandId id = nextId_++;
  const InterpreterCall call = CallInterpreter(command);
  if (call.refused) {
    refused_.push_back(FinishedCommand{id, *call.refused, {}});
    return id;
  }
  InstallInterruptHandler();
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    refused_.push_back(FinishedCommand{id, {CommandOutcome::Kind::kCouldNotStart, errno}, {}});
    return id;
  }
  SpawnOptions options;
  options.own_process_group = true;
  options.output_fd = ends[1];
  sigemptyset(&options.default_signals);
  sigaddset(&options.default_signals, SIGINT);
  sigaddset(&options.default_signals, SIGQUIT);
  pid_t pid = 0;
  const int error = Spawn(call.argv, options, pid);
  close(ends[1]);
  if (error != 0) {
    close(ends[0]);
    const auto kind =
        error == E2BIG ? CommandOutcome::Kind::kTooLong : CommandOutcome::Kind::kCouldNotStart;
    refused_.push_back(FinishedCommand{id, {kind, error}, {}});
    return id;
  }
  Remember(pid);
  running_.push_back(Running{id, pid, ends[0], {}});
  return id;
}

std::optional<FinishedCommand> StartedCommands::TakeRefused() {
  if (refused_.empty()) return std::nullopt;
  FinishedCommand finished = std::move(refused_.front());
  refused_.erase(refused_.begin());
  return finished;
}

FinishedCommand StartedCommands::Reap(std::size_t index) {
  Running command = std::move(running_[index]);
  running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(index));
  int status = 0;
  CommandOutcome outcome{CommandOutcome::Kind::kCouldNotStart, 0};
  if (WaitForExit(command.pid, status)) outcome = OutcomeFromWaitStatus(status);
  Forget(command.pid);
  return FinishedCommand{command.id, outcome, std::move(command.output)};
}

std::optional<FinishedCommand> StartedCommands::WaitForNext(int timeout_ms) {
  if (std::optional<FinishedCommand> refused = TakeRefused()) return refused;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!running_.empty()) {
    std::vector<pollfd> watched;
    watched.reserve(running_.size());
    for (const Running& command : running_) watched.push_back({command.fd, POLLIN, 0});
    const int ready = poll(watched.data(), watched.size(), MillisecondsUntil(deadline));
    if (ready < 0 && errno != EINTR) return std::nullopt;
    for (std::size_t i = 0; ready > 0 && i < watched.size(); ++i) {
      if (watched[i].revents == 0) continue;
      char buffer[16384];
      const ssize_t got = read(running_[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        running_[i].output.append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        close(running_[i].fd);
        running_[i].fd = -1;
        return Reap(i);
      }
    }
    if (ready <= 0 && MillisecondsUntil(deadline) == 0) return std::nullopt;
  }
  return std::nullopt;
}

void StartedCommands::InterruptAll() {
  for (const Running& command : running_) kill(-command.pid, SIGINT);
}

bool StartedCommands::InterruptReceived() const { return interruptSeen != 0; }

}  // namespace velm
