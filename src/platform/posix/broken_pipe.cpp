/*
 * Ignores SIGPIPE for velm itself and remembers whether it did, so that programs started later can
 * be given the default action back.
 */
#include "platform/posix/broken_pipe.h"

namespace velm {

namespace {

// Stays false when SIGPIPE was already ignored or had a handler.
bool ignoredHere = false;

}  // namespace

void IgnoreBrokenPipes() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction previous {};
  if (sigaction(SIGPIPE, &ignore, &previous) != 0) return;
  ignoredHere = previous.sa_handler == SIG_DFL;
  // A handler someone else set stays theirs.
  if (!ignoredHere && previous.sa_handler != SIG_IGN) sigaction(SIGPIPE, &previous, nullptr);
}

void AddInheritedDefaults(sigset_t& defaults) {
  if (ignoredHere) sigaddset(&defaults, SIGPIPE);
}

}  // namespace velm
