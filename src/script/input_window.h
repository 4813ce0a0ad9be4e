#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/files.h"

namespace velm {

// The open input file's bytes from the read position on, fetched from the
// platform in large reads: every line of program text ahead of a script
// passes through the line reader, and a read and a copy for each 128-byte
// piece would cost more than finding the line in it.
class InputWindow {
 public:
  // Forgets what an earlier file left behind; for a file just opened.
  void Reset();
  // Up to count bytes from the read position on (count well below the
  // window's size); fewer only where the file ends, or a read fails, first.
  std::string_view Ahead(InputFile& file, std::size_t count);
  // Every byte read from the read position on, after reading more when
  // fewer than minimum (well below the window's size) are there.
  std::string_view Buffered(InputFile& file, std::size_t minimum);
  // True once a read has failed; the bytes before the failure still come.
  bool ReadFailed() const { return source_ == Source::kFailed; }
  // Moves the read position forward; it may pass the last byte read.
  void Advance(std::size_t count) { position_ += count; }

 private:
  enum class Source { kOpen, kEnded, kFailed };

  void Refill(InputFile& file, std::size_t count);

  // Left uninitialised: a short script touches only the pages it fills.
  std::unique_ptr<char[]> bytes_;
  std::size_t filled_ = 0;  // bytes_[0, filled_) hold file bytes
  // The read position. It lies one beyond filled_ when a line end at the
  // last byte read took along the byte after it, which the next read then
  // brings in and Ahead passes over.
  std::size_t position_ = 0;
  Source source_ = Source::kOpen;
};

}  // namespace velm
