#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace velm {

// What makes a file the same file under any of its names.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;

  static FileIdentity Of(const struct stat& status) { return {status.st_dev, status.st_ino}; }
  bool operator==(const FileIdentity&) const = default;
};

}  // namespace velm
