/*
 * Builds a posix_spawn call from SpawnOptions and waits for the resulting child. Spawn turns each
 * option into an attribute flag or a file action, gathers them in one SpawnSetup, and picks a PATH
 * search or an exact file. Both functions reach the system through the system_calls table.
 */
#include "platform/posix/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/system_calls.h"

extern char** environ;

namespace velm {

namespace {

// posix_spawn's attribute and file-action objects, released on every path.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  // A copy would destroy the same attribute and action objects twice.
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
};

}  // namespace

// Returns posix_spawn's own result, an error number, not errno. With options.file empty, argv must
// not be empty, since pointers[0] would then be the closing null.
int Spawn(const std::vector<std::string>& argv, const SpawnOptions& options, pid_t& pid) {
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (const std::string& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);

  SpawnSetup setup;
  short flags = POSIX_SPAWN_SETSIGDEF;
  posix_spawnattr_setsigdefault(&setup.attributes, &options.default_signals);
  if (options.own_process_group) {
    flags |= POSIX_SPAWN_SETPGROUP;
    // Group 0 means a new group whose id is the child's pid, which lets callers signal it with
    // kill(-pid).
    posix_spawnattr_setpgroup(&setup.attributes, 0);
  }
  if (options.signal_mask != nullptr) {
    flags |= POSIX_SPAWN_SETSIGMASK;
    posix_spawnattr_setsigmask(&setup.attributes, options.signal_mask);
  }
  // An attribute set above takes effect only if its flag is included here.
  posix_spawnattr_setflags(&setup.attributes, flags);
  // The child does this with every signal held back, so handing over the
  // terminal from its new background group does not stop it.
  if (options.foreground_terminal >= 0) {
    // File actions run in the order added, so this uses the descriptor before the ones below
    // replace 0, 1 and 2.
    posix_spawn_file_actions_addtcsetpgrp_np(&setup.actions, options.foreground_terminal);
  }
  if (options.output_fd >= 0) {
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, options.output_fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, options.output_fd, STDERR_FILENO);
  }
  const auto spawn = options.search_path ? system_calls.spawnp : system_calls.spawn;
  const char* file = options.file.empty() ? pointers[0] : options.file.c_str();
  return spawn(&pid, file, &setup.actions, &setup.attributes, pointers.data(), environ);
}

bool WaitForExit(pid_t pid, int& status) {
  // A signal handler may interrupt the wait with EINTR, which leaves the child unreaped, so the
  // call is repeated.
  while (system_calls.waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace velm
