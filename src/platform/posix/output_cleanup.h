#pragma once

#include <sys/types.h>

#include <array>
#include <csignal>
#include <string>

namespace velm {

// The signals that end a process on request or at a limit (crash signals
// aside): an interrupt or quit key, a termination, a hang-up, standard
// output closed under it, a file-size or CPU limit, a timer or user signal.
// None of them may leave the output file behind.
inline constexpr std::array<int, 12> kOutputCleanupSignals = {SIGINT,  SIGQUIT, SIGTERM,   SIGHUP,
                                                              SIGPIPE, SIGXFSZ, SIGXCPU,   SIGALRM,
                                                              SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF};

// Makes each of kOutputCleanupSignals that reaches velm delete the output
// file (the entry that is still the one created: same device and inode) and
// then end velm as that signal ends a process. A signal whose action is not
// the default one (ignored from velm's start, or handled) keeps its action. Call with those signals
// blocked, so none comes between the file's creation and this, and only for a name that
// FitsOutputCleanup. A file armed before is removed first.
void ArmOutputCleanup(const std::string& path, dev_t device, ino_t inode);

// Whether the name can be kept for the signal handler (a fixed buffer).
bool FitsOutputCleanup(const std::string& path);

// Removes the file if it is still the one armed, and restores the former
// handlers. Nothing happens when nothing is armed.
void RemoveArmedOutput();

// The name armed, or empty.
std::string ArmedOutputPath();

// For a signal handler that has decided velm ends by the signal: deletes the
// armed file if it is still the one created, then ends velm as the signal's
// default action ends a process. Async-signal-safe.
[[noreturn]] void RemoveOutputAndEndBy(int signal);

}  // namespace velm
