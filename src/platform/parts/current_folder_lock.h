#pragma once

#include "platform/files.h"

namespace velm {

// The lock of the current folder for this run, made so that no file is
// created for it (POSIX: an advisory lock on the directory itself; Windows:
// a named mutex that stands for the folder's volume and file number). Once
// taken it is held until velm ends; the commands velm runs do not inherit
// it. Waits up to wait_ms milliseconds while another run holds it.
Files::FolderLock LockCurrentFolder(int wait_ms);

}  // namespace velm
