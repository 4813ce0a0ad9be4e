#pragma once

// Platform code run in a child process of the test, for what ends a process
// (a signal, an exit) or changes it for good (a resource limit).

#include <sys/wait.h>
#include <unistd.h>

namespace velm::test_support {

// Runs body in a child process and gives its wait status; the child exits
// with 0 when body returns.
template <typename Body>
int StatusOfChild(Body body) {
  const pid_t child = fork();
  if (child == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

}  // namespace velm::test_support
