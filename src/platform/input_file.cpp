#include "platform/input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velm {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

bool InputFile::Open(const std::string& path) {
  Close();
  // O_NONBLOCK: a FIFO must not hang the run waiting for a writer; reading
  // it then fails, as it cannot be positioned.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  fd_ = fd;
  buffer_.resize(kBufferSize);
  bufferStart_ = 0;
  bufferLength_ = 0;
  position_ = 0;
  return true;
}

// Up to count bytes from the position on into destination, without moving
// the position; -1 on a read error.
ssize_t InputFile::ReadAt(char* destination, std::size_t count) {
  for (;;) {
    ssize_t got = pread(fd_, destination, count, position_);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// Loads the buffer from the position on; false on a read error.
bool InputFile::Refill() {
  ssize_t got = ReadAt(buffer_.data(), buffer_.size());
  if (got < 0) return false;
  bufferStart_ = position_;
  bufferLength_ = got;
  return true;
}

int InputFile::Read(char* buffer, int count) {
  if (fd_ < 0) return -1;
  int copied = 0;
  while (copied < count) {
    bool inBuffer =
        position_ >= bufferStart_ && position_ < bufferStart_ + bufferLength_;
    if (!inBuffer && static_cast<std::size_t>(count - copied) >= buffer_.size()) {
      // A read as large as the buffer goes straight to the caller: passing
      // it through the buffer would only add a copy.
      ssize_t got = ReadAt(buffer + copied, static_cast<std::size_t>(count - copied));
      if (got < 0) return copied > 0 ? copied : -1;
      if (got == 0) break;
      copied += static_cast<int>(got);
      position_ += got;
      continue;
    }
    if (!inBuffer) {
      if (!Refill()) return copied > 0 ? copied : -1;
      if (bufferLength_ == 0) break;
    }
    off_t available = bufferStart_ + bufferLength_ - position_;
    int piece = static_cast<int>(std::min<off_t>(available, count - copied));
    std::memcpy(buffer + copied, buffer_.data() + (position_ - bufferStart_),
                static_cast<std::size_t>(piece));
    copied += piece;
    position_ += piece;
  }
  return copied;
}

void InputFile::Move(int offset) {
  if (position_ + offset >= 0) position_ += offset;
}

bool InputFile::Close() {
  if (fd_ < 0) return true;
  int result = close(fd_);
  fd_ = -1;
  buffer_.clear();
  buffer_.shrink_to_fit();
  return result == 0;
}

}  // namespace velm
