/*
 * Compares or sets a terminal's foreground process group, with velm's own group as the other side.
 */
#include "platform/posix/terminal_foreground.h"

#include <signal.h>
#include <unistd.h>

#include "platform/posix/system_calls.h"

namespace velm {

bool HoldsTerminalForeground(int fd) {
  const pid_t foreground = system_calls.tcgetpgrp(fd);
  return foreground != -1 && foreground == getpgrp();
}

void TakeTerminalForeground(int fd) {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTTOU);
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &stop, &previous);
  system_calls.tcsetpgrp(fd, getpgrp());
  // The former mask goes back whole, so a caller that already blocked SIGTTOU keeps it blocked.
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace velm
