#pragma once

#include "platform/files.h"

namespace velm {

// The lock of the current folder for this run: an advisory lock on the
// directory itself (flock), so that no file is made for it. Once taken it is
// held until velm ends; the commands velm runs do not inherit it. Waits up
// to wait_ms milliseconds while another run holds it.
Files::FolderLock LockCurrentFolder(int wait_ms);

}  // namespace velm
