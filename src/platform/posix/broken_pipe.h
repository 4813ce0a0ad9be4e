#pragma once

#include <signal.h>

namespace velm {

// A failed write of plain output must not stop the run, so velm ignores
// SIGPIPE: writing to a pipe whose reader has gone (`velm main | head`)
// then fails and is dropped, as a write to a full disk is. A velm started
// with SIGPIPE ignored already changes nothing.
void IgnoreBrokenPipes();

// Adds SIGPIPE to the signals a program velm starts gets with their default
// action, when IgnoreBrokenPipes made velm ignore it: the commands see the
// disposition velm was given.
void AddInheritedDefaults(sigset_t& defaults);

}  // namespace velm
