#include "script/input_window.h"

#include <algorithm>

namespace velm {

namespace {

// Large, so that few system calls are made: the reader reads every line of
// program text ahead of the script, often most of a large file.
constexpr std::size_t kWindowSize = 128 * 1024;

}  // namespace

void InputWindow::Reset() {
  filled_ = 0;
  position_ = 0;
  source_ = Source::kOpen;
}

std::string_view InputWindow::Ahead(InputFile& file, std::size_t count) {
  return Buffered(file, count).substr(0, count);
}

std::string_view InputWindow::Buffered(InputFile& file, std::size_t minimum) {
  if (filled_ < position_ + minimum && source_ == Source::kOpen) Refill(file, minimum);
  const std::size_t start = std::min(position_, filled_);
  return std::string_view(bytes_.get() + start, filled_ - start);
}

// Moves the bytes not yet taken to the front, then reads until count of them
// are there or the file gives no more.
void InputWindow::Refill(InputFile& file, std::size_t count) {
  if (!bytes_) bytes_ = std::make_unique_for_overwrite<char[]>(kWindowSize);
  const std::size_t taken = std::min(position_, filled_);
  std::copy(bytes_.get() + taken, bytes_.get() + filled_, bytes_.get());
  filled_ -= taken;
  position_ -= taken;
  while (filled_ < position_ + count && source_ == Source::kOpen) {
    const int got = file.Read(bytes_.get() + filled_, static_cast<int>(kWindowSize - filled_));
    if (got < 0) {
      source_ = Source::kFailed;
    } else if (got == 0) {
      source_ = Source::kEnded;
    } else {
      filled_ += static_cast<std::size_t>(got);
    }
  }
}

}  // namespace velm
