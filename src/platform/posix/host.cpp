#include "platform/host.h"

#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>

#include "platform/posix/find_entry.h"
#include "platform/posix/run_command.h"
#include "platform/posix/spawn.h"
#include "platform/posix/whole_file.h"

namespace velm::host {

namespace {

// What the lookups have read, until the program run next may change it.
DirectoryListings listings;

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

std::optional<std::string> FindExisting(const std::string& name) {
  Location location = LocateEntry(name, listings);
  if (!location.entry) return std::nullopt;
  return std::move(location.entry->path);
}

WholeFile ReadFile(const std::string& name) {
  WholeFile file;
  const FileRead read = ReadFileInPieces(name, listings, [&file](std::string_view piece) {
    file.bytes.append(piece);
    return true;
  });
  file.status = read.status;
  file.error = read.error;
  if (read.status != FileRead::Status::kRead) file.bytes.clear();
  return file;
}

std::string DefaultDriver() { return "cc"; }

ProgramOutcome RunProgram(const std::vector<std::string>& argv) {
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
    outcome = {ProgramOutcome::Kind::kNotRun, error};
  } else if (!WaitForExit(pid, status)) {
    outcome = {ProgramOutcome::Kind::kNotRun, errno};
  } else if (WIFSIGNALED(status)) {
    outcome = {ProgramOutcome::Kind::kSignaled, WTERMSIG(status)};
  } else {
    outcome = {ProgramOutcome::Kind::kExited, WEXITSTATUS(status)};
  }
  for (SavedAction& entry : saved) sigaction(entry.signal, &entry.action, nullptr);
  // The program may have made, renamed or removed files.
  listings.MarkStale();
  return outcome;
}

void EndBySignal(int signal) {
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

bool IsInterrupt(int signal) { return signal == SIGINT; }

std::string SignalText(int signal) { return strsignal(signal); }

std::string ErrorText(int error) { return strerror(error); }

}  // namespace velm::host
