#include "platform/posix/signal_relay.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>

#include "platform/posix/output_cleanup.h"
#include "platform/posix/running_commands_file.h"
#include "platform/posix/signal_block.h"
#include "platform/posix/system_calls.h"
#include "platform/posix/terminal_foreground.h"

namespace velm {

namespace {

// Room for every compile /J allows and the link. Process-wide, not the
// commands' own: the relay's signal handler reaches the groups through
// them, and may use nothing but these (fixed tables, no allocation). The
// count of groups and the actions the relay took the place of belong with
// them: the handler is the process's, installed by the first command in and
// put back by the last one out, whichever part ran it.
constexpr std::size_t kMostGroups = 512;
volatile pid_t relayed_groups[kMostGroups];
volatile int captured_outputs[kMostGroups];
const WrittenFiles* volatile written_files[kMostGroups];
std::size_t group_count = 0;
volatile sig_atomic_t interrupt_relayed = 0;
volatile sig_atomic_t interrupt_typed = 0;
volatile sig_atomic_t terminal_handed_on = -1;

std::array<struct sigaction, kRelayedSignals.size()> previous_actions;
std::array<bool, kRelayedSignals.size()> handler_installed;

// How often velm looks whether the groups it waits for have emptied, when
// no output wakes it first.
constexpr int kGroupCheckMilliseconds = 10;

// For the wait before velm ends, in the handler.
pollfd output_polls[kMostGroups];
std::size_t poll_slots[kMostGroups];  // the table entry of each poll
bool output_ended[kMostGroups];
// How each group's leader ended, once the wait reaped it.
bool leader_reaped[kMostGroups];
int leader_status[kMostGroups];
char discarded[16384];

// A process whose parent ends is handed to the nearest subreaper among its
// ancestors, else to the first process: velm, a subreaper, can reap and so
// wait for everything its commands started.
void AdoptOrphans() {
#ifdef __linux__
  prctl(PR_SET_CHILD_SUBREAPER, 1);
#endif
}

// Returns whether any group was there to send to. A captured command runs
// in the background of the terminal: stopped by reading it (SIGTTIN), it
// would never see a Ctrl-C. A command with the terminal stops and goes on
// with velm (command_wait.h).
bool SendToGroups(int signal) {
  bool sent = false;
  for (std::size_t i = 0; i < kMostGroups; ++i) {
    const pid_t group = relayed_groups[i];
    if (group <= 0) continue;
    system_calls.kill(-group, signal);
    // A stopped command ends only once it goes on.
    if (signal == SIGTERM || signal == SIGHUP || (signal == SIGINT && captured_outputs[i] >= 0)) {
      system_calls.kill(-group, SIGCONT);
    }
    sent = true;
  }
  return sent;
}

// Reaps what has ended in the group, noting how its leader ended; true once
// velm has no child left in it.
bool GroupEmptied(std::size_t slot) {
  const pid_t group = relayed_groups[slot];
  for (;;) {
    int status = 0;
    const pid_t reaped = system_calls.waitpid(-group, &status, WNOHANG);
    if (reaped == group) {
      leader_reaped[slot] = true;
      leader_status[slot] = status;
    }
    if (reaped > 0) continue;
    if (reaped == 0) return false;
    if (errno != EINTR) return true;
  }
}

// Waits until every group is empty, reading and discarding what the
// captured commands write meanwhile, so that none of them blocks on a full
// pipe.
void AwaitEmptyGroups() {
  for (std::size_t i = 0; i < kMostGroups; ++i) {
    output_ended[i] = false;
    leader_reaped[i] = false;
  }
  for (;;) {
    bool any_left = false;
    nfds_t watched = 0;
    for (std::size_t i = 0; i < kMostGroups; ++i) {
      const pid_t group = relayed_groups[i];
      if (group <= 0 || GroupEmptied(i)) continue;
      any_left = true;
      const int output = captured_outputs[i];
      if (output < 0 || output_ended[i]) continue;
      output_polls[watched] = {output, POLLIN, 0};
      poll_slots[watched++] = i;
    }
    if (!any_left) return;
    if (system_calls.poll(output_polls, watched, kGroupCheckMilliseconds) <= 0) continue;
    for (nfds_t j = 0; j < watched; ++j) {
      if (output_polls[j].revents == 0) continue;
      const ssize_t got = system_calls.read(output_polls[j].fd, discarded, sizeof discarded);
      if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
        output_ended[poll_slots[j]] = true;
      }
    }
  }
}

// Once the groups are empty: the files of every command whose leader did
// not exit with 0 are deleted where a partial one stands. Async-signal-safe.
void RemovePartialOutputs() {
  for (std::size_t i = 0; i < kMostGroups; ++i) {
    const WrittenFiles* written = written_files[i];
    if (relayed_groups[i] <= 0 || written == nullptr) continue;
    const int status = leader_status[i];
    if (leader_reaped[i] && WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
    written->RemoveIfChanged();
  }
}

// Async-signal-safe: prctl, kill, waitpid, poll, read, stat, unlink,
// tcsetpgrp and what RemoveOutputAndEndBy does.
void RelaySignal(int signal) {
  const int saved_errno = errno;
  if (signal == SIGINT || signal == SIGQUIT) {
    if (SendToGroups(signal)) {
      if (signal == SIGINT) interrupt_relayed = 1;
      errno = saved_errno;
      return;
    }
  } else {
    // Before the signal goes on: a process orphaned by it must come to velm.
    AdoptOrphans();
    SendToGroups(signal);
  }
  AwaitEmptyGroups();
  RemovePartialOutputs();
  // Nothing of velm's runs any more.
  RemoveRunningCommandsFile();
  if (terminal_handed_on >= 0) TakeTerminalForeground(terminal_handed_on);
  RemoveOutputAndEndBy(signal);
}

void InstallRelay() {
  struct sigaction relay {};
  relay.sa_handler = RelaySignal;
  relay.sa_flags = SA_RESTART;
  // One relayed signal at a time; SIGTTOU would stop velm while it takes the
  // terminal back from the background.
  sigemptyset(&relay.sa_mask);
  for (int signal : kRelayedSignals) sigaddset(&relay.sa_mask, signal);
  sigaddset(&relay.sa_mask, SIGTTOU);
  for (std::size_t i = 0; i < kRelayedSignals.size(); ++i) {
    handler_installed[i] = false;
    if (sigaction(kRelayedSignals[i], nullptr, &previous_actions[i]) != 0 ||
        previous_actions[i].sa_handler == SIG_IGN) {
      continue;
    }
    handler_installed[i] = sigaction(kRelayedSignals[i], &relay, nullptr) == 0;
  }
}

void RemoveRelay() {
  for (std::size_t i = 0; i < kRelayedSignals.size(); ++i) {
    if (handler_installed[i]) sigaction(kRelayedSignals[i], &previous_actions[i], nullptr);
    handler_installed[i] = false;
  }
}

}  // namespace

void RelayToCommandGroup(pid_t leader, int captured_output, const WrittenFiles* written) {
  for (std::size_t i = 0; i < kMostGroups; ++i) {
    if (relayed_groups[i] != 0) continue;
    captured_outputs[i] = captured_output;
    written_files[i] = written;
    relayed_groups[i] = leader;
    if (group_count++ == 0) InstallRelay();
    return;
  }
}

void ForgetCommandGroup(pid_t leader) {
  for (std::size_t i = 0; i < kMostGroups; ++i) {
    if (relayed_groups[i] != leader) continue;
    relayed_groups[i] = 0;
    captured_outputs[i] = -1;
    written_files[i] = nullptr;
    if (--group_count == 0) RemoveRelay();
    return;
  }
}

void EndCommandGroups() {
  // A signal meanwhile must not end velm before the groups are gone.
  SignalBlock block(kRelayedSignals);
  AdoptOrphans();
  SendToGroups(SIGTERM);
  AwaitEmptyGroups();
  RemovePartialOutputs();
  if (terminal_handed_on >= 0) TakeTerminalForeground(terminal_handed_on);
}

void NoteTerminalHandedOn(int fd) { terminal_handed_on = fd; }

bool InterruptRelayed() { return interrupt_relayed != 0; }

void NoteInterruptTyped() {
  struct sigaction current {};
  if (sigaction(SIGINT, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
    interrupt_relayed = 1;
    interrupt_typed = 1;
  }
}

bool InterruptTyped() { return interrupt_typed != 0; }

}  // namespace velm
