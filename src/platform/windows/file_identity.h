#pragma once

#include <windows.h>

#include <optional>

namespace velm {

// What makes an open file the same as another: its volume and its index
// there, whatever names lead to it.
struct FileIdentity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  bool operator==(const FileIdentity&) const = default;
};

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
