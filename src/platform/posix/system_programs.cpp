#include "platform/parts/system_programs.h"

#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/posix/command_wait.h"
#include "platform/posix/spawn.h"

namespace velm {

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

ProgramOutcome OutcomeOf(int status) {
  if (!WIFSIGNALED(status)) return {ProgramOutcome::Kind::kExited, WEXITSTATUS(status)};
  const int signal = WTERMSIG(status);
  if (signal == SIGINT) return {ProgramOutcome::Kind::kInterrupted, signal};
  return {ProgramOutcome::Kind::kSignaled, signal, strsignal(signal)};
}

}  // namespace

SystemPrograms::SystemPrograms(std::function<void()> files_changed)
    : files_changed_(std::move(files_changed)) {}

ProgramOutcome SystemPrograms::RunProgram(const std::vector<std::string>& argv) {
  SavedAction saved[] = {{SIGINT, {}}, {SIGQUIT, {}}};
  SpawnOptions options;
  options.search_path = true;
  sigemptyset(&options.default_signals);
  for (SavedAction& entry : saved) {
    SetAction(entry.signal, SIG_IGN, &entry.action);
    // The program gets back what this process was given: a signal ignored
    // from the start (a background job) stays ignored.
    if (entry.action.sa_handler != SIG_IGN) sigaddset(&options.default_signals, entry.signal);
  }
  ProgramOutcome outcome;
  pid_t pid = 0;
  int status = 0;
  if (const int error = Spawn(argv, options, pid); error != 0) {
    outcome = {ProgramOutcome::Kind::kNotRun, error, strerror(error)};
  } else if (!WaitForExit(pid, status)) {
    outcome = {ProgramOutcome::Kind::kNotRun, errno, strerror(errno)};
  } else {
    outcome = OutcomeOf(status);
  }
  for (SavedAction& entry : saved) sigaction(entry.signal, &entry.action, nullptr);
  if (files_changed_) files_changed_();
  return outcome;
}

void SystemPrograms::EndAs(const ProgramOutcome& outcome) {
  if (outcome.kind == ProgramOutcome::Kind::kExited) std::exit(outcome.code);
  if (outcome.kind == ProgramOutcome::Kind::kNotRun) std::exit(EXIT_FAILURE);
  const int signal = outcome.code;
  const struct rlimit noCore = {0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  SetAction(signal, SIG_DFL, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  // Reached only for a signal whose default action does not end a process.
  std::_Exit(128 + signal);
}

std::string SystemPrograms::DefaultCompilerDriver() { return "cc"; }

}  // namespace velm
