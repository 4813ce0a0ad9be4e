/*
 * Fills the table of system calls with the real functions and makes the changeable copy that the
 * platform code calls through. Replacing an entry in that copy redirects later calls made through
 * it, while the constant table still holds the originals.
 */
#include "platform/posix/system_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace velm {

// The header's extern declaration gives this constant external linkage. Lambdas adapt calls such
// as open, fcntl and ioctl, whose variable arguments do not fit a fixed function pointer type.
constexpr SystemCalls kSystemCalls = {
    .open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    .close = ::close,
    .read = ::read,
    .pread = ::pread,
    .write = ::write,
    .pwrite = ::pwrite,
    .stat = [](const char* path, struct stat* status) { return ::stat(path, status); },
    .lstat = [](const char* path, struct stat* status) { return ::lstat(path, status); },
    .fstat = [](int fd, struct stat* status) { return ::fstat(fd, status); },
    .fstatat = [](int directory, const char* path, struct stat* status,
                  int flags) { return ::fstatat(directory, path, status, flags); },
    .dup = [](int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); },
    .fcntl = [](int fd, int command, int argument) { return ::fcntl(fd, command, argument); },
    .ftruncate = ::ftruncate,
    .flock = ::flock,
    .fchmod = ::fchmod,
    .rename = ::rename,
    .linkat = ::linkat,
    .readlink = ::readlink,
    .unlink = ::unlink,
    .getcwd = ::getcwd,
    .opendir = ::opendir,
    .readdir = ::readdir,
    .closedir = ::closedir,
    .pipe2 = ::pipe2,
    .spawn = ::posix_spawn,
    .spawnp = ::posix_spawnp,
    .waitpid = ::waitpid,
    .waitid = ::waitid,
    .pidfd_open =
        [](pid_t pid) {
#ifdef SYS_pidfd_open
          // The raw call returns a long; a descriptor or -1 fits in an int.
          return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
          (void)pid;
          // errno is left untouched here, so only the -1 tells the caller.
          return -1;
#endif
        },
    .kill = ::kill,
    .ioctl = [](int fd, unsigned long request,
                void* argument) { return ::ioctl(fd, request, argument); },
    .poll = ::poll,
    .nanosleep = ::nanosleep,
    .isatty = ::isatty,
    .tcgetattr = ::tcgetattr,
    .tcsetattr = ::tcsetattr,
    .tcgetpgrp = ::tcgetpgrp,
    .tcsetpgrp = ::tcsetpgrp,
};

// Copied from a constant expression, so it is ready before any dynamic initializer runs.
SystemCalls system_calls = kSystemCalls;

}  // namespace velm
