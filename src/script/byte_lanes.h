#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velm {

// Eight bytes of a text tested at once as the lanes of one 64-bit word, so
// that the scans over every line ahead of the script pass over the bytes
// that cannot matter without a test per byte. Each test gives the same
// answer whatever the byte order; only FirstMarkedLane needs to know it.
using ByteLanes = std::uint64_t;
constexpr std::size_t kLaneCount = sizeof(ByteLanes);

inline ByteLanes LoadLanes(const char* bytes) {
  ByteLanes lanes;
  std::memcpy(&lanes, bytes, kLaneCount);
  return lanes;
}

// Every lane holding byte.
constexpr ByteLanes Broadcast(unsigned char byte) {
  return 0x0101010101010101u * byte;
}

// The high bit set in exactly the lanes that are zero: adding 0x7F to a
// lane's low seven bits reaches its high bit unless they are all clear.
constexpr ByteLanes ZeroLanes(ByteLanes lanes) {
  const ByteLanes low_bits = Broadcast(0x7F);
  return ~(((lanes & low_bits) + low_bits) | lanes | low_bits);
}

// Cheaper than ZeroLanes where only a yes or no is needed: subtracting 1
// from every lane borrows into the high bit of the lowest lane that was
// zero, and what it marks above that lane does not change the answer.
constexpr bool AnyLaneZero(ByteLanes lanes) {
  return ((lanes - Broadcast(1)) & ~lanes & Broadcast(0x80)) != 0;
}

constexpr bool AnyLaneHolds(ByteLanes lanes, unsigned char byte) {
  return AnyLaneZero(lanes ^ Broadcast(byte));
}

// The high bit set in exactly the lanes that hold byte.
constexpr ByteLanes LanesHolding(ByteLanes lanes, unsigned char byte) {
  return ZeroLanes(lanes ^ Broadcast(byte));
}

// The index, in memory order, of the first lane marked in a nonzero mask
// of high bits.
inline std::size_t FirstMarkedLane(ByteLanes marks) {
  static_assert(std::endian::native == std::endian::little ||
                std::endian::native == std::endian::big);
  const int bit = std::endian::native == std::endian::little ? std::countr_zero(marks)
                                                             : std::countl_zero(marks);
  return static_cast<std::size_t>(bit) / 8;
}

}  // namespace velm
