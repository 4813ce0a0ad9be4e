#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace velm {

// The one input file, read through a large buffer: small reads and moves
// back over what a reader did not use cost no system call while the
// position stays within the buffer, and a read as large as the buffer goes
// straight into the caller's memory.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile() { Close(); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens the file read-only at position 0, closing any open one first.
  bool Open(const std::string& path);
  // Up to count bytes from the position, which moves past them; 0 at the
  // end, -1 on a read error (or when no file is open).
  int Read(char* buffer, int count);
  // Moves the position relative to itself; it may pass the end. A move in
  // front of the start is refused and leaves the position as it was.
  void Move(int offset);
  // True when nothing was open or the close succeeded.
  bool Close();

 private:
  ssize_t ReadAt(char* destination, std::size_t count);
  bool Refill();

  int fd_ = -1;
  std::vector<char> buffer_;
  off_t bufferStart_ = 0;   // file offset of buffer_[0]
  off_t bufferLength_ = 0;  // bytes valid in buffer_
  off_t position_ = 0;
};

}  // namespace velm
