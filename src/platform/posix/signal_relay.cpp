#include "platform/posix/signal_relay.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/output_cleanup.h"
#include "platform/posix/terminal_foreground.h"

namespace velm {

namespace {

// Room for every compile /J allows and the link. The handler may use
// nothing but these: a fixed table, no allocation.
constexpr std::size_t kMostGroups = 512;
volatile pid_t relayedGroups[kMostGroups];
std::size_t groupCount = 0;
volatile sig_atomic_t interruptRelayed = 0;
volatile sig_atomic_t terminalHandedOn = -1;

std::array<struct sigaction, kRelayedSignals.size()> previousActions;
std::array<bool, kRelayedSignals.size()> handlerInstalled;

// Async-signal-safe: kill, waitpid, tcsetpgrp and what RemoveOutputAndEndBy
// does.
void RelaySignal(int signal) {
  const int savedErrno = errno;
  bool relayed = false;
  for (std::size_t i = 0; i < kMostGroups; ++i) {
    const pid_t group = relayedGroups[i];
    if (group <= 0) continue;
    kill(-group, signal);
    relayed = true;
  }
  if (relayed && (signal == SIGINT || signal == SIGQUIT)) {
    if (signal == SIGINT) interruptRelayed = 1;
    errno = savedErrno;
    return;
  }
  for (std::size_t i = 0; i < kMostGroups; ++i) {
    const pid_t group = relayedGroups[i];
    if (group <= 0) continue;
    // A stopped command ends only once it goes on.
    kill(-group, SIGCONT);
    int status = 0;
    while (waitpid(group, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (terminalHandedOn >= 0) TakeTerminalForeground(terminalHandedOn);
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
    handlerInstalled[i] = false;
    if (sigaction(kRelayedSignals[i], nullptr, &previousActions[i]) != 0 ||
        previousActions[i].sa_handler == SIG_IGN) {
      continue;
    }
    handlerInstalled[i] = sigaction(kRelayedSignals[i], &relay, nullptr) == 0;
  }
}

void RemoveRelay() {
  for (std::size_t i = 0; i < kRelayedSignals.size(); ++i) {
    if (handlerInstalled[i]) sigaction(kRelayedSignals[i], &previousActions[i], nullptr);
    handlerInstalled[i] = false;
  }
}

}  // namespace

void RelayToCommandGroup(pid_t leader) {
  for (std::size_t i = 0; i < kMostGroups; ++i) {
    if (relayedGroups[i] != 0) continue;
    relayedGroups[i] = leader;
    if (groupCount++ == 0) InstallRelay();
    return;
  }
}

void ForgetCommandGroup(pid_t leader) {
  for (std::size_t i = 0; i < kMostGroups; ++i) {
    if (relayedGroups[i] != leader) continue;
    relayedGroups[i] = 0;
    if (--groupCount == 0) RemoveRelay();
    return;
  }
}

void NoteTerminalHandedOn(int fd) { terminalHandedOn = fd; }

bool InterruptRelayed() { return interruptRelayed != 0; }

}  // namespace velm
