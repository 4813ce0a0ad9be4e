#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace velm {

// Where the bytes of a command's output beyond what is held in memory wait:
// an unlinked temporary file on the real platforms.
class OutputSpill {
 public:
  virtual ~OutputSpill() = default;
  // Appends the bytes; how many of them, from the first on, it kept.
  virtual std::size_t Write(std::string_view bytes) = 0;
  // Up to count bytes from offset on; how many came, 0 at the end, -1 when
  // the read failed.
  virtual std::int64_t ReadAt(std::uint64_t offset, char* buffer, std::size_t count) = 0;
};

// What a started command wrote, standard output and standard error in the
// order written. The first bytes are held in memory, the rest in a spill,
// so that memory stays bounded whatever a command prints; they are copied
// out in pieces, unchanged, when the command's block is printed. Bytes a
// spill could not take follow it in memory.
class CapturedOutput {
 public:
  CapturedOutput() = default;
  // All of it in memory, as the fakes give it.
  CapturedOutput(std::string bytes) : held_(std::move(bytes)) {}
  CapturedOutput(std::string held, std::shared_ptr<OutputSpill> spill, std::uint64_t spilled,
                 std::string tail)
      : held_(std::move(held)), spill_(std::move(spill)), spilled_(spilled),
        tail_(std::move(tail)) {}

  std::uint64_t size() const { return held_.size() + spilled_ + tail_.size(); }
  bool empty() const { return size() == 0; }
  // Hands on every byte in order, in pieces of bounded size.
  void CopyOut(const std::function<void(std::string_view piece)>& take) const;
  // Every byte at once: for a test, or a text known to be short.
  std::string Text() const;
  // Lets the bytes go.
  void Clear();

  friend bool operator==(const CapturedOutput& output, std::string_view bytes) {
    return output.size() == bytes.size() && output.Text() == bytes;
  }

 private:
  void CopySpill(const std::function<void(std::string_view piece)>& take) const;

  std::string held_;
  std::shared_ptr<OutputSpill> spill_;
  std::uint64_t spilled_ = 0;
  std::string tail_;
};

}  // namespace velm
