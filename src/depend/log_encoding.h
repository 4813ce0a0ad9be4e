#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velm {

// The small numbers of the command log: unsigned numbers in seven-bit
// groups, low group first, each but the last with its top bit set (so a
// header's number among a thousand takes two bytes); signed ones as the
// unsigned zigzag of their value (0, -1, 1, -2 ... as 0, 1, 2, 3 ...), so
// that a small difference of times takes a byte or two.
void AppendUnsigned(std::string& out, std::uint64_t number);
void AppendSigned(std::string& out, std::int64_t number);
// Eight bytes, lowest first.
void AppendFixed64(std::string& out, std::uint64_t number);

// Takes the log's numbers and bytes from the front. Every step says whether
// it found what the writer puts there, in the one form the writer gives
// it (no group of a number beyond the last that holds a bit); the first
// that does not condemns the whole file.
class LogDecoder {
 public:
  explicit LogDecoder(std::string_view bytes) : rest_(bytes) {}

  bool AtEnd() const { return rest_.empty(); }
  std::size_t Left() const { return rest_.size(); }

  bool TakeUnsigned(std::uint64_t& number) {
    // Most numbers of a log are below 128: one byte.
    if (!rest_.empty() && static_cast<std::uint8_t>(rest_.front()) < 0x80) {
      number = static_cast<std::uint8_t>(rest_.front());
      rest_.remove_prefix(1);
      return true;
    }
    return TakeLongerUnsigned(number);
  }
  bool TakeSigned(std::int64_t& number);
  // A number below limit.
  bool TakeBelow(std::uint64_t limit, std::uint64_t& number) {
    return TakeUnsigned(number) && number < limit;
  }
  bool TakeFixed64(std::uint64_t& number);
  bool TakeByte(std::uint8_t& byte);
  // A length and that many bytes.
  bool TakeText(std::string_view& text);
  // count bytes as they stand.
  bool TakeBytes(std::size_t count, std::string_view& bytes);
  // Passes over count unsigned numbers, each below limit.
  bool SkipNumbersBelow(std::uint64_t count, std::uint64_t limit);

 private:
  bool TakeLongerUnsigned(std::uint64_t& number);

  std::string_view rest_;
};

// The next unsigned number of bytes that were written whole and checked:
// the prerequisite lists of a parsed log.
std::uint64_t NextUnsigned(const char*& at);

// A 64-bit hash of the bytes, the same on every system velm runs on: of
// each compile command, which the log keeps instead of the command, and of
// the whole file, which tells a log velm wrote from one damaged since.
std::uint64_t LogHash(std::string_view bytes);

}  // namespace velm
