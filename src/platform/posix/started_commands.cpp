#include "platform/posix/started_commands.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include "platform/posix/command_wait.h"
#include "platform/posix/run_command.h"
#include "platform/posix/signal_block.h"
#include "platform/posix/signal_relay.h"
#include "platform/posix/spawn.h"

namespace velm {

namespace {

// How often a command is looked at for its end where the system gives no
// descriptor to wait on.
constexpr int kExitCheckMilliseconds = 10;

// With SIGCHLD ignored, the commands would be reaped unseen and their
// outcomes lost.
void KeepCommandsWaitable() {
  struct sigaction current {};
  if (sigaction(SIGCHLD, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGCHLD, &fallback, nullptr);
  }
}

// Why a command could not be started, from the error of the call that
// refused it: some errors pass once a running command has ended.
CommandOutcome RefusedStart(int error) {
  switch (error) {
    case E2BIG:
      return {CommandOutcome::Kind::kTooLong, error, {}};
    case EMFILE:
    case ENFILE:
    case EAGAIN:
    case ENOMEM:
      return {CommandOutcome::Kind::kNoResources, error, std::strerror(error)};
    default:
      return {CommandOutcome::Kind::kCouldNotStart, error, {}};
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
    close(command.fd);
    if (command.exitFd >= 0) close(command.exitFd);
  }
}

CommandId StartedCommands::Start(const std::string& command) {
  const CommandId id = nextId_++;
  const InterpreterCall call = CallInterpreter(command);
  if (call.refused) {
    refused_.push_back(FinishedCommand{id, *call.refused, {}});
    return id;
  }
  KeepCommandsWaitable();
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    refused_.push_back(FinishedCommand{id, RefusedStart(errno), {}});
    return id;
  }
  // Once the command has ended, what its pipe holds is taken without
  // waiting for a process it left behind.
  fcntl(ends[0], F_SETFL, O_NONBLOCK);
  SpawnOptions options;
  options.own_process_group = true;
  options.output_fd = ends[1];
  sigemptyset(&options.default_signals);
  sigaddset(&options.default_signals, SIGINT);
  sigaddset(&options.default_signals, SIGQUIT);
  pid_t pid = 0;
  int error = 0;
  {
    SignalBlock block(kRelayedSignals);
    options.signal_mask = &block.Previous();
    error = Spawn(call.argv, options, pid);
    if (error == 0) RelayToCommandGroup(pid, ends[0]);
  }
  close(ends[1]);
  if (error != 0) {
    close(ends[0]);
    refused_.push_back(FinishedCommand{id, RefusedStart(error), {}});
    return id;
  }
  running_.push_back(Running{id, pid, ends[0], OpenExitWatch(pid), false, {}});
  return id;
}

std::optional<FinishedCommand> StartedCommands::TakeRefused() {
  if (refused_.empty()) return std::nullopt;
  FinishedCommand finished = std::move(refused_.front());
  refused_.erase(refused_.begin());
  return finished;
}

void StartedCommands::ReadOutput(Running& command) {
  char buffer[16384];
  const ssize_t got = read(command.fd, buffer, sizeof buffer);
  if (got > 0) {
    command.output.append(buffer, static_cast<std::size_t>(got));
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    command.outputEnded = true;
  }
}

void StartedCommands::TakeHeldOutput(Running& command) {
  if (command.outputEnded) return;
  // No more than it holds now: a process left behind may go on writing.
  int held = 0;
  if (ioctl(command.fd, FIONREAD, &held) != 0) return;
  char buffer[16384];
  while (held > 0) {
    const std::size_t wanted = std::min(sizeof buffer, static_cast<std::size_t>(held));
    const ssize_t got = read(command.fd, buffer, wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    command.output.append(buffer, static_cast<std::size_t>(got));
    held -= static_cast<int>(got);
  }
}

FinishedCommand StartedCommands::Reap(std::size_t index) {
  Running command = std::move(running_[index]);
  running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(index));
  TakeHeldOutput(command);
  int status = 0;
  bool reaped = false;
  {
    SignalBlock block(kRelayedSignals);
    ForgetCommandGroup(command.pid);
    // Closed only once the relay no longer reads it.
    close(command.fd);
    reaped = WaitForExit(command.pid, status);
  }
  if (command.exitFd >= 0) close(command.exitFd);
  const CommandOutcome outcome =
      reaped ? OutcomeFromWaitStatus(status) : CommandOutcome{CommandOutcome::Kind::kCouldNotStart, 0};
  return FinishedCommand{command.id, outcome, std::move(command.output)};
}

std::optional<FinishedCommand> StartedCommands::WaitForNext(int timeout_ms) {
  if (std::optional<FinishedCommand> refused = TakeRefused()) return refused;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::vector<pollfd> watched;
  // Per command: where its pipe and its exit watch are in watched, or -1.
  std::vector<std::pair<int, int>> slots;
  while (!running_.empty()) {
    bool unwatchedExit = false;
    watched.clear();
    slots.clear();
    for (const Running& command : running_) {
      std::pair<int, int> slot{-1, -1};
      if (!command.outputEnded) {
        slot.first = static_cast<int>(watched.size());
        watched.push_back({command.fd, POLLIN, 0});
      }
      if (command.exitFd >= 0) {
        slot.second = static_cast<int>(watched.size());
        watched.push_back({command.exitFd, POLLIN, 0});
      } else {
        unwatchedExit = true;
      }
      slots.push_back(slot);
    }
    int wait = MillisecondsUntil(deadline);
    if (unwatchedExit) wait = std::min(wait, kExitCheckMilliseconds);
    const int ready = poll(watched.data(), watched.size(), wait);
    if (ready < 0 && errno != EINTR) return std::nullopt;
    for (std::size_t i = 0; i < running_.size(); ++i) {
      Running& command = running_[i];
      const auto [pipeSlot, exitSlot] = slots[i];
      if (ready > 0 && pipeSlot >= 0 && watched[pipeSlot].revents != 0) ReadOutput(command);
      const bool ended = exitSlot >= 0 ? ready > 0 && watched[exitSlot].revents != 0
                                       : HasEnded(command.pid);
      if (ended) return Reap(i);
    }
    if (MillisecondsUntil(deadline) == 0) return std::nullopt;
  }
  return std::nullopt;
}

void StartedCommands::InterruptAll() {
  for (const Running& command : running_) {
    kill(-command.pid, SIGINT);
    // A compile stopped by reading the terminal ends only once it goes on.
    kill(-command.pid, SIGCONT);
  }
}

bool StartedCommands::InterruptReceived() const { return InterruptRelayed(); }

}  // namespace velm
