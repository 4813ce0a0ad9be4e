#include "platform/posix/command_wait.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/system_calls.h"
#include "platform/posix/terminal_foreground.h"

namespace velm {

namespace {

void StopBesideCommand(pid_t pid, int terminal) {
  if (system_calls.tcgetpgrp(terminal) == pid) TakeTerminalForeground(terminal);
  // velm's own group stops, as it would have from the key had the command
  // not had the terminal: the shell above sees its job stopped and takes
  // the terminal. A group without job control above it (orphaned, or with
  // SIGTSTP ignored) goes straight on.
  system_calls.kill(0, SIGTSTP);
  if (HoldsTerminalForeground(terminal)) system_calls.tcsetpgrp(terminal, pid);
  system_calls.kill(-pid, SIGCONT);
}

}  // namespace

bool AwaitEnd(pid_t pid, int terminal) {
  const int flags = WEXITED | WNOWAIT | (terminal >= 0 ? WSTOPPED : 0);
  for (;;) {
    siginfo_t info{};
    if (system_calls.waitid(P_PID, static_cast<id_t>(pid), &info, flags) != 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (info.si_code != CLD_STOPPED) return true;
    // Taken, so that the next wait does not report the same stop again.
    system_calls.waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WNOHANG);
    StopBesideCommand(pid, terminal);
  }
}

bool HasEnded(pid_t pid) {
  siginfo_t info{};
  if (system_calls.waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return errno != EINTR;
  }
  return info.si_pid == pid;
}

int OpenExitWatch(pid_t pid) {
  // A process descriptor (Linux 5.3); the C library may not wrap it.
  return system_calls.pidfd_open(pid);
}

}  // namespace velm
