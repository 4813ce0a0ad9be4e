#pragma once

// One way for every suite to run a program and wait for it: started in a
// process group (or session) of its own, its output captured, and past its
// deadline killed together with everything it started, so that no test
// hangs and no stray process outlives one.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace velm::test_support {

struct Launch {
  // What is run: a path, or with search_path a name looked up on PATH.
  std::string file;
  bool search_path = false;
  std::vector<std::string> argv;  // argv[0] included
  // "NAME=value": the whole environment of the program.
  std::vector<std::string> environment;
  // Empty: the test's own.
  std::string working_directory;
  // Without a terminal, standard input is /dev/null and standard output and
  // error go through one pipe, in the order written, or through two when
  // error_apart.
  bool error_apart = false;
  // A pseudo-terminal the caller opened: the program gets a session of its
  // own with the terminal side as its controlling terminal and as all three
  // standard streams; what it writes is read from the master. The runner
  // closes the terminal side in the test once the program holds it.
  int terminal_master = -1;
  int terminal_side = -1;
  // When set, the program's process id is written there before it starts,
  // so that a tool it runs can send it a signal.
  std::string pid_file;
  std::chrono::milliseconds timeout = std::chrono::seconds(30);
  // When set, runs in the test once the program has started, before the
  // output is collected: with the program's process id and the output,
  // which it may read ahead into.
  std::function<void(pid_t program, std::string& output)> while_running;
};

struct ProcessResult {
  std::string output;        // standard output, and standard error unless apart
  std::string error_output;  // standard error, when apart
  // The deadline passed: the program and its process group were killed.
  bool timed_out = false;
  int wait_status = 0;  // as waitpid gives it

  bool Exited() const;
  int ExitStatus() const;  // -1 unless it exited
  int Signal() const;      // 0 unless a signal ended it
};

// Runs the program and collects its output until every process holding the
// output open has closed it, then waits for the program. Throws when the
// program cannot even be set up to start (no pipe, no fork); a program
// that cannot be executed ends with status 127.
ProcessResult RunProcess(const Launch& launch);

}  // namespace velm::test_support
