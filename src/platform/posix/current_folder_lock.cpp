#include "platform/parts/current_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/system_calls.h"

namespace velm {

namespace {

// How often a lock another run holds is tried again while velm waits.
constexpr long kRetryNanoseconds = 10 * 1000 * 1000;

// The descriptor the lock stands on, open until velm ends.
int lockFd = -1;

}  // namespace

Files::FolderLock LockCurrentFolder(int wait_ms) {
  if (lockFd < 0) {
    lockFd = systemCalls.open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (lockFd < 0) return Files::FolderLock::kUnavailable;
  }
  for (long waited = 0;; waited += kRetryNanoseconds) {
    if (systemCalls.flock(lockFd, LOCK_EX | LOCK_NB) == 0) return Files::FolderLock::kHeld;
    if (errno != EWOULDBLOCK && errno != EINTR) return Files::FolderLock::kUnavailable;
    if (waited >= static_cast<long>(wait_ms) * 1000 * 1000)
      return Files::FolderLock::kHeldByAnother;
    const timespec pause{0, kRetryNanoseconds};
    systemCalls.nanosleep(&pause, nullptr);
  }
}

}  // namespace velm
