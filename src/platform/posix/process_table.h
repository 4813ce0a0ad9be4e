#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velm {

// What the system's table of processes tells of a process (Linux: its line
// in /proc): its state ('T' stopped, 'Z' ended but not reaped), its process
// group, and when it started, in ticks since the system booted, which tells
// it from a later process given the same id.
struct ProcessEntry {
  char state = 0;
  pid_t group = 0;
  std::uint64_t start = 0;
};
std::optional<ProcessEntry> ReadProcessEntry(pid_t pid);

// Whether velm has a controlling terminal: only then can the terminal stop
// a command that reads or writes it from the background.
bool HasControllingTerminal();

// The groups among `groups` that have a stopped process; none where the
// table cannot be read.
std::vector<pid_t> StoppedGroups(std::span<const pid_t> groups);

}  // namespace velm
