#include "platform/parts/current_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/parts/running_commands_file.h"
#include "platform/posix/system_calls.h"

namespace velm {

namespace {

// How often a lock another run holds is tried again while velm waits.
constexpr long kRetryNanoseconds = 10 * 1000 * 1000;

Files::FolderLockAnswer Unavailable(int error) {
  return {Files::FolderLock::kUnavailable, std::strerror(error)};
}

// One try of the lock on the current folder, not waiting; fd is the
// folder's descriptor, opened at the first try and kept open.
Files::FolderLockAnswer TryOnce(int& fd) {
  if (fd < 0) {
    fd = system_calls.open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return Unavailable(errno);
  }
  if (system_calls.flock(fd, LOCK_EX | LOCK_NB) == 0) return {};
  if (errno == EWOULDBLOCK || errno == EINTR) return {Files::FolderLock::kHeldByAnother, {}};
  return Unavailable(errno);
}

}  // namespace

struct CurrentFolderLock::Held {
  int fd = -1;
};

CurrentFolderLock::CurrentFolderLock() : held_(std::make_unique<Held>()) {}

CurrentFolderLock::~CurrentFolderLock() {
  if (held_->fd >= 0) system_calls.close(held_->fd);
}

Files::FolderLockAnswer CurrentFolderLock::Take(int wait_ms) {
  for (long waited = 0;; waited += kRetryNanoseconds) {
    Files::FolderLockAnswer answer = TryOnce(held_->fd);
    // A run that SIGKILL ended freed the lock, but its compiles may still
    // write their objects: they are waited for as that run would be.
    if (answer.lock != Files::FolderLock::kHeldByAnother && !CommandsOfAnEndedRunGoOn()) {
      return answer;
    }
    if (waited >= static_cast<long>(wait_ms) * 1000 * 1000) {
      return {Files::FolderLock::kHeldByAnother, {}};
    }
    const timespec pause{0, kRetryNanoseconds};
    system_calls.nanosleep(&pause, nullptr);
  }
}

}  // namespace velm
