#include "platform/posix/output_cleanup.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/parts/keyboard_modes.h"
#include "platform/posix/signal_block.h"
#include "platform/posix/system_calls.h"

namespace velm {

namespace {

// Process-wide, not the output file's own: the handler of a signal that
// ends velm deletes the file through them, and may use nothing but these (a
// fixed buffer, no allocation).
char armed_path[PATH_MAX];
dev_t armed_device;
ino_t armed_inode;
volatile sig_atomic_t armed = 0;

// The actions the cleanup took the place of, put back once nothing is
// armed: a signal's action is the process's, whichever file armed it.
std::array<struct sigaction, kOutputCleanupSignals.size()> previous_actions;
std::array<bool, kOutputCleanupSignals.size()> handler_installed;

// Async-signal-safe: fstatat, unlink and raise only.
void UnlinkIfStillOurs() {
  struct stat status {};
  if (system_calls.fstatat(AT_FDCWD, armed_path, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
      status.st_dev == armed_device && status.st_ino == armed_inode) {
    system_calls.unlink(armed_path);
  }
}

void CleanupAndRaise(int signal) { RemoveOutputAndEndBy(signal); }

}  // namespace

void RemoveOutputAndEndBy(int signal) {
  if (armed) UnlinkIfStillOurs();
  RestoreUserModes();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  // Reached only for a signal whose default action does not end a process.
  _exit(128 + signal);
}

bool FitsOutputCleanup(const std::string& path) {
  return path.size() < sizeof armed_path && path.find('\0') == std::string::npos;
}

void ArmOutputCleanup(const std::string& path, dev_t device, ino_t inode) {
  RemoveArmedOutput();
  std::memcpy(armed_path, path.c_str(), path.size() + 1);
  armed_device = device;
  armed_inode = inode;
  armed = 1;

  struct sigaction cleanup {};
  cleanup.sa_handler = CleanupAndRaise;
  cleanup.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&cleanup.sa_mask);
  // The signals are blocked meanwhile (see the header), so each handler is
  // set and the former action learnt in one call. A signal that does not
  // end velm by its default action gets that action back at once, before
  // it could be delivered: one velm was started with ignored, a broken pipe
  // velm survives, and the keyboard modes' handler, which deletes the file
  // on its way out as this one does.
  for (std::size_t i = 0; i < kOutputCleanupSignals.size(); ++i) {
    const int signal = kOutputCleanupSignals[i];
    handler_installed[i] = sigaction(signal, &cleanup, &previous_actions[i]) == 0;
    if (handler_installed[i] && previous_actions[i].sa_handler != SIG_DFL) {
      sigaction(signal, &previous_actions[i], nullptr);
      handler_installed[i] = false;
    }
  }
}

void RemoveArmedOutput() {
  if (!armed) return;
  SignalBlock block(kOutputCleanupSignals);
  UnlinkIfStillOurs();
  armed = 0;
  for (std::size_t i = 0; i < kOutputCleanupSignals.size(); ++i) {
    if (handler_installed[i]) {
      sigaction(kOutputCleanupSignals[i], &previous_actions[i], nullptr);
    }
    handler_installed[i] = false;
  }
}

std::string ArmedOutputPath() { return armed ? armed_path : ""; }

}  // namespace velm
