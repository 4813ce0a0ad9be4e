#include "platform/posix/started_commands.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>

#include "platform/posix/command_wait.h"
#include "platform/posix/run_command.h"
#include "platform/posix/signal_block.h"
#include "platform/posix/signal_relay.h"
#include "platform/posix/spawn.h"

namespace velm {

namespace {

// How often a command whose pipe has closed is looked at until its process
// has ended as well (at once, nearly always).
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
  KeepCommandsWaitable();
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
  int error = 0;
  {
    SignalBlock block(kRelayedSignals);
    options.signal_mask = &block.Previous();
    error = Spawn(call.argv, options, pid);
    if (error == 0) RelayToCommandGroup(pid);
  }
  close(ends[1]);
  if (error != 0) {
    close(ends[0]);
    const auto kind =
        error == E2BIG ? CommandOutcome::Kind::kTooLong : CommandOutcome::Kind::kCouldNotStart;
    refused_.push_back(FinishedCommand{id, {kind, error}, {}});
    return id;
  }
  running_.push_back(Running{id, pid, ends[0], {}});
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
    close(command.fd);
    command.fd = -1;
  }
}

FinishedCommand StartedCommands::Reap(std::size_t index) {
  Running command = std::move(running_[index]);
  running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(index));
  int status = 0;
  bool reaped = false;
  {
    SignalBlock block(kRelayedSignals);
    ForgetCommandGroup(command.pid);
    reaped = WaitForExit(command.pid, status);
  }
  const CommandOutcome outcome =
      reaped ? OutcomeFromWaitStatus(status) : CommandOutcome{CommandOutcome::Kind::kCouldNotStart, 0};
  return FinishedCommand{command.id, outcome, std::move(command.output)};
}

std::optional<FinishedCommand> StartedCommands::WaitForNext(int timeout_ms) {
  if (std::optional<FinishedCommand> refused = TakeRefused()) return refused;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::vector<pollfd> watched;
  std::vector<std::size_t> watchedCommand;
  while (!running_.empty()) {
    bool awaitingExit = false;
    watched.clear();
    watchedCommand.clear();
    for (std::size_t i = 0; i < running_.size(); ++i) {
      if (running_[i].fd >= 0) {
        watched.push_back({running_[i].fd, POLLIN, 0});
        watchedCommand.push_back(i);
      } else if (HasEnded(running_[i].pid)) {
        return Reap(i);
      } else {
        awaitingExit = true;
      }
    }
    int wait = MillisecondsUntil(deadline);
    if (awaitingExit) wait = std::min(wait, kExitCheckMilliseconds);
    const int ready = poll(watched.data(), watched.size(), wait);
    if (ready < 0 && errno != EINTR) return std::nullopt;
    for (std::size_t i = 0; ready > 0 && i < watched.size(); ++i) {
      if (watched[i].revents == 0) continue;
      Running& command = running_[watchedCommand[i]];
      ReadOutput(command);
      if (command.fd < 0 && HasEnded(command.pid)) return Reap(watchedCommand[i]);
    }
    if (MillisecondsUntil(deadline) == 0) return std::nullopt;
  }
  return std::nullopt;
}

void StartedCommands::InterruptAll() {
  for (const Running& command : running_) kill(-command.pid, SIGINT);
}

bool StartedCommands::InterruptReceived() const { return InterruptRelayed(); }

}  // namespace velm
