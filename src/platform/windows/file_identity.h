#pragma once

#include <windows.h>

#include <optional>

#include "platform/parts/file_identity.h"

namespace velm {

// An open regular file on a disk: its identity and how many names it has.
struct DiskFile {
  FileIdentity identity;
  DWORD attributes = 0;
  DWORD links = 0;
};

// Nothing when the handle is not a regular file on a disk (a directory, a
// device, a pipe) or cannot be asked.
std::optional<DiskFile> RegularDiskFile(HANDLE file);

}  // namespace velm
