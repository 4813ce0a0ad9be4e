/*
 * Gives SIGPIPE an empty handler, but only where its action is still the default; SA_RESTART lets
 * system calls it interrupts resume where possible.
 */
#include "platform/posix/broken_pipe.h"

#include <signal.h>

namespace velm {

namespace {

void Survive(int) {}

}  // namespace

void SurviveBrokenPipes() {
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction survive {};
  survive.sa_handler = Survive;
  survive.sa_flags = SA_RESTART;
  sigemptyset(&survive.sa_mask);
  sigaction(SIGPIPE, &survive, nullptr);
}

}  // namespace velm
