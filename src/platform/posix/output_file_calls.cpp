/*
 * Fills the table with thin wrappers that hand their arguments straight to the system and return
 * its result, leaving errno for the caller.
 */
#include "platform/posix/output_file_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velm {

// Duplicating through fcntl sets close-on-exec in the same step; plain dup leaves that flag clear,
// so a started program would inherit the descriptor.
constexpr OutputFileCalls kSystemOutputFileCalls = {
    .open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    .fstat = [](int fd, struct stat* status) { return ::fstat(fd, status); },
    .lstat = [](const char* path, struct stat* status) { return ::lstat(path, status); },
    .flock = [](int fd, int operation) { return ::flock(fd, operation); },
    .dup = [](int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); },
    .ftruncate = [](int fd, off_t length) { return ::ftruncate(fd, length); },
    .write = [](int fd, const void* bytes, std::size_t count) {
      return ::write(fd, bytes, count);
    },
    .close = [](int fd) { return ::close(fd); },
};

OutputFileCalls outputFileCalls = kSystemOutputFileCalls;

}  // namespace velm
