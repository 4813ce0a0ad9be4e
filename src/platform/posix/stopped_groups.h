#pragma once

#include <sys/types.h>

#include <span>
#include <vector>

namespace velm {

// Whether velm has a controlling terminal: only then can the terminal stop
// a command that reads or writes it from the background.
bool HasControllingTerminal();

// The groups among `groups` that have a stopped process, as the system's
// table of processes tells it (Linux: /proc); none where it cannot tell.
std::vector<pid_t> StoppedGroups(std::span<const pid_t> groups);

}  // namespace velm
