#include "platform/run_command.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

extern char** environ;

namespace velm {

namespace {

// Sets an action for the lifetime of the object and puts the former back.
class ScopedSignalAction {
 public:
  ScopedSignalAction(int signal, void (*handler)(int)) : signal_(signal) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal_, &action, &previous_);
  }
  ~ScopedSignalAction() { sigaction(signal_, &previous_, nullptr); }
  ScopedSignalAction(const ScopedSignalAction&) = delete;
  ScopedSignalAction& operator=(const ScopedSignalAction&) = delete;

  bool WasIgnored() const { return previous_.sa_handler == SIG_IGN; }

 private:
  int signal_;
  struct sigaction previous_ {};
};

CommandOutcome CouldNotStart(int error) {
  return {CommandOutcome::Kind::kCouldNotStart, error};
}

}  // namespace

std::string InterpreterPath() {
  const char* comspec = std::getenv("COMSPEC");
  return comspec != nullptr && *comspec != '\0' ? comspec : "/bin/sh";
}

CommandOutcome RunInterpreter(const std::string& command) {
  std::string interpreter = InterpreterPath();
  // An argument ends at a NUL byte: the command could not be passed whole,
  // and a shortened command must not run in its place.
  if (command.find('\0') != std::string::npos) return CouldNotStart(EINVAL);
  std::string flag = "-c";
  std::string text = command;
  char* argv[] = {interpreter.data(), flag.data(), text.data(), nullptr};

  ScopedSignalAction ignoreInterrupt(SIGINT, SIG_IGN);
  ScopedSignalAction ignoreQuit(SIGQUIT, SIG_IGN);
  // With SIGCHLD ignored the child would be reaped unseen and its outcome
  // lost.
  ScopedSignalAction reapChild(SIGCHLD, SIG_DFL);

  // The command gets SIGINT and SIGQUIT with their default actions, unless
  // velm itself was started with them ignored (as in the background).
  sigset_t defaults;
  sigemptyset(&defaults);
  if (!ignoreInterrupt.WasIgnored()) sigaddset(&defaults, SIGINT);
  if (!ignoreQuit.WasIgnored()) sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  pid_t child = 0;
  int error = posix_spawn(&child, interpreter.c_str(), nullptr, &attributes,
                          argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return CouldNotStart(error);

  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return CouldNotStart(errno);
  }
  if (WIFSIGNALED(status)) {
    return {CommandOutcome::Kind::kSignaled, WTERMSIG(status)};
  }
  return {CommandOutcome::Kind::kExited, WEXITSTATUS(status)};
}

}  // namespace velm
