/*
 * Runs the driver as a child process and reports how it ended; EndBySignal makes the calling
 * process die of a given signal in turn. RunDriver changes the process-wide actions for SIGINT and
 * SIGQUIT while it waits and puts the saved ones back before returning, whether or not the child
 * started.
 */
#include "velm_link/run_driver.h"

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace velm::link {
namespace {

struct SavedAction {
  int signal;
  struct sigaction action;
};

void SetAction(int signal, void (*handler)(int), struct sigaction* old) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, old);
}

}  // namespace

DriverOutcome RunDriver(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const std::string& argument : argv) {
    // The pointers borrow argv's storage, which outlives the spawn; the cast only meets the char*
    // signature.
    pointers.push_back(const_cast<char*>(argument.c_str()));
  }
  pointers.push_back(nullptr);

  SavedAction saved[] = {{SIGINT, {}}, {SIGQUIT, {}}};
  sigset_t defaults;
  sigemptyset(&defaults);
  for (SavedAction& entry : saved) {
    SetAction(entry.signal, SIG_IGN, &entry.action);
    // The driver gets back what velm-link was given: a signal ignored from
    // the start (a background job) stays ignored.
    if (entry.action.sa_handler != SIG_IGN) sigaddset(&defaults, entry.signal);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // An ignored signal stays ignored across exec, so without this set the driver would not react to
  // Ctrl-C.
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  DriverOutcome outcome;
  pid_t pid = 0;
  // argv must hold at least the program name. The error number is the return value here, not
  // errno.
  const int error = posix_spawnp(&pid, pointers[0], nullptr, &attributes,
                                 pointers.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    outcome = {DriverOutcome::Kind::kNotRun, error};
  } else {
    int status = 0;
    pid_t done = 0;
    do {
      done = waitpid(pid, &status, 0);
    } while (done < 0 && errno == EINTR);
    if (done < 0) {
      outcome = {DriverOutcome::Kind::kNotRun, errno};
    } else if (WIFSIGNALED(status)) {
      outcome = {DriverOutcome::Kind::kSignaled, WTERMSIG(status)};
    } else {
      outcome = {DriverOutcome::Kind::kExited, WEXITSTATUS(status)};
    }
  }
  for (SavedAction& entry : saved) sigaction(entry.signal, &entry.action, nullptr);
  return outcome;
}

void EndBySignal(int signal) {
  const struct rlimit noCore = {0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  SetAction(signal, SIG_DFL, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  // Were the signal blocked, raise would leave it pending and the process would go on to the exit
  // below.
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  // Reached only for a signal whose default action does not end a process.
  std::_Exit(128 + signal);
}

}  // namespace velm::link
