#include "platform/parts/system_programs.h"

#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/parts/argument_file.h"
#include "platform/posix/shell_call.h"
#include "platform/posix/spawn.h"
#include "platform/posix/system_calls.h"

extern char** environ;

namespace velm {

namespace {

// Linux takes at most three quarters of the 8 MiB default stack for the
// arguments and the environment, however large the stack limit is, while
// sysconf reports a quarter of that limit.
constexpr std::size_t kLinuxArgumentSpace = 6 * 1024 * 1024;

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
  // No reason text here, but the code still carries the signal, which EndAs raises.
  if (signal == SIGINT) return {ProgramOutcome::Kind::kInterrupted, signal};
  return {ProgramOutcome::Kind::kSignaled, signal, strsignal(signal)};
}

// What exec searches when PATH is not set.
std::string DefaultSearchPath() {
  const std::size_t size = confstr(_CS_PATH, nullptr, 0);
  if (size == 0) return "/bin:/usr/bin";
  std::string path(size, '\0');
  confstr(_CS_PATH, path.data(), size);
  path.resize(size - 1);
  return path;
}

// As exec searches PATH: an entry it cannot run is passed over.
bool IsRunnable(const std::string& path) {
  struct stat status {};
  return system_calls.stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

// The bytes exec copies for the arguments and the environment: each string
// with its NUL and a pointer to it, and the program's name.
std::size_t ExecSpace(const std::string& program, const std::vector<std::string>& argv) {
  std::size_t space = program.size() + 1;
  for (const std::string& argument : argv) space += argument.size() + 1 + sizeof(char*);
  for (char** entry = environ; *entry != nullptr; ++entry) {
    space += std::strlen(*entry) + 1 + sizeof(char*);
  }
  return space;
}

std::size_t ArgumentSpace() {
  const long reported = sysconf(_SC_ARG_MAX);
  const std::size_t space = reported > 0 ? static_cast<std::size_t>(reported) : 128 * 1024;
  return std::min(space, kLinuxArgumentSpace);
}

}  // namespace

SystemPrograms::SystemPrograms(std::function<void()> files_changed)
    : files_changed_(std::move(files_changed)) {}

std::optional<std::string> SystemPrograms::EnvironmentValue(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> SystemPrograms::FindProgram(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) {
    // Whatever stands there is run: what keeps it from running is told then.
    struct stat status {};
    if (system_calls.stat(name.c_str(), &status) != 0) return std::nullopt;
    return name;
  }
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : DefaultSearchPath();
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = std::min(folders.find(':', begin), folders.size());
    // An empty entry stands for the current folder.
    const std::string folder = end == begin ? "." : folders.substr(begin, end - begin);
    std::string candidate = folder;
    if (candidate.back() != '/') candidate += '/';
    candidate += name;
    if (IsRunnable(candidate)) return candidate;
    if (end == folders.size()) return std::nullopt;
    begin = end + 1;
  }
}

std::optional<std::string> SystemPrograms::RefusedArguments(const std::string&,
                                                            const std::vector<std::string>&) {
  return std::nullopt;
}

bool SystemPrograms::FitsCommandLine(const std::string& program,
                                     const std::vector<std::string>& argv) {
  for (const std::string& argument : argv) {
    if (argument.size() > LongestArgument()) return false;
  }
  return ExecSpace(program, argv) <= ArgumentSpace() / 8 * 7;
}

ProgramOutcome SystemPrograms::RunProgram(const std::string& program,
                                          const std::vector<std::string>& argv) {
  SavedAction saved[] = {{SIGINT, {}}, {SIGQUIT, {}}};
  SpawnOptions options;
  options.file = program;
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

std::unique_ptr<ArgumentFile> SystemPrograms::CreateArgumentFile(std::string_view bytes,
                                                                 std::string& failure) {
  return SystemArgumentFile::Create(bytes, failure);
}

void SystemPrograms::EndAs(const ProgramOutcome& outcome) {
  if (outcome.kind == ProgramOutcome::Kind::kExited) std::exit(outcome.code);
  if (outcome.kind == ProgramOutcome::Kind::kNotRun) std::exit(EXIT_FAILURE);
  const int signal = outcome.code;
  const struct rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  SetAction(signal, SIG_DFL, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  // Reached only for a signal whose default action does not end a process.
  std::_Exit(128 + signal);
}

SystemFamily SystemPrograms::Family() { return SystemFamily::kPosix; }

}  // namespace velm
