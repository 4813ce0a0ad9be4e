#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "platform/windows/file_identity.h"

namespace velm {

// The one input file, read from its first byte on. Each read goes straight
// into the caller's memory: the caller reads in large blocks.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile() { Close(); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens a regular file read-only, closing any open one first; a directory
  // or device is refused.
  bool Open(const std::wstring& path);
  // Up to count bytes from the position, which moves past them; fewer only
  // at the end of the file or when a read fails after some bytes came. 0 at
  // the end, -1 on a read error (or when no file is open).
  int Read(char* buffer, int count);
  // True when nothing was open or the close succeeded.
  bool Close();

  // The last file opened, also once it is closed: the output file must never
  // be this one.
  const std::optional<FileIdentity>& LastOpened() const { return lastOpened_; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::optional<FileIdentity> lastOpened_;
};

}  // namespace velm
