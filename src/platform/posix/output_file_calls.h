#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace velm {

// Every system call the output file makes, called through this table, so
// that a test can replace one of them and drive the output file down the
// path a failing disk, a file-size limit or a second run would take.
struct OutputFileCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*fstat)(int fd, struct stat* status);
  // Does not follow a symbolic link.
  int (*lstat)(const char* path, struct stat* status);
  int (*flock)(int fd, int operation);
  // A second descriptor of the same open file, closed on exec.
  int (*dup)(int fd);
  int (*ftruncate)(int fd, off_t length);
  ssize_t (*write)(int fd, const void* bytes, std::size_t count);
  int (*close)(int fd);
};

// The system's own calls.
extern const OutputFileCalls kSystemOutputFileCalls;

// The table the output file uses; it holds kSystemOutputFileCalls unless a
// test has changed it.
extern OutputFileCalls outputFileCalls;

}  // namespace velm
