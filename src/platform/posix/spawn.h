#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace velm {

// How a program is started; everything not set is inherited from velm.
struct SpawnOptions {
  // argv[0] is searched on PATH; otherwise it is the complete file name.
  bool search_path = false;
  // When not empty, the program's file, with argv[0] as the name it is given.
  std::string file;
  // The program leads a process group of its own, so that a signal can
  // reach it and everything it starts.
  bool own_process_group = false;
  // When not negative: standard output and standard error go there, and
  // standard input is /dev/null.
  int output_fd = -1;
  // Signals the program gets with their default action.
  sigset_t default_signals{};
  // When set, the signal mask the program begins with; otherwise velm's at
  // the time of the call.
  const sigset_t* signal_mask = nullptr;
  // When not negative (with own_process_group): the terminal on this
  // descriptor, whose foreground velm's group has, is handed to the
  // program's group before the program begins, as a shell's job control
  // does it, so that the program never runs a moment in the background.
  int foreground_terminal = -1;
};

// Starts the program. 0 with pid set, or the error number when it could
// not be started.
int Spawn(const std::vector<std::string>& argv, const SpawnOptions& options, pid_t& pid);

// Waits for the process to end, through interruptions by signals. False
// (errno set) when it cannot be waited for.
bool WaitForExit(pid_t pid, int& status);

}  // namespace velm
