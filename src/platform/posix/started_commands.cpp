#include "platform/parts/started_commands.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/parts/output_collector.h"
#include "platform/parts/written_files.h"
#include "platform/posix/command_wait.h"
#include "platform/posix/process_table.h"
#include "platform/posix/shell_call.h"
#include "platform/posix/signal_block.h"
#include "platform/posix/signal_relay.h"
#include "platform/posix/spawn.h"
#include "platform/posix/system_calls.h"

namespace velm {

namespace {

// How often a command is looked at for its end where the system gives no
// descriptor to wait on.
constexpr int kExitCheckMilliseconds = 10;
// How often the commands' groups are looked through for a process the
// terminal stopped.
constexpr auto kStopCheckInterval = std::chrono::milliseconds(200);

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

struct Command {
  CommandId id;
  pid_t pid;
  int fd;             // the read end of its pipe, not blocking; open until reaped
  int exit_fd;        // OpenExitWatch's, or -1
  bool output_ended;  // every writer has closed the pipe
  OutputCollector output;
  // What it writes, as it stood before it started; in place for the relay.
  std::unique_ptr<WrittenFiles> written;
  // The terminal stopped a process of its group, and velm ended the group.
  bool wants_terminal = false;
  int running_slot = -1;  // in the file of running commands
};

// Whether the interpreter itself is stopped, without taking the news.
bool LeaderStopped(pid_t pid) {
  siginfo_t info{};
  return system_calls.waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WNOHANG | WNOWAIT) ==
             0 &&
         info.si_pid == pid && info.si_code == CLD_STOPPED;
}

// A compile the terminal stopped would never go on: its group is ended,
// gently first, for good should it be stopped again.
void EndStopped(Command& command) {
  if (command.wants_terminal) {
    system_calls.kill(-command.pid, SIGKILL);
    return;
  }
  command.wants_terminal = true;
  system_calls.kill(-command.pid, SIGTERM);
  system_calls.kill(-command.pid, SIGCONT);
}

// Reads once from the pipe.
void ReadOutput(Command& command) {
  char buffer[16384];
  const ssize_t got = system_calls.read(command.fd, buffer, sizeof buffer);
  if (got > 0) {
    command.output.Append(std::string_view(buffer, static_cast<std::size_t>(got)));
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    command.output_ended = true;
  }
}

// Takes what the pipe holds, without waiting for more.
void TakeHeldOutput(Command& command) {
  if (command.output_ended) return;
  // No more than it holds now: a process left behind may go on writing.
  int held = 0;
  if (system_calls.ioctl(command.fd, FIONREAD, &held) != 0) return;
  char buffer[16384];
  while (held > 0) {
    const std::size_t wanted = std::min(sizeof buffer, static_cast<std::size_t>(held));
    const ssize_t got = system_calls.read(command.fd, buffer, wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    command.output.Append(std::string_view(buffer, static_cast<std::size_t>(got)));
    held -= static_cast<int>(got);
  }
}

}  // namespace

struct StartedCommands::Running {
  std::vector<Command> commands;
  // Whether velm has a terminal that can stop a command, asked at the
  // first start; when the groups were last looked through.
  std::optional<bool> terminal;
  std::chrono::steady_clock::time_point next_stop_check{};

  FinishedCommand Reap(std::size_t index, RunningCommandsFile& file);
  // Ends the group of every command the terminal stopped (it reads or
  // writes the terminal from the background, SIGTTIN or SIGTTOU): velm
  // never waits on a stopped command.
  void EndStoppedCommands();
};

void StartedCommands::Running::EndStoppedCommands() {
  if (!terminal) terminal = HasControllingTerminal();
  if (!*terminal) return;
  for (Command& command : commands) {
    if (LeaderStopped(command.pid)) EndStopped(command);
  }
  // A process the interpreter started is not velm's child: the table of
  // processes tells its state, looked through now and then.
  const auto now = std::chrono::steady_clock::now();
  if (now < next_stop_check) return;
  next_stop_check = now + kStopCheckInterval;
  std::vector<pid_t> groups;
  for (const Command& command : commands) groups.push_back(command.pid);
  for (const pid_t group : StoppedGroups(groups)) {
    for (Command& command : commands) {
      if (command.pid == group) EndStopped(command);
    }
  }
}

StartedCommands::StartedCommands(RunningCommandsFile& running)
    : running_file_(running), running_(std::make_unique<Running>()) {}

StartedCommands::~StartedCommands() {
  for (Command& command : running_->commands) {
    system_calls.close(command.fd);
    if (command.exit_fd >= 0) system_calls.close(command.exit_fd);
  }
}

std::optional<CommandOutcome> StartedCommands::Launch(CommandId id, const std::string& command,
                                                      const CommandOutputs& outputs) {
  const ShellCall call = CallShell(command);
  if (call.refused) return call.refused;
  auto written = std::make_unique<WrittenFiles>(outputs);
  KeepCommandsWaitable();
  int ends[2];
  if (system_calls.pipe2(ends, O_CLOEXEC) != 0) return RefusedStart(errno);
  // Once the command has ended, what its pipe holds is taken without
  // waiting for a process it left behind.
  system_calls.fcntl(ends[0], F_SETFL, O_NONBLOCK);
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
    if (error == 0) RelayToCommandGroup(pid, ends[0], written.get());
  }
  system_calls.close(ends[1]);
  if (error != 0) {
    system_calls.close(ends[0]);
    return RefusedStart(error);
  }
  running_->commands.push_back(Command{id,
                                       pid,
                                       ends[0],
                                       OpenExitWatch(pid),
                                       false,
                                       {},
                                       std::move(written),
                                       false,
                                       running_file_.Add(static_cast<std::uint64_t>(pid))});
  return std::nullopt;
}

