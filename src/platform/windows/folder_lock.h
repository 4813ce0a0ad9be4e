#pragma once

#include "platform/files.h"

namespace velm {

// The lock of the current folder for this run: a named mutex that stands
// for the folder (its volume and file number), so that no file is made for
// it. Once taken it is held until velm ends. Waits up to wait_ms
// milliseconds while another run holds it.
Files::FolderLock LockCurrentFolder(int wait_ms);

}  // namespace velm
