#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/posix/file_identity.h"

namespace velm {

// The one input file, read at a position of its own. Each read goes straight
// into the caller's memory: the caller reads in large blocks, so a buffer
// here would only add a copy.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile() { Close(); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens the file read-only at position 0, closing any open one first;
  // only a regular file (a FIFO or a device never ends, or never holds
  // still).
  bool Open(const std::string& path);
  // Up to count bytes from the position, which moves past them; fewer only
  // at the end of the file or when a read fails after some bytes came. 0 at
  // the end, -1 on a read error (or when no file is open).
  int Read(char* buffer, int count);
  // True when nothing was open or the close succeeded.
  bool Close();
  // The file opened last, also once it is closed, so the output file can
  // never be it.
  std::optional<FileIdentity> Identity() const { return identity_; }

 private:
  int fd_ = -1;
  off_t position_ = 0;
  std::optional<FileIdentity> identity_;
};

}  // namespace velm
