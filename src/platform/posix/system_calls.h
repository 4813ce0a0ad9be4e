#pragma once

#include <dirent.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>

#include <cstddef>

namespace velm {

// Every call the POSIX platform makes to the operating system for files,
// processes, pipes and the terminal, made through this one table, so that a
// test can replace a call and drive the real code down the path a full
// disk, a process out of descriptors, an interrupted read or a second run
// would take. Each entry behaves as the call of its name, errno included.
struct SystemCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*read)(int fd, void* buffer, std::size_t count);
  ssize_t (*pread)(int fd, void* buffer, std::size_t count, off_t offset);
  ssize_t (*write)(int fd, const void* bytes, std::size_t count);
  ssize_t (*pwrite)(int fd, const void* bytes, std::size_t count, off_t offset);
  int (*stat)(const char* path, struct stat* status);
  // Does not follow a symbolic link.
  int (*lstat)(const char* path, struct stat* status);
  int (*fstat)(int fd, struct stat* status);
  int (*fstatat)(int directory, const char* path, struct stat* status, int flags);
  // A second descriptor of the same open file, closed on exec.
  int (*dup)(int fd);
  int (*fcntl)(int fd, int command, int argument);
  int (*ftruncate)(int fd, off_t length);
  int (*flock)(int fd, int operation);
  int (*fchmod)(int fd, mode_t mode);
  int (*rename)(const char* from, const char* to);
  // A new name for an existing file, here one that O_TMPFILE made unnamed.
  int (*linkat)(int from_directory, const char* from, int to_directory, const char* to, int flags);
  ssize_t (*readlink)(const char* path, char* buffer, std::size_t size);
  int (*unlink)(const char* path);
  char* (*getcwd)(char* buffer, std::size_t size);
  DIR* (*opendir)(const char* path);
  dirent* (*readdir)(DIR* stream);
  int (*closedir)(DIR* stream);
  int (*pipe2)(int ends[2], int flags);
  // posix_spawn, and posix_spawnp, which searches PATH.
  int (*spawn)(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
               const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]);
  int (*spawnp)(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]);
  pid_t (*waitpid)(pid_t pid, int* status, int options);
  int (*waitid)(idtype_t type, id_t id, siginfo_t* info, int options);
  // A descriptor that turns readable once the process has ended; -1 where
  // the system has none.
  int (*pidfd_open)(pid_t pid);
  int (*kill)(pid_t pid, int signal);
  int (*ioctl)(int fd, unsigned long request, void* argument);
  int (*poll)(pollfd* fds, nfds_t count, int timeout_ms);
  int (*nanosleep)(const timespec* pause, timespec* left);
  int (*isatty)(int fd);
  int (*tcgetattr)(int fd, termios* modes);
  int (*tcsetattr)(int fd, int when, const termios* modes);
  pid_t (*tcgetpgrp)(int fd);
  int (*tcsetpgrp)(int fd, pid_t group);
};

// The system's own calls.
extern const SystemCalls kSystemCalls;

// The table the platform calls through; it holds kSystemCalls unless a test
// has changed it.
extern SystemCalls system_calls;

}  // namespace velm