FinishedCommand StartedCommands::Running::Reap(std::size_t index, RunningCommandsFile& file) {
  Command command = std::move(commands[index]);
  commands.erase(commands.begin() + static_cast<std::ptrdiff_t>(index));
  TakeHeldOutput(command);
  int status = 0;
  bool reaped = false;
  {
    SignalBlock block(kRelayedSignals);
    ForgetCommandGroup(command.pid);
    // Closed only once the relay no longer reads it.
    system_calls.close(command.fd);
    reaped = WaitForExit(command.pid, status);
  }
  file.Remove(command.running_slot);
  if (command.exit_fd >= 0) system_calls.close(command.exit_fd);
  CommandOutcome outcome = reaped ? OutcomeFromWaitStatus(status)
                                  : CommandOutcome{CommandOutcome::Kind::kCouldNotStart, 0};
  if (command.wants_terminal) outcome = {CommandOutcome::Kind::kWantsTerminal, outcome.code};
  if (!outcome.Succeeded()) command.written->RemoveIfChanged();
  return FinishedCommand{command.id, outcome, command.output.Take()};
}

std::optional<FinishedCommand> StartedCommands::WaitForRunning(int timeout_ms) {
  std::vector<Command>& running = running_->commands;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::vector<pollfd> watched;
  // Per command: where its pipe and its exit watch are in watched, or -1.
  std::vector<std::pair<int, int>> slots;
  while (!running.empty()) {
    running_->EndStoppedCommands();
    bool unwatched_exit = false;
    watched.clear();
    slots.clear();
    for (const Command& command : running) {
      std::pair<int, int> slot{-1, -1};
      if (!command.output_ended) {
        slot.first = static_cast<int>(watched.size());
        watched.push_back({command.fd, POLLIN, 0});
      }
      if (command.exit_fd >= 0) {
        slot.second = static_cast<int>(watched.size());
        watched.push_back({command.exit_fd, POLLIN, 0});
      } else {
        unwatched_exit = true;
      }
      slots.push_back(slot);
    }
    int wait = MillisecondsUntil(deadline);
    if (unwatched_exit) wait = std::min(wait, kExitCheckMilliseconds);
    const int ready = system_calls.poll(watched.data(), watched.size(), wait);
    if (ready < 0 && errno != EINTR) return std::nullopt;
    for (std::size_t i = 0; i < running.size(); ++i) {
      Command& command = running[i];
      const auto [pipe_slot, exit_slot] = slots[i];
      if (ready > 0 && pipe_slot >= 0 && watched[pipe_slot].revents != 0) ReadOutput(command);
      const bool ended =
          exit_slot >= 0 ? ready > 0 && watched[exit_slot].revents != 0 : HasEnded(command.pid);
      if (ended) return running_->Reap(i, running_file_);
    }
    if (MillisecondsUntil(deadline) == 0) return std::nullopt;
  }
  return std::nullopt;
}

void StartedCommands::InterruptAll() {
  for (const Command& command : running_->commands) {
    system_calls.kill(-command.pid, SIGINT);
    // A compile stopped by reading the terminal ends only once it goes on.
    system_calls.kill(-command.pid, SIGCONT);
  }
}

void StartedCommands::EndAll() {
  EndCommandGroups();
  // Every group is gone: what the pipes hold is read no more.
  for (Command& command : running_->commands) {
    ForgetCommandGroup(command.pid);
    running_file_.Remove(command.running_slot);
    system_calls.close(command.fd);
    if (command.exit_fd >= 0) system_calls.close(command.exit_fd);
  }
  running_->commands.clear();
}

bool StartedCommands::InterruptReceived() const { return InterruptRelayed(); }

}  // namespace velm
