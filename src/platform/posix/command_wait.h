#pragma once

#include <sys/types.h>

namespace velm {

// Waits until the process has ended, without reaping it, so that its id
// stays taken until the caller has let go of it. When terminal is not
// negative, the process leads the group that has that terminal's
// foreground, and velm acts as a shell's job control does: when the
// command stops (Ctrl-Z), velm takes the terminal back and stops too; once
// velm is continued in the foreground, the command gets the terminal again
// and goes on. False (errno set) when the process cannot be waited for.
bool AwaitEnd(pid_t pid, int terminal);

// Whether the process has ended, without waiting and without reaping it.
// A process that cannot be waited for counts as ended.
bool HasEnded(pid_t pid);

// A descriptor that poll() finds readable once the process has ended, or -1
// where the system gives none (then HasEnded must be asked). Close it once
// the process is reaped.
int OpenExitWatch(pid_t pid);

}  // namespace velm
