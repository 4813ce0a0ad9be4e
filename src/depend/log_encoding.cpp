#include "depend/log_encoding.h"

#include <bit>
#include <cstring>

namespace velm {

namespace {

constexpr std::uint64_t kGroupBits = 0x7F;
constexpr std::uint64_t kMore = 0x80;

std::uint64_t LoadLittleEndian(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i) swapped = swapped << 8 | ((word >> (8 * i)) & 0xFF);
    word = swapped;
  }
  return word;
}

// The finishing mix of MurmurHash3: every bit of the input moves about
// half the bits of the output.
std::uint64_t Finish(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

}  // namespace

void AppendUnsigned(std::string& out, std::uint64_t number) {
  while (number > kGroupBits) {
    out += static_cast<char>((number & kGroupBits) | kMore);
    number >>= 7;
  }
  out += static_cast<char>(number);
}

void AppendSigned(std::string& out, std::int64_t number) {
  const auto bits = static_cast<std::uint64_t>(number);
  AppendUnsigned(out, (bits << 1) ^ (number < 0 ? ~std::uint64_t{0} : 0));
}

void AppendFixed64(std::string& out, std::uint64_t number) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((number >> (8 * i)) & 0xFF);
}

bool LogDecoder::TakeLongerUnsigned(std::uint64_t& number) {
  number = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (rest_.empty()) return false;
    const auto byte = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    const std::uint64_t group = byte & kGroupBits;
    // The tenth group holds the top bit alone.
    if (shift == 63 && group > 1) return false;
    number |= group << shift;
    if ((byte & kMore) == 0) return group != 0 || shift == 0;
  }
  return false;
}

bool LogDecoder::TakeSigned(std::int64_t& number) {
  std::uint64_t zigzag = 0;
  if (!TakeUnsigned(zigzag)) return false;
  number = static_cast<std::int64_t>((zigzag >> 1) ^ (~(zigzag & 1) + 1));
  return true;
}

bool LogDecoder::TakeFixed64(std::uint64_t& number) {
  if (rest_.size() < 8) return false;
  number = LoadLittleEndian(rest_.data());
  rest_.remove_prefix(8);
  return true;
}

bool LogDecoder::TakeByte(std::uint8_t& byte) {
  if (rest_.empty()) return false;
  byte = static_cast<std::uint8_t>(rest_.front());
  rest_.remove_prefix(1);
  return true;
}

bool LogDecoder::TakeText(std::string_view& text) {
  std::uint64_t length = 0;
  return TakeBelow(rest_.size() + 1, length) && TakeBytes(static_cast<std::size_t>(length), text);
}

bool LogDecoder::TakeBytes(std::size_t count, std::string_view& bytes) {
  if (count > rest_.size()) return false;
  bytes = rest_.substr(0, count);
  rest_.remove_prefix(count);
  return true;
}

bool LogDecoder::SkipNumbersBelow(std::uint64_t count, std::uint64_t limit) {
  // Each takes a byte at least: a count beyond the bytes left is false
  // before it costs a loop.
  if (count > rest_.size()) return false;
  std::uint64_t number = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (!TakeBelow(limit, number)) return false;
  }
  return true;
}

std::uint64_t NextUnsigned(const char*& at) {
  std::uint64_t number = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<std::uint8_t>(*at++);
    number |= static_cast<std::uint64_t>(byte & kGroupBits) << shift;
    if ((byte & kMore) == 0) return number;
  }
}

std::uint64_t LogHash(std::string_view bytes) {
  constexpr std::uint64_t k1 = 0x87C37B91114253D5ull;
  constexpr std::uint64_t k2 = 0x4CF5AD432745937Full;
  const auto mix = [](std::uint64_t h, std::uint64_t word) {
    word = std::rotl(word * k1, 31) * k2;
    return std::rotl(h ^ word, 27) * 5 + 0x52DCE729;
  };
  // Four lanes of eight bytes each, mixed apart: a large log hashes at the
  // speed of memory rather than of one multiplication after another.
  std::uint64_t lanes[4] = {0x9E3779B97F4A7C15ull ^ (bytes.size() * k1), k1, k2, ~k1};
  std::size_t at = 0;
  for (; at + 32 <= bytes.size(); at += 32) {
    for (int lane = 0; lane < 4; ++lane) {
      lanes[lane] = mix(lanes[lane], LoadLittleEndian(bytes.data() + at + 8 * lane));
    }
  }
  std::uint64_t h =
      lanes[0] ^ std::rotl(lanes[1], 17) ^ std::rotl(lanes[2], 31) ^ std::rotl(lanes[3], 47);
  for (; at + 8 <= bytes.size(); at += 8) h = mix(h, LoadLittleEndian(bytes.data() + at));
  std::uint64_t tail = 0;
  for (std::size_t i = 0; at + i < bytes.size(); ++i) {
    tail |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
  }
  h ^= std::rotl(tail * k2, 33) * k1;
  return Finish(h);
}

}  // namespace velm
