#pragma once

#include <memory>

#include "platform/files.h"

namespace velm {

// The lock of the current folder for this run, made so that no file is
// created for it (POSIX: an advisory lock on the directory itself; Windows:
// a named mutex that stands for the folder's volume and file number). Once
// taken it is held until velm ends; the commands velm runs do not inherit
// it.
class CurrentFolderLock {
 public:
  CurrentFolderLock();
  ~CurrentFolderLock();
  CurrentFolderLock(const CurrentFolderLock&) = delete;
  CurrentFolderLock& operator=(const CurrentFolderLock&) = delete;

  // Waits up to wait_ms milliseconds while another run holds it, or while
  // a command that a run before this one left running (a run that SIGKILL
  // ended) still runs.
  Files::FolderLockAnswer Take(int wait_ms);

 private:
  // What the lock stands on, open until velm ends.
  struct Held;
  std::unique_ptr<Held> held_;
};

}  // namespace velm
